/*
 * Serves puzzles from a folder of JSON files, with the backend as the fallback. GetPuzzle tries
 * LoadFromCache, then LoadPuzzle, and writes what it downloaded through CachePuzzle;
 * GetCachedPuzzle takes only the first of these steps. Both sources pass through PuzzleCheck
 * before a puzzle is handed out. The service holds no puzzles in memory, so each call reads the
 * disk again.
 */
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"

#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/PuzzleStorage/Library/PuzzleCheck.h"
#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"
#include "Code/Util/JsonHelper.h"
#include "Code/Util/Request.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/Uri.h"

namespace Code::Services::PuzzleStorage {

using Library::PuzzleCheck;
using Library::PuzzleId;
using Util::JsonHelper;

PuzzleStorageService::PuzzleStorageService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> PuzzleStorageService::InitializeService() {
    Engine::Debug::Log("<color=\"yellow\">caching puzzles in: " + Engine::Application::PersistentDataPath() +
                       "</color>");
    return Engine::Task<void>::CompletedTask();
}

// The id is taken by value because it must outlive the caller's string while the coroutine is
// suspended.
Engine::Task<Puzzle> PuzzleStorageService::GetPuzzle(std::string id) {
    try {
        // The id becomes a file name and a URL path segment.
        if (!PuzzleId::IsWellFormed(id))
            throw Engine::Error("invalid puzzle id: \"" + id + "\"");
        // A file that was set aside also gives none here, so the same call goes on to download a
        // replacement.
        if (auto cached = LoadFromCache(id))
            co_return std::move(*cached);
        std::optional<Puzzle> puzzle = co_await LoadPuzzle(id);
        if (!puzzle)
            throw Engine::Error("puzzle not available: " + id);
        // Checked before it is written: a refused answer is a failed request, never data.
        if (auto problem = PuzzleCheck::Problem(*puzzle); !problem.empty())
            throw Engine::Error("backend sent a puzzle that can't be played: " + problem);
        // PuzzleCheck has just guaranteed that Id is present and fit for a file name. Using it
        // keeps file name and record in agreement, which LoadFromCache insists on. The puzzle is
        // moved out only after this wait.
        co_await CachePuzzle(*puzzle->Id, *puzzle);
        co_return std::move(*puzzle);
    } catch (...) {
        Engine::Debug::LogError("error retrieving puzzle: " +
                                Engine::DescribeError(std::current_exception()));
        // Rethrows the same exception, so callers can still tell its type.
        throw;
    }
}

std::optional<Puzzle> PuzzleStorageService::GetCachedPuzzle(const std::string& id) const {
    // A plain name is enough to keep the path inside the cache folder.
    if (!PuzzleId::IsPlainName(id) || !IsPuzzleCached(id))
        return std::nullopt;
    try {
        // Reading errors become none here, whereas GetPuzzle lets them through to its caller.
        return LoadFromCache(id);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PuzzleStorageService::ClearCache() {
    Engine::Files::DeleteDirectory(GetCachePath());
}

std::string PuzzleStorageService::GetCachePath() const {
    std::string path = Engine::Application::PersistentDataPath() + "/puzzle-cache";
    // Done on each call, so the folder comes back at the next use after ClearCache deleted it.
    Engine::Files::CreateDirectory(path);
    return path;
}

bool PuzzleStorageService::IsPuzzleCached(const std::string& id) const {
    return Engine::Files::Exists(GetCachePath() + "/" + id + ".json");
}

std::optional<Puzzle> PuzzleStorageService::LoadFromCache(const std::string& id) const {
    if (!IsPuzzleCached(id))
        return std::nullopt;
    const std::string path = GetCachePath() + "/" + id + ".json";
    // Read outside the try: an exception from the read itself reaches the caller and the file
    // stays in place, since failing to read it does not prove its content bad.
    const std::string text = Engine::Files::ReadAllText(path);
    std::string problem;
    Puzzle puzzle;
    try {
        puzzle = JsonHelper::FromJson<Puzzle>(text);
        problem = PuzzleCheck::Problem(puzzle);
        // A file a1.json whose record says b2 is refused, even if that puzzle is otherwise
        // playable. Id can be dereferenced because an empty problem means it is present.
        if (problem.empty() && *puzzle.Id != id)
            problem = "the puzzle of another id";
    } catch (const std::exception& e) {
        problem = std::string("not a puzzle's JSON (") + e.what() + ")";
    }
    if (problem.empty())
        return puzzle;
    Engine::DamagedFile::SetAside(path, problem);
    return std::nullopt;
}

// Not a coroutine: the path and the JSON text are built before it returns, so the write does not
// depend on the puzzle reference.
Engine::Task<void> PuzzleStorageService::CachePuzzle(const std::string& id, const Puzzle& puzzle) const {
    // Replaced atomically: a crash mid-write leaves the old file or the new one.
    return Engine::Files::WriteAllTextAsync(GetCachePath() + "/" + id + ".json", JsonHelper::ToJson(puzzle));
}

Engine::Task<std::optional<Puzzle>> PuzzleStorageService::LoadPuzzle(const std::string& id) const {
    auto* environment = Environment::EnvironmentService::Instance();
    if (!environment)
        throw Engine::Error("environment service is not available.");
    // Escaping keeps characters such as "?", "#" or a space, which a well-formed id may contain,
    // inside the one path segment.
    return Util::Request::Get<Puzzle>("https://puzzle." + environment->GetDomain() + "/" +
                                          Engine::Net::Uri::EscapeDataString(id) + "/",
                                      Authentication::AuthenticationService::Instance());
}

} // namespace Code::Services::PuzzleStorage
