#pragma once
// PuzzleStorageService: hands out puzzles by id. A puzzle is downloaded from the backend once
// ("https://puzzle." + domain + "/" + id + "/") and then kept as JSON in the persistent data folder
// ("/puzzle-cache/<id>.json"), so later asks and the rest of the day need no network. Ids not of the
// puzzle-id form are refused before any file or network access; a downloaded puzzle that cannot be
// played is refused before it is cached, and a cached one is set aside as damaged and fetched again.
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Services/ServiceSingleton.h"

#include <optional>
#include <string>

namespace Code::Services::PuzzleStorage {

using Library::Puzzle;

class PuzzleStorageService : public ServiceSingleton<PuzzleStorageService> {
public:
    PuzzleStorageService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // From the cache, else from the backend (then cached under the record's own Id). Every failure is
    // logged once with "error retrieving puzzle: " and propagates.
    Engine::Task<Puzzle> GetPuzzle(std::string id);
    // The puzzle of id if this device keeps it and it reads, else none; never the network.
    std::optional<Puzzle> GetCachedPuzzle(const std::string& id) const;
    // Deletes the cache folder and everything in it.
    void ClearCache();

private:
    std::string GetCachePath() const;
    bool IsPuzzleCached(const std::string& id) const;
    // The cached puzzle, or none when the file is missing or damaged (then set aside).
    std::optional<Puzzle> LoadFromCache(const std::string& id) const;
    // On the file worker: the frame loop does not wait for the disk.
    Engine::Task<void> CachePuzzle(const std::string& id, const Puzzle& puzzle) const;
    Engine::Task<std::optional<Puzzle>> LoadPuzzle(const std::string& id) const;

    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::PuzzleStorage
