#pragma once
// EmbeddedBackend: the local backend inside the game process, for development builds. It listens on a
// free loopback port, keeps its data under the game's data folder ("local-backend/"), reads the game's
// clock (so the driver's clock and advance move both), and points the game's HTTP client at itself:
// a route for each of its hosts and its development CA as the trusted CA file. Its request log (one
// line per request, never a token) goes to "local-backend/requests.log". A folder it cannot start with
// (a damaged store or key) is moved aside ("local-backend.damaged-<UTC time>") and the backend starts
// afresh: it is a local stand-in, and the player's words are the game's own files.
//
// It starts on a thread of its own (its CA, signing keys and word lists take a good part of a second on a
// first start), so the game's window opens at once; the game's requests wait for it only when they are
// made, and fail with its error when it could not start.
#include "Engine/Core/Error.h"
#include "Server/LocalBackend.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace App {

struct CommandLine;

// The embedded backend could not start, not even afresh (a full disk, a folder that cannot be
// written): the game shows Text on its error screen instead of booting.
class BackendUnavailable : public Engine::Error {
public:
    BackendUnavailable(const std::string& folder, const std::string& cause);
    const std::string& Text() const { return _text; }

private:
    std::string _text;
};

class EmbeddedBackend {
public:
    static constexpr const char* DataFolderName = "local-backend";
    static constexpr const char* RequestLogName = "requests.log";

    // Starts one when the loaded profile asks for it ("localBackend.embedded": "true"; never in
    // production); null otherwise. When even a fresh folder does not start, the handler set with
    // SetUnavailableHandler hears BackendUnavailable, on the main thread.
    static std::unique_ptr<EmbeddedBackend> StartForProfile(const CommandLine& cl);

    // Options for the loaded profile (domain, client id, developer key) under the game's data folder,
    // on the game's clock.
    static Server::LocalBackendOptions OptionsFor(const std::string& gameDataFolder,
                                                  std::optional<std::uint64_t> puzzleSeed = std::nullopt);

    // Starts the backend on its own thread and holds the game's requests until it listens; then routes
    // them to it. A failure to start reaches the game as the error of its requests. With setAside, a
    // folder it cannot start with is moved aside and the start tried once more afresh.
    explicit EmbeddedBackend(Server::LocalBackendOptions options, bool setAside = false);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // Waits until the backend has started; throws what stopped it.
    Server::LocalBackend& Backend();
    std::string RequestLogPath() const;
    // Takes the game's clock now; also done at the start of every frame.
    void SyncClock();
    // Called on the main thread, in the frame after the start failed for good.
    void SetUnavailableHandler(std::function<void(const BackendUnavailable&)> handler) {
        _onUnavailable = std::move(handler);
    }

private:
    struct GameClock;

    // On the main thread, once started: the game's requests go to it from now on.
    void RouteRequests();

    std::shared_ptr<GameClock> _clock;
    std::unique_ptr<Server::LocalBackend> _backend;
    // The starter thread's work: the start, and with setAside the fresh start after setting aside.
    static void StartWithRecovery(Server::LocalBackend& backend, bool setAside,
                                  const std::function<void()>& reopenLog);
    // Each frame until the start has ended: tells the handler when it failed.
    void WatchStart();

    std::shared_future<void> _started;
    bool _startSeen = false;
    std::function<void(const BackendUnavailable&)> _onUnavailable;
    std::thread _starter;
    std::uint64_t _clockPump = 0;
};

} // namespace App
