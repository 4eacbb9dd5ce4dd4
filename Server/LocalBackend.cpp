#include "Server/LocalBackend.h"

#include "Server/AttributionService.h"
#include "Server/DailyPuzzleService.h"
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

#include <algorithm>
#include <cstdio>
#include <exception>
#include <httplib.h>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

namespace Server {

namespace {

constexpr std::size_t MaxRequestBody = 64 * 1024;
constexpr int MinimumThreads = 8;

thread_local std::chrono::steady_clock::time_point RequestStart;

// Header and path text reaches the log: control characters could forge lines.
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
    // Keys live here: a folder made here is the owner's alone; an existing one is left as it is.
    if (std::filesystem::create_directories(_options.DataFolder)) {
        std::filesystem::permissions(_options.DataFolder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    r.Certificates = DevelopmentCertificates::Ensure(_options.DataFolder / "tls", _options.Domain);
    r.Store = std::make_unique<Database>(_options.DataFolder / "backend.sqlite3");
    r.IdentityKey = std::make_unique<SigningKey>(_options.DataFolder / "identity-signing-key.pem");
    r.UserPoolKey = std::make_unique<SigningKey>(_options.DataFolder / "userpool-signing-key.pem");
}

void LocalBackend::MakeServices(Running& r) {
    r.Generator =
        std::make_unique<PuzzleGenerator>(PuzzlePlan::LoadWords(_options).List, PuzzlePlan::Rules(_options));
    r.Identity = std::make_unique<IdentityService>(
        *r.Store, *_clock, *r.IdentityKey,
        IdentityService::Settings{"https://" + HostName("identity"), _options.IdentityTokenLifetime});
    r.UserPool = std::make_unique<UserPoolService>(
        *r.Store, *_clock, *r.UserPoolKey, *r.Identity,
        UserPoolService::Settings{_options.ClientId, _options.PoolId, UserPoolIssuer(),
                                  _options.TokenLifetime, _options.RefreshTokenLifetime,
                                  _options.SessionLifetime});
    r.Daily = std::make_unique<DailyPuzzleService>(*r.Generator, *_clock, *r.UserPool);
    r.Attribution = std::make_unique<AttributionService>(*r.Store, *_clock, _options.DeveloperKeys);
}

void LocalBackend::MakeListener(Running& r) {
    HttpsListener::Settings listening;
    listening.Port = _options.Port;
    listening.Threads = _options.Threads > 0
                            ? _options.Threads
                            : std::max(MinimumThreads, static_cast<int>(std::thread::hardware_concurrency()));
    r.Listener = std::make_unique<HttpsListener>(r.Certificates.ServerCertificate, r.Certificates.ServerKey,
                                                 listening);
    httplib::Server& http = r.Listener->Http();
    http.set_payload_max_length(MaxRequestBody);
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        RequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([this, &r](const httplib::Request& req, const httplib::Response& res) {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                            RequestStart);
        char time[32];
        std::snprintf(time, sizeof time, "%.2fms", static_cast<double>(micros.count()) / 1000.0);
        Log(r, Printable(req.method) + " " + Printable(HttpJson::Host(req)) + " " + Printable(req.path) +
                   " " + std::to_string(res.status) + " " + time);
    });
    http.set_exception_handler(
        [this, &r](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log(r, std::string("request failed: ") + e.what());
            } catch (...) {
                Log(r, "request failed");
            }
            HttpJson::Error(res, 500, "internal error");
        });
    auto route = [this, &r](const httplib::Request& req, httplib::Response& res) { Route(r, req, res); };
    http.Get(".*", route);
    http.Post(".*", route);
    http.Put(".*", route);
    http.Patch(".*", route);
    http.Delete(".*", route);
    http.Options(".*", route);
}

void LocalBackend::Route(Running& r, const httplib::Request& req, httplib::Response& res) {
    std::string host = HttpJson::Host(req);
    std::string suffix = "." + _options.Domain;
    std::string label;
    if (host.size() > suffix.size() &&
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0) {
        label = host.substr(0, host.size() - suffix.size());
    }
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
    } else if (label == "admin" && _options.Admin) {
        HandleAdmin(req, res);
    } else {
        HttpJson::Error(res, 404, "unknown host");
    }
}

void LocalBackend::Log(Running& r, const std::string& line) {
    if (_options.Log) {
        _options.Log(line);
        return;
    }
    std::lock_guard lock(r.LogMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void LocalBackend::HandleAdmin(const httplib::Request& req, httplib::Response& res) {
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
