#include "App/EmbeddedBackend.h"

#include "App/CommandLine.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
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
    explicit RequestLog(const std::filesystem::path& path)
        : _path(path), _file(std::fopen(path.c_str(), "a")) {}
    ~RequestLog() {
        if (_file)
            std::fclose(_file);
    }
    // The folder was moved aside: the log starts again in the new one.
    void Reopen() {
        std::lock_guard guard(_mutex);
        if (_file)
            std::fclose(_file);
        _file = std::fopen(_path.c_str(), "a");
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
    std::filesystem::path _path;
    std::FILE* _file;
};

// Puts a folder moved aside back in place of the one a failed fresh start left.
void RestoreFolder(const std::string& aside, const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::rename(aside, folder, ec);
    if (ec)
        Engine::Debug::LogError("can't put " + aside + " back as " + folder + " (" + ec.message() + ")");
    else
        Engine::Debug::LogError("put " + aside + " back as " + folder);
}

// Starts the backend; when that fails, sets its folder aside and starts it once more afresh. When that
// fails too, the old folder was not what stopped it: it goes back where it was, whole, and the failure
// is the start problem the player is shown.
void StartOnceMoreAfresh(const std::string& folder, const std::function<void()>& start,
                         const std::function<void()>& beforeAfresh) {
    try {
        start();
        return;
    } catch (const std::exception& e) {
        Engine::Debug::LogError("the embedded local backend did not start: " + Engine::DescribeError(e));
    }
    const std::string aside =
        Engine::Files::DirectoryExists(folder)
            ? Engine::DamagedFile::SetAside(folder, "the local backend can't start with it")
            : "";
    try {
        beforeAfresh();
        start();
    } catch (const std::exception& e) {
        const std::string cause = Engine::DescribeError(e);
        Engine::Debug::LogError("the embedded local backend did not start afresh either: " + cause);
        if (!aside.empty())
            RestoreFolder(aside, folder);
        throw BackendUnavailable(folder, cause);
    }
}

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
    const auto options = OptionsFor(Engine::Application::PersistentDataPath(), cl.PuzzleSeed);
    // What fails here at once (the folder cannot even be made) is handled as a failed start on the
    // starter thread is: once more afresh, else the start problem's screen.
    std::unique_ptr<EmbeddedBackend> backend;
    StartOnceMoreAfresh(
        options.DataFolder.string(), [&] { backend = std::make_unique<EmbeddedBackend>(options, true); },
        [] {});
    return backend;
}

void EmbeddedBackend::StartWithRecovery(Server::LocalBackend& backend, bool setAside,
                                        const std::function<void()>& reopenLog) {
    if (!setAside) {
        backend.Start();
        return;
    }
    const std::string folder = backend.Options().DataFolder.string();
    StartOnceMoreAfresh(
        folder, [&] { backend.Start(); },
        [&] {
            std::filesystem::create_directories(folder);
            reopenLog();
        });
}

void EmbeddedBackend::WatchStart() {
    if (_startSeen || _started.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    _startSeen = true;
    try {
        _started.get();
    } catch (const BackendUnavailable& e) {
        if (_onUnavailable)
            _onUnavailable(e);
    } catch (...) {
        // The game's requests carry it.
    }
}

BackendUnavailable::BackendUnavailable(const std::string& folder, const std::string& cause)
    : Engine::Error("the embedded local backend can't start in " + folder + ": " + cause),
      _text("The game's local backend can't start. Its data folder is " + folder +
            ". Make room on the disk or check that folder, then open Tessary again.") {}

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

EmbeddedBackend::EmbeddedBackend(Server::LocalBackendOptions options, bool setAside)
    : _clock(std::make_shared<GameClock>()) {
    _clock->Take();
    if (!options.ClockStart && !options.ClockSource)
        options.ClockSource = [clock = _clock] { return clock->Read(); };
    std::filesystem::create_directories(options.DataFolder);
    std::function<void()> reopenLog = [] {};
    if (!options.Log) {
        auto log = std::make_shared<RequestLog>(options.DataFolder / RequestLogName);
        options.Log = [log](const std::string& line) { log->Write(line); };
        reopenLog = [log] { log->Reopen(); };
    }
    _backend = std::make_unique<Server::LocalBackend>(std::move(options));
    _clockPump = Engine::Scheduler::AddFramePump([this] {
        _clock->Take();
        WatchStart();
    });

    std::promise<void> started;
    _started = started.get_future().share();
    Engine::Net::HttpClient::HoldRequestsUntil(_started, [this] { RouteRequests(); });
    // The backend is touched by nothing else until it has started: the future orders its start before
    // every later use on the main thread.
    _starter = std::thread([backend = _backend.get(), setAside, reopenLog = std::move(reopenLog),
                            started = std::move(started)]() mutable {
        try {
            StartWithRecovery(*backend, setAside, reopenLog);
            started.set_value();
        } catch (const BackendUnavailable&) {
            started.set_exception(std::current_exception());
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
