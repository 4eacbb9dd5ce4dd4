#pragma once
// EmbeddedBackend: the local backend inside the game process, for development builds. It listens on a
// free loopback port, keeps its data under the game's data folder ("local-backend/"), reads the game's
// clock (so the driver's clock and advance move both), and points the game's HTTP client at itself:
// a route for each of its hosts and its development CA as the trusted CA file. Its request log (one
// line per request, never a token) goes to "local-backend/requests.log". A folder it cannot start with
// (a damaged store or key) is moved aside ("local-backend.damaged-<UTC time>") and the backend starts
// afresh: it is a local stand-in, and the player's words are the game's own files.
#include "Engine/Core/Error.h"
#include "Server/LocalBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // production); null otherwise. Throws BackendUnavailable when even a fresh folder does not start.
    static std::unique_ptr<EmbeddedBackend> StartForProfile(const CommandLine& cl);

    // Options for the loaded profile (domain, client id, developer key) under the game's data folder,
    // on the game's clock.
    static Server::LocalBackendOptions OptionsFor(const std::string& gameDataFolder,
                                                  std::optional<std::uint64_t> puzzleSeed = std::nullopt);

    // Starts the backend and routes the game's requests to it; throws when it cannot start.
    explicit EmbeddedBackend(Server::LocalBackendOptions options);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    Server::LocalBackend& Backend() { return *_backend; }
    std::string RequestLogPath() const;
    // Takes the game's clock now; also done at the start of every frame.
    void SyncClock();

private:
    struct GameClock;

    std::shared_ptr<GameClock> _clock;
    std::unique_ptr<Server::LocalBackend> _backend;
    std::uint64_t _clockPump = 0;
};

} // namespace App
