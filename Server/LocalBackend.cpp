#include "Server/LocalBackend.h"

#include "Server/AttributionService.h"
#include "Server/CorsPolicy.h"
#include "Server/DailyPuzzleService.h"
#include "Server/DataFile.h"
#include "Server/Database.h"
#include "Server/DevelopmentCertificates.h"
#include "Server/GameCalendar.h"
#include "Server/HttpJson.h"
#include "Server/HttpsListener.h"
#include "Server/IdentityService.h"
#include "Server/PuzzleGenerator.h"
#include "Server/PuzzlePlan.h"
#include "Server/ServerClock.h"
#include "Server/SigningKey.h"
#include "Server/UserPoolService.h"
#include "Server/WebFolder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

namespace Server {

namespace {

constexpr int MinimumThreads = 8;

// The hosts every backend answers, by label; "admin" besides with the Admin option.
constexpr std::string_view ServiceLabels[] = {"selection", "puzzle", "userpool", "identity", "attribution"};

constexpr std::size_t MaxLoggedPath = 200;
// The host of the browser build's page (with a WebFolder).
constexpr std::string_view PageLabel = "play";

// Path text reaches the log: control characters could forge lines.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return text;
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
    std::unique_ptr<HttpsListener> Listener;
    int Port = 0;
    std::mutex LogMutex;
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
    r.Certificates = DevelopmentCertificates::Ensure(folder / "tls", _options.Domain);
    r.Store = std::make_unique<Database>(folder / "backend.sqlite3");
    r.IdentityKey = std::make_unique<SigningKey>(folder / "identity-signing-key.pem");
    r.UserPoolKey = std::make_unique<SigningKey>(folder / "userpool-signing-key.pem");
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
    r.Daily = std::make_unique<DailyPuzzleService>(*r.Generator, *r.Store, *_clock, *r.UserPool);
    r.Attribution = std::make_unique<AttributionService>(*r.Store, *_clock, _options.DeveloperKeys);
    if (!_options.WebFolder.empty()) {
        r.Web = std::make_unique<WebFolder>(_options.WebFolder);
        r.Cors = std::make_unique<CorsPolicy>(HostName(PageLabel));
    }
}

void LocalBackend::MakeListener(Running& r) {
    HttpsListener::Settings listening;
    listening.Port = _options.Port;
    listening.Threads = _options.Threads > 0
                            ? _options.Threads
                            : std::max(MinimumThreads, static_cast<int>(std::thread::hardware_concurrency()));
    listening.HandshakeTimeout = _options.HandshakeTimeout;
    listening.RequestTimeout = _options.RequestTimeout;
    listening.WriteTimeout = _options.RequestTimeout;
    listening.KeepAlive = _options.IdleTimeout;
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
        Log(r, std::string("request failed: ") + e.what());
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
    std::string path =
        exchange.Path.empty() ? "-" : Printable(std::string(exchange.Path.substr(0, MaxLoggedPath)));
    char time[32];
    std::snprintf(time, sizeof time, "%.2fms", static_cast<double>(exchange.Duration.count()) / 1000.0);
    Log(r, (exchange.Method.empty() ? std::string("-") : std::string(exchange.Method)) + " " +
               (label.empty() ? std::string("-") : HostName(label)) + " " + path + " " +
               std::to_string(exchange.Status) + " " + std::to_string(exchange.Bytes) + " " + time);
}

void LocalBackend::Log(Running& r, const std::string& line) {
    if (_options.Log) {
        _options.Log(line);
        return;
    }
    std::lock_guard lock(r.LogMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void LocalBackend::HandleAdmin(const HttpRequest& req, HttpResponse& res) {
    if (req.path != "/clock") {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    if (req.method == "POST") {
        auto body = HttpJson::ParseObject(req.body);
        auto text = body ? HttpJson::StringMember(*body, "now") : std::nullopt;
        auto moment = text ? GameCalendar::ParseDateTime(*text) : std::nullopt;
        if (!moment) {
            HttpJson::Error(res, 400, "expected {\"now\": an ISO-8601 UTC date-time}");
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

std::chrono::system_clock::time_point LocalBackend::Now() const {
    return _clock->Now();
}

void LocalBackend::SetClock(std::chrono::system_clock::time_point moment) {
    _clock->Set(moment);
}

} // namespace Server
