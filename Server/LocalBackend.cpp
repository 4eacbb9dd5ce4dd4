#include "Server/LocalBackend.h"

#include "Server/Attribution/AttributionService.h"
#include "Server/Auth/IdentityService.h"
#include "Server/Auth/UserPoolService.h"
#include "Server/Http/CorsPolicy.h"
#include "Server/Http/HttpJson.h"
#include "Server/Http/HttpsListener.h"
#include "Server/Http/RequestLog.h"
#include "Server/Http/WebFolder.h"
#include "Server/Http/WorkerPool.h"
#include "Server/Keys/DevelopmentCertificates.h"
#include "Server/Keys/SigningKey.h"
#include "Server/Puzzles/DailyPuzzleService.h"
#include "Server/Puzzles/PuzzleGenerator.h"
#include "Server/Puzzles/PuzzlePlan.h"
#include "Server/Store/DataFile.h"
#include "Server/Store/Database.h"
#include "Server/Time/GameCalendar.h"
#include "Server/Time/ServerClock.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

namespace Server {

namespace {

// The event loops by default, and the worker pool: half the cores each. A loop only moves bytes, so
// a few serve thousands of connections; more loops than free cores wake more often and gather less
// per wake-up (on 15 cores, 7 loops answered /today/ about 1.4x as often as 15 did).
int HalfTheCores() {
    return std::max(2, static_cast<int>(std::thread::hardware_concurrency() / 2));
}

// The hosts every backend answers, by label; "admin" besides with the Admin option.
constexpr std::string_view ServiceLabels[] = {"selection", "puzzle", "userpool", "identity", "attribution"};

constexpr std::size_t MaxLoggedPath = 200;
// The host of the browser build's page (with a WebFolder).
constexpr std::string_view PageLabel = "play";

// Path text reaches the log: every byte outside printable ASCII (controls, DEL, bytes of other
// characters such as U+2028 or a lone 0x9b) and the backslash itself become \xHH, so no line can be
// forged or broken and every line is plain ASCII.
std::string Printable(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '\\') {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

void Validate(const LocalBackendOptions& options) {
    static const std::regex DomainPattern("([a-z0-9]([a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9]([a-z0-9-]*[a-z0-9])?");
    static const std::regex ClientIdPattern("[a-z0-9]{26}");
    if (!std::regex_match(options.Domain, DomainPattern)) {
        throw std::invalid_argument("domain must be a lower-case DNS name with a dot: " + options.Domain);
    }
    if (!std::regex_match(options.ClientId, ClientIdPattern)) {
        throw std::invalid_argument("client id must be 26 lower-case letters and digits");
    }
    if (options.PoolId.empty() || options.PoolId.find_first_of("/?#") != std::string::npos) {
        throw std::invalid_argument("pool id must be a plain name");
    }
    if (options.Port < 0 || options.Port > 65535) {
        throw std::invalid_argument("port must be 0 to 65535");
    }
    if (options.MinValidWords < 1 || options.MaxValidWords < options.MinValidWords) {
        throw std::invalid_argument("the valid-word range is empty");
    }
}

} // namespace

struct LocalBackend::Running {
    // Made first and gone last: every step may log.
    std::unique_ptr<RequestLog> Lines;
    DevelopmentCertificates::Files Certificates;
    std::unique_ptr<Database> Store;
    std::unique_ptr<SigningKey> IdentityKey;
    std::unique_ptr<SigningKey> UserPoolKey;
    std::unique_ptr<PuzzleGenerator> Generator;
    std::unique_ptr<IdentityService> Identity;
    std::unique_ptr<UserPoolService> UserPool;
    std::unique_ptr<DailyPuzzleService> Daily;
    std::unique_ptr<AttributionService> Attribution;
    std::unique_ptr<WebFolder> Web;
    std::unique_ptr<CorsPolicy> Cors;
    // Signing, token checks, password hashing and storing missed days; outlives the listener, whose
    // answers it makes, and runs what is queued before the services it uses go.
    std::unique_ptr<WorkerPool> Background;
    std::unique_ptr<HttpsListener> Listener;
    int Port = 0;
};

LocalBackend::LocalBackend(LocalBackendOptions options)
    : _options(std::move(options)),
      _clock(std::make_unique<ServerClock>(_options.ClockStart, _options.ClockSource)) {}

LocalBackend::~LocalBackend() {
    Stop();
}

void LocalBackend::Start() {
    if (_running) {
        throw std::logic_error("the local backend is already running");
    }
    auto running = std::make_unique<Running>();
    auto sink = _options.Log ? _options.Log
                             : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    running->Lines = std::make_unique<RequestLog>(std::move(sink), _options.LogQueueLines);
    try {
        Validate(_options);
        OpenStore(*running);
        MakeServices(*running);
        MakeListener(*running);
        running->Port = running->Listener->Start();
    } catch (...) {
        std::throw_with_nested(std::runtime_error("the local backend failed to start"));
    }
    _running = std::move(running);
}

void LocalBackend::OpenStore(Running& r) {
    // Keys, accounts and sessions live here: the owner's alone, also when the folder or files were
    // made earlier with wider modes. Each class below restricts the files it keeps.
    const std::filesystem::path& folder = _options.DataFolder;
    std::filesystem::create_directories(folder);
    DataFile::RestrictToOwner(folder);
    // A first start makes two RSA keys, most of its time: one is made beside the rest (the future's
    // end waits for it, also when a step below throws).
    auto identityKey = std::async(std::launch::async, [path = folder / "identity-signing-key.pem"] {
        return std::make_unique<SigningKey>(path);
    });
    r.Certificates = DevelopmentCertificates::Ensure(folder / "tls", _options.Domain);
    r.Store = std::make_unique<Database>(folder / "backend.sqlite3");
    r.UserPoolKey = std::make_unique<SigningKey>(folder / "userpool-signing-key.pem");
    r.IdentityKey = identityKey.get();
}

void LocalBackend::MakeServices(Running& r) {
    r.Generator = PuzzlePlan::Generator(PuzzlePlan::LoadWords(_options), _options);
    r.Identity = std::make_unique<IdentityService>(
        *r.Store, *_clock, *r.IdentityKey,
        IdentityService::Settings{"https://" + HostName("identity"), _options.IdentityTokenLifetime});
    r.UserPool = std::make_unique<UserPoolService>(
        *r.Store, *_clock, *r.UserPoolKey, *r.Identity,
        UserPoolService::Settings{_options.ClientId, _options.PoolId, UserPoolIssuer(),
                                  _options.TokenLifetime, _options.RefreshTokenLifetime,
                                  _options.SessionLifetime});
    // Half the cores, so the event loops always find one.
    r.Background = std::make_unique<WorkerPool>(static_cast<std::size_t>(HalfTheCores()));
    auto background = [this, &r](std::function<void()> task) {
        r.Background->Post([this, &r, task = std::move(task)] {
            try {
                task();
            } catch (const std::exception& e) {
                Log(r, "storing the missed days failed (the next start retries): " + Printable(e.what()));
            }
        });
    };
    r.Daily = std::make_unique<DailyPuzzleService>(*r.Generator, *r.Store, *_clock, *r.UserPool, background);
    r.Attribution = std::make_unique<AttributionService>(*r.Store, *_clock, _options.DeveloperKeys,
                                                         _options.MaxEventsPerApp);
    if (!_options.WebFolder.empty()) {
        r.Web = std::make_unique<WebFolder>(_options.WebFolder);
        r.Cors = std::make_unique<CorsPolicy>(HostName(PageLabel));
    }
}

void LocalBackend::MakeListener(Running& r) {
    HttpsListener::Settings listening;
    listening.Port = _options.Port;
    listening.Threads = _options.Threads > 0 ? _options.Threads : HalfTheCores();
    listening.HandshakeTimeout = _options.HandshakeTimeout;
    listening.RequestTimeout = _options.RequestTimeout;
    listening.WriteTimeout = _options.RequestTimeout;
    listening.KeepAlive = _options.IdleTimeout;
    // The user pool and the identity service sign tokens and hash passwords on every POST; the first
    // request of a new game day plans and stores that day.
    listening.IsCostly = [this, &r](const HttpRequest& req) {
        std::string label = ServedLabel(HttpJson::Host(req));
        if (req.method == "POST") {
            return label == "userpool" || label == "identity";
        }
        return (label == "selection" || label == "puzzle") &&
               !r.Daily->IsPublished(GameCalendar::GameDayNumber(_clock->Now()));
    };
    listening.Background = [pool = r.Background.get()](std::function<void()> task) {
        pool->Post(std::move(task));
    };
    // The listener's threads answer before Start has stored `r`: they use the `r` they were made for.
    auto handle = [this, &r](const HttpRequest& req, HttpResponse& res) { Answer(r, req, res); };
    auto log = [this, &r](const HttpsListener::Exchange& exchange) { LogExchange(r, exchange); };
    r.Listener = std::make_unique<HttpsListener>(r.Certificates.ServerCertificate, r.Certificates.ServerKey,
                                                 listening, handle, log);
}

std::string LocalBackend::ServedLabel(const std::string& host) const {
    std::string suffix = "." + _options.Domain;
    if (host.size() <= suffix.size() ||
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    std::string label = host.substr(0, host.size() - suffix.size());
    bool served =
        std::find(std::begin(ServiceLabels), std::end(ServiceLabels), label) != std::end(ServiceLabels) ||
        (label == "admin" && _options.Admin) || (label == PageLabel && !_options.WebFolder.empty());
    return served ? label : std::string();
}

void LocalBackend::Handle(const HttpRequest& req, HttpResponse& res) {
    if (!_running) {
        throw std::logic_error("the local backend is not running");
    }
    Answer(*_running, req, res);
}

void LocalBackend::Answer(Running& r, const HttpRequest& req, HttpResponse& res) {
    try {
        Route(r, req, res);
    } catch (const std::exception& e) {
        Log(r, "request failed: " + Printable(e.what()));
        res = HttpResponse();
        HttpJson::Error(res, 500, "internal error");
    }
}

void LocalBackend::Route(Running& r, const HttpRequest& req, HttpResponse& res) {
    std::string label = ServedLabel(HttpJson::Host(req));
    if (label == PageLabel) {
        r.Web->Handle(req, res);
        return;
    }
    // The browser build's page calls the service hosts from its own origin (admin stays a tool's).
    if (r.Cors && !label.empty() && label != "admin") {
        if (r.Cors->AnswerPreflight(req, res))
            return;
        RouteService(r, label, req, res);
        r.Cors->Decorate(req, res);
        return;
    }
    RouteService(r, label, req, res);
}

void LocalBackend::RouteService(Running& r, const std::string& label, const HttpRequest& req,
                                HttpResponse& res) {
    if (label == "selection") {
        r.Daily->HandleSelection(req, res);
    } else if (label == "puzzle") {
        r.Daily->HandlePuzzle(req, res);
    } else if (label == "userpool") {
        r.UserPool->Handle(req, res);
    } else if (label == "identity") {
        r.Identity->Handle(req, res);
    } else if (label == "attribution") {
        r.Attribution->Handle(req, res);
    } else if (label == "admin") {
        HandleAdmin(req, res);
    } else {
        HttpJson::Error(res, 404, "unknown host");
    }
}

// Only what the transport vouches for, and a host only when it is one of ours.
void LocalBackend::LogExchange(Running& r, const HttpsListener::Exchange& exchange) {
    std::string label = exchange.Method.empty() ? std::string() : ServedLabel(HttpJson::Host(exchange.Host));
    std::string path = exchange.Path.empty() ? "-" : Printable(exchange.Path.substr(0, MaxLoggedPath));
    char time[32];
    std::snprintf(time, sizeof time, "%.2fms", static_cast<double>(exchange.Duration.count()) / 1000.0);
    Log(r, (exchange.Method.empty() ? std::string("-") : std::string(exchange.Method)) + " " +
               (label.empty() ? std::string("-") : HostName(label)) + " " + path + " " +
               std::to_string(exchange.Status) + " " + std::to_string(exchange.Bytes) + " " + time);
}

void LocalBackend::Log(Running& r, const std::string& line) {
    r.Lines->Write(line);
}

void LocalBackend::FlushLog() {
    if (_running) {
        _running->Lines->Flush();
    }
}

void LocalBackend::HandleAdmin(const HttpRequest& req, HttpResponse& res) {
    if (req.path != "/clock") {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    if (req.method == "POST") {
        auto body = HttpJson::ParseObject(req.body);
        auto text = body ? HttpJson::StringMember(*body, "now") : std::nullopt;
        auto moment = text ? GameCalendar::ParseClockMoment(*text) : std::nullopt;
        if (!moment) {
            HttpJson::Error(res, 400,
                            "expected {\"now\": an ISO-8601 UTC date-time from 0001-01-01T05:00:00Z to "
                            "9999-12-31T23:59:59Z}");
            return;
        }
        _clock->Set(*moment);
    } else if (req.method != "GET") {
        HttpJson::Error(res, 405, "method not allowed");
        return;
    }
    auto now = _clock->Now();
    HttpJson::Send(res, 200,
                   {{"now", GameCalendar::FormatDateTime(now)},
                    {"gameDay", GameCalendar::FormatDate(GameCalendar::GameDayNumber(now))}});
}

void LocalBackend::Stop() {
    if (!_running) {
        return;
    }
    _running->Listener->Stop();
    _running.reset();
}

bool LocalBackend::IsRunning() const {
    return _running != nullptr;
}

int LocalBackend::Port() const {
    return _running ? _running->Port : 0;
}

std::filesystem::path LocalBackend::CaCertificatePath() const {
    return _running ? _running->Certificates.CaCertificate : std::filesystem::path();
}

std::string LocalBackend::HostName(std::string_view label) const {
    return std::string(label) + "." + _options.Domain;
}

std::vector<std::string> LocalBackend::ServedHostNames() const {
    std::vector<std::string> hosts;
    for (std::string_view label : ServiceLabels)
        hosts.push_back(HostName(label));
    if (_options.Admin)
        hosts.push_back(HostName("admin"));
    if (!_options.WebFolder.empty())
        hosts.push_back(HostName(PageLabel));
    return hosts;
}

std::string LocalBackend::UserPoolIssuer() const {
    return "https://" + HostName("userpool") + "/" + _options.PoolId;
}

const LocalBackendOptions& LocalBackend::Options() const {
    return _options;
}

LocalBackendOptions::Moment LocalBackend::Now() const {
    return _clock->Now();
}

void LocalBackend::SetClock(LocalBackendOptions::Moment moment) {
    _clock->Set(moment);
}

} // namespace Server
