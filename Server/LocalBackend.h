#pragma once

#include "Server/Http/HttpsListener.h"
#include "Server/Puzzles/PuzzleOptions.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

class ServerClock;

// Everything the local backend can be told, its puzzles' options first. The defaults are the values of
// the game's local profile.
struct LocalBackendOptions : PuzzleOptions {
    using TimePoint = std::chrono::system_clock::time_point;
    // Microseconds: any moment of the years 0001 to 9999, which the system clock's type cannot hold.
    using Moment = std::chrono::sys_time<std::chrono::microseconds>;

    // 0 picks a free port; the backend listens on 127.0.0.1 only.
    int Port = 0;
    // Holds the development CA, the server certificate, the signing keys and the SQLite store.
    std::filesystem::path DataFolder = "tessary-server-data";
    // Hosts are selection., puzzle., userpool., identity., attribution. (and admin. with Admin) + Domain.
    std::string Domain = "tessary.localhost";
    // The user pool's one app client (26 lower-case letters and digits) and its pool id.
    std::string ClientId = "tessarylocaldev00client001";
    std::string PoolId = "eu-west-1_TessaryLD";
    // Developer keys the attribution collector accepts.
    std::set<std::string> DeveloperKeys = {"TessaryLocalDevKey001"};
    // Events the collector keeps per app; a new one beyond drops the oldest.
    std::size_t MaxEventsPerApp = 10000;

    // The clock starts at ClockStart and runs on from there; else ClockSource (called from request
    // threads, so it must be thread-safe), else the system clock.
    std::optional<Moment> ClockStart;
    std::function<TimePoint()> ClockSource;
    // Serves admin.<domain> (POST /clock moves the clock).
    bool Admin = false;
    // When set, play.<domain> serves this folder's files (the browser build) and the service hosts
    // answer CORS for that page's origin alone.
    std::filesystem::path WebFolder;

    std::chrono::seconds IdentityTokenLifetime{3600};
    // Lifetime of the user pool's ID and access tokens (its ExpiresIn).
    std::chrono::seconds TokenLifetime{3600};
    std::chrono::seconds RefreshTokenLifetime{std::chrono::hours(24 * 30)};
    // How long a custom-challenge Session may be answered.
    std::chrono::seconds SessionLifetime{180};

    // Event loops (idle keep-alive connections hold none). 0: half the cores, at least 2.
    int Threads = 0;
    // Deadlines: the TLS handshake; a whole request, header and body, from its first byte (also the
    // write of its answer); a kept connection's wait for its next request.
    std::chrono::milliseconds HandshakeTimeout{5000};
    std::chrono::milliseconds RequestTimeout{5000};
    std::chrono::milliseconds IdleTimeout{5000};

    // One line per request: method, host, path without query, status, body bytes, time from the
    // request's first byte; "-" for what could not be vouched for. stderr when empty. Never carries
    // a header value or a body. Called from request threads.
    std::function<void(const std::string&)> Log;
    // Lines wait for Log in a queue of this many; beyond it they are counted, and the count logged.
    std::size_t LogQueueLines = 8192;
};

// The local backend in-process: HTTPS on 127.0.0.1 with virtual hosts under one development domain
// (daily selection and puzzles, user pool, player identity, attribution), on its own threads.
// The one entry point of Server/; `tessary-server` and the game's local mode both run it.
class LocalBackend {
public:
    explicit LocalBackend(LocalBackendOptions options);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // Prepares the data folder (CA and keys on first start), plans the puzzles and listens. Returns
    // once connections are accepted; throws (with the cause nested) when any step fails.
    void Start();
    // Stops listening and joins every request thread. Safe to call twice; Start may follow.
    void Stop();
    bool IsRunning() const;

    int Port() const;
    // The development CA certificate (PEM) a client must trust.
    std::filesystem::path CaCertificatePath() const;
    // "puzzle" -> "puzzle.<domain>".
    std::string HostName(std::string_view label) const;
    // Every host it answers: selection, puzzle, userpool, identity and attribution under the domain,
    // admin with the Admin option and play with a WebFolder.
    std::vector<std::string> ServedHostNames() const;
    // The issuer of the user pool's tokens: https://userpool.<domain>/<pool id>.
    std::string UserPoolIssuer() const;
    const LocalBackendOptions& Options() const;

    // Answers one request as the transport hands it over (parsed, path decoded), without the network,
    // as fuzz targets do. Only while running.
    void Handle(const HttpRequest& req, HttpResponse& res);

    // Returns once every line logged so far has been handed to Log (which runs on a thread of its own).
    void FlushLog();

    LocalBackendOptions::Moment Now() const;
    // The clock reads `moment` from now on and runs on from there.
    void SetClock(LocalBackendOptions::Moment moment);

private:
    struct Running;

    // Start's steps: data folder (CA, store, keys), services, HTTPS with its routes and request log.
    void OpenStore(Running& r);
    void MakeServices(Running& r);
    void MakeListener(Running& r);
    // Handle's answer with `r`: routes, and turns an escaped exception into a logged 500.
    void Answer(Running& r, const HttpRequest& req, HttpResponse& res);
    // Picks the service by the Host header; with a WebFolder, the page's host and CORS too.
    void Route(Running& r, const HttpRequest& req, HttpResponse& res);
    void RouteService(Running& r, const std::string& label, const HttpRequest& req, HttpResponse& res);
    // "puzzle" for puzzle.<domain>, and so on; empty for a host not served.
    std::string ServedLabel(const std::string& host) const;
    void LogExchange(Running& r, const HttpsListener::Exchange& exchange);
    // admin.<domain>: GET or POST /clock ({"now": …}).
    void HandleAdmin(const HttpRequest& req, HttpResponse& res);
    void Log(Running& r, const std::string& line);

    LocalBackendOptions _options;
    std::unique_ptr<ServerClock> _clock;
    std::unique_ptr<Running> _running;
};

} // namespace Server
