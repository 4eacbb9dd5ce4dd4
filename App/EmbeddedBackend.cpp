#include "App/EmbeddedBackend.h"

#include "App/CommandLine.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace App {

namespace {

using Code::Services::Environment::EnvironmentService;

// Enough for one player; the backend's own default sizes it for load tests.
constexpr int RequestThreads = 4;

// Appends the backend's request lines to a file; called from its request threads.
class RequestLog {
public:
    explicit RequestLog(const std::filesystem::path& path) : _file(std::fopen(path.c_str(), "a")) {}
    ~RequestLog() {
        if (_file)
            std::fclose(_file);
    }
    void Write(const std::string& line) {
        std::lock_guard guard(_mutex);
        if (!_file)
            return;
        std::fputs(line.c_str(), _file);
        std::fputc('\n', _file);
        std::fflush(_file);
    }

private:
    std::mutex _mutex;
    std::FILE* _file;
};

} // namespace

// The game's clock as the backend's request threads may read it: a snapshot taken on the main thread.
struct EmbeddedBackend::GameClock {
    std::atomic<std::int64_t> Nanoseconds{0};

    void Take() {
        Nanoseconds.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Engine::Time::UtcNow().time_since_epoch())
                .count(),
            std::memory_order_release);
    }
    Server::LocalBackendOptions::TimePoint Read() const {
        return Server::LocalBackendOptions::TimePoint(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(Nanoseconds.load(std::memory_order_acquire))));
    }
};

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::StartForProfile(const CommandLine& cl) {
    if (Engine::Configuration::FindString("localBackend.embedded").value_or("") != "true" ||
        Engine::Configuration::GetString("environment") == EnvironmentService::ProductionEnvironment)
        return nullptr;
    if (!cl.DataDir.empty())
        Engine::Application::SetPersistentDataPath(cl.DataDir);
    // The game makes its data folder (owner-only) before the backend makes its own inside it.
    const std::string dataFolder = Engine::Application::PersistentDataPath();
    try {
        return std::make_unique<EmbeddedBackend>(OptionsFor(dataFolder, cl.PuzzleSeed));
    } catch (...) {
        Engine::ThrowWrapped("the embedded local backend did not start.");
    }
}

Server::LocalBackendOptions EmbeddedBackend::OptionsFor(const std::string& gameDataFolder,
                                                        std::optional<std::uint64_t> puzzleSeed) {
    Server::LocalBackendOptions options;
    options.DataFolder = std::filesystem::path(gameDataFolder) / DataFolderName;
    options.Domain = Engine::Configuration::GetString("backend.domain");
    options.ClientId = Engine::Configuration::GetString("userPool.clientId");
    options.DeveloperKeys = {Engine::Configuration::GetString("attribution.devKey")};
    if (puzzleSeed)
        options.Seed = *puzzleSeed;
    options.Threads = RequestThreads;
    return options;
}

EmbeddedBackend::EmbeddedBackend(Server::LocalBackendOptions options)
    : _clock(std::make_shared<GameClock>()) {
    _clock->Take();
    if (!options.ClockStart && !options.ClockSource)
        options.ClockSource = [clock = _clock] { return clock->Read(); };
    std::filesystem::create_directories(options.DataFolder);
    if (!options.Log) {
        auto log = std::make_shared<RequestLog>(options.DataFolder / RequestLogName);
        options.Log = [log](const std::string& line) { log->Write(line); };
    }
    _backend = std::make_unique<Server::LocalBackend>(std::move(options));
    _clockPump = Engine::Scheduler::AddFramePump([clock = _clock] { clock->Take(); });

    std::promise<void> started;
    _started = started.get_future().share();
    Engine::Net::HttpClient::HoldRequestsUntil(_started, [this] { RouteRequests(); });
    // The backend is touched by nothing else until it has started: the future orders its start before
    // every later use on the main thread.
    _starter = std::thread([backend = _backend.get(), started = std::move(started)]() mutable {
        try {
            backend->Start();
            started.set_value();
        } catch (...) {
            try {
                Engine::ThrowWrapped("the embedded local backend did not start.");
            } catch (...) {
                started.set_exception(std::current_exception());
            }
        }
    });
}

void EmbeddedBackend::RouteRequests() {
    std::vector<Engine::Net::HttpRoute> routes;
    for (const auto& host : _backend->ServedHostNames())
        routes.push_back({host, 443, "127.0.0.1", _backend->Port()});
    Engine::Net::HttpClient::SetRoutes(std::move(routes));
    Engine::Net::HttpClient::SetCaFile(_backend->CaCertificatePath().string());
}

EmbeddedBackend::~EmbeddedBackend() {
    if (_starter.joinable())
        _starter.join();
    Engine::Scheduler::RemoveFramePump(_clockPump);
    Engine::Net::HttpClient::ResetSettings();
    _backend->Stop();
}

Server::LocalBackend& EmbeddedBackend::Backend() {
    _started.get();
    return *_backend;
}

std::string EmbeddedBackend::RequestLogPath() const {
    return (_backend->Options().DataFolder / RequestLogName).string();
}

void EmbeddedBackend::SyncClock() {
    _clock->Take();
}

} // namespace App
