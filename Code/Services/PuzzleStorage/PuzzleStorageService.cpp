#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"

#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"
#include "Code/Util/JsonHelper.h"
#include "Code/Util/Request.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/Uri.h"

namespace Code::Services::PuzzleStorage {

using Library::PuzzleId;
using Util::JsonHelper;

PuzzleStorageService::PuzzleStorageService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> PuzzleStorageService::InitializeService() {
    Engine::Debug::Log("<color=\"yellow\">caching puzzles in: " + Engine::Application::PersistentDataPath() +
                       "</color>");
    return Engine::Task<void>::CompletedTask();
}

Engine::Task<Puzzle> PuzzleStorageService::GetPuzzle(std::string id) {
    try {
        // The id becomes a file name and a URL path segment.
        if (!PuzzleId::IsPlainName(id))
            throw Engine::Error("invalid puzzle id: \"" + id + "\"");
        if (IsPuzzleCached(id))
            co_return LoadFromCache(id);
        std::optional<Puzzle> puzzle = co_await LoadPuzzle(id);
        if (!puzzle)
            throw Engine::Error("puzzle not available: " + id);
        const std::string ownId = puzzle->Id.value_or("");
        if (!PuzzleId::IsPlainName(ownId))
            throw Engine::Error("backend sent a puzzle with an invalid id: \"" + ownId + "\"");
        CachePuzzle(ownId, *puzzle);
        co_return std::move(*puzzle);
    } catch (...) {
        Engine::Debug::LogError("error retrieving puzzle: " +
                                Engine::DescribeError(std::current_exception()));
        throw;
    }
}

std::optional<Puzzle> PuzzleStorageService::GetCachedPuzzle(const std::string& id) const {
    if (!PuzzleId::IsPlainName(id) || !IsPuzzleCached(id))
        return std::nullopt;
    try {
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
    Engine::Files::CreateDirectory(path);
    return path;
}

bool PuzzleStorageService::IsPuzzleCached(const std::string& id) const {
    return Engine::Files::Exists(GetCachePath() + "/" + id + ".json");
}

Puzzle PuzzleStorageService::LoadFromCache(const std::string& id) const {
    return JsonHelper::FromJson<Puzzle>(Engine::Files::ReadAllText(GetCachePath() + "/" + id + ".json"));
}

void PuzzleStorageService::CachePuzzle(const std::string& id, const Puzzle& puzzle) const {
    // Replaced atomically: a crash mid-write leaves the old file or the new one.
    Engine::Files::WriteAllText(GetCachePath() + "/" + id + ".json", JsonHelper::ToJson(puzzle));
}

Engine::Task<std::optional<Puzzle>> PuzzleStorageService::LoadPuzzle(const std::string& id) const {
    auto* environment = Environment::EnvironmentService::Instance();
    if (!environment)
        throw Engine::Error("environment service is not available.");
    return Util::Request::Get<Puzzle>("https://puzzle." + environment->GetDomain() + "/" +
                                          Engine::Net::Uri::EscapeDataString(id) + "/",
                                      Authentication::AuthenticationService::Instance());
}

} // namespace Code::Services::PuzzleStorage
