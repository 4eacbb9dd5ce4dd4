#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"

#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/PuzzleSelection/Library/SelectionCheck.h"
#include "Code/Util/JsonHelper.h"
#include "Code/Util/Request.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"

#include <chrono>

namespace Code::Services::PuzzleSelection {

using Library::SelectionCheck;
using Util::JsonHelper;

PuzzleSelectionService::PuzzleSelectionService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Environment::EnvironmentService>(),
                                          ServiceType::Of<Authentication::AuthenticationService>()}) {}

Engine::Task<void> PuzzleSelectionService::InitializeService() {
    _today = GetDate();
    _yesterday = GetYesterdaysDate();
    Engine::Debug::Log("<color=\"yellow\">date now: " + *_today + "</color>");
    Engine::Debug::Log("<color=\"yellow\">date yesterday: " + _yesterday + "</color>");
    ReportProgress(1, "puzzle selection service loaded.");
    _isInitialized = true;
    return Engine::Task<void>::CompletedTask();
}

std::string PuzzleSelectionService::GameDay(Engine::UtcTime utc) {
    return Engine::FormatDate(utc - std::chrono::hours(GameDayStartHourUtc));
}

std::string PuzzleSelectionService::GetDate() const {
    return GameDay(Engine::Time::UtcNow());
}

std::string PuzzleSelectionService::GetYesterdaysDate() const {
    // From _today, not from the clock again: yesterday is always the day before today, even when the
    // clock passes 05:00 between the two.
    const auto today = Engine::ParseUtc(_today.value_or("") + "T00:00:00Z");
    return Engine::FormatDate(today - std::chrono::hours(24));
}

Engine::Task<std::string> PuzzleSelectionService::GetCurrentPuzzleId() {
    if (!_today)
        throw Engine::Error("puzzle selection service is not initialized.");
    if (IsCached(*_today)) {
        if (auto cached = LoadDateFromCache(*_today))
            co_return *cached->PuzzleId;
        Engine::Debug::LogError("<color=\"yellow\">couldn't load today's selection from cache, will "
                                "retrieve from server.</color>");
    }
    std::optional<Selection> selection = co_await LoadToday();
    if (!selection)
        throw Engine::Error("no selection available for today.");
    // _today is read again: a clearing of the cache meanwhile makes this reply one for the wrong day.
    std::string day = _today.value_or("");
    if (selection->Date.value_or("") != day) {
        if (!IsDayThatBeganMeanwhile(selection->Date.value_or("")))
            throw Engine::Error("server returned selection for wrong date.");
        // The game day turned while the request ran (a boot across 05:00): the clock's day is today.
        day = *selection->Date;
    }
    // Checked before it is written: a refused answer is a failed request, never data.
    if (auto problem = SelectionCheck::Problem(*selection, day); !problem.empty())
        throw Engine::Error("server returned a selection that can't be used: " + problem);
    if (day != _today.value_or("")) {
        _today = day;
        _yesterday = GetYesterdaysDate();
        Engine::Debug::Log("<color=\"yellow\">date now: " + *_today + "</color>");
    }
    co_await CacheSelection(*selection);
    co_return selection->PuzzleId.value_or("");
}

bool PuzzleSelectionService::IsDayThatBeganMeanwhile(const std::string& date) const {
    if (!_today || date != GetDate())
        return false;
    // Only the day right after the one this service is on: a "today" that is no date (a cleared
    // cache) or a jump of days is not a turn of the day during one request.
    Engine::UtcTime today;
    try {
        today = Engine::ParseUtc(*_today + "T00:00:00Z");
    } catch (const Engine::Error&) {
        return false;
    }
    return Engine::FormatDate(today) == *_today && Engine::FormatDate(today + std::chrono::hours(24)) == date;
}

bool PuzzleSelectionService::HasYesterdaysSelection() const {
    return IsCached(_yesterday) && LoadDateFromCache(_yesterday).has_value();
}

std::string PuzzleSelectionService::GetYesterdaysPuzzleId() const {
    auto selection = IsCached(_yesterday) ? LoadDateFromCache(_yesterday) : std::nullopt;
    if (!selection)
        throw Engine::Error("yesterday's selection is not cached.");
    return *selection->PuzzleId;
}

std::vector<Selection> PuzzleSelectionService::GetCachedSelections() const {
    std::vector<Selection> selections;
    for (const auto& name : Engine::Files::FileNames(GetCachePath())) {
        if (!name.ends_with(".json"))
            continue;
        // A damaged one is set aside by the reading; an unreadable one is no day this device vouches for.
        if (auto selection = LoadDateFromCache(name.substr(0, name.size() - 5)))
            selections.push_back(std::move(*selection));
    }
    return selections;
}

void PuzzleSelectionService::ClearCache() {
    Engine::Files::DeleteDirectory(GetCachePath());
    // Never a game day: the next clock check sees a change of day and loads the selection again.
    _today = "yesterday";
}

void PuzzleSelectionService::Update() {
    if (!_isInitialized)
        return;
    _accTime += Engine::Time::DeltaTime();
    if (_accTime > CheckDateInterval) {
        _accTime = 0;
        auto now = GetDate();
        if (now != _today)
            Engine::RunDetached(*this, OnDateChanged(now));
    }
}

void PuzzleSelectionService::OnApplicationPause(bool paused) {
    if (paused || !_isInitialized)
        return;
    auto now = GetDate();
    if (now != _today)
        Engine::RunDetached(*this, OnDateChanged(now));
    else
        SelectionDidNotChange.Invoke();
}

Engine::Task<void> PuzzleSelectionService::OnDateChanged(std::string newDate) {
    // Both dates move before the first wait, so later clock checks see no change while this runs.
    _today = newDate;
    _yesterday = GetYesterdaysDate();
    try {
        co_await GetCurrentPuzzleId();
        SelectionChanged.Invoke();
    } catch (...) {
        auto error = std::current_exception();
        Engine::Debug::LogError(
            "<color=\"red\">error loading new selection: " + Engine::DescribeError(error) + "</color>");
        ReportError(error);
    }
}

bool PuzzleSelectionService::IsCached(const std::string& dateString) const {
    return Engine::Files::Exists(GetCachePath() + "/" + dateString + ".json");
}

std::optional<Selection> PuzzleSelectionService::LoadDateFromCache(const std::string& dateString) const {
    const std::string path = GetCachePath() + "/" + dateString + ".json";
    std::string problem;
    try {
        auto selection = JsonHelper::FromJson<Selection>(Engine::Files::ReadAllText(path));
        problem = SelectionCheck::Problem(selection, dateString);
        if (problem.empty())
            return selection;
    } catch (const Engine::IoError& e) {
        Engine::Debug::LogError(e.what());
        return std::nullopt; // unreadable, not damaged: left where it is
    } catch (const std::exception& e) {
        problem = std::string("not a selection's JSON (") + e.what() + ")";
    }
    Engine::DamagedFile::SetAside(path, problem);
    return std::nullopt;
}

Engine::Task<void> PuzzleSelectionService::CacheSelection(const Selection& selection) const {
    // Replaced atomically: a crash mid-write leaves the old file or the new one.
    return Engine::Files::WriteAllTextAsync(GetCachePath() + "/" + _today.value_or("") + ".json",
                                            JsonHelper::ToJson(selection));
}

std::string PuzzleSelectionService::GetCachePath() const {
    std::string path = Engine::Application::PersistentDataPath() + "/selection-cache";
    Engine::Files::CreateDirectory(path);
    return path;
}

Engine::Task<std::optional<Selection>> PuzzleSelectionService::LoadToday() const {
    auto* environment = Environment::EnvironmentService::Instance();
    if (!environment)
        throw Engine::Error("environment service is not available.");
    return Util::Request::Get<Selection>("https://selection." + environment->GetDomain() + "/today/",
                                         Authentication::AuthenticationService::Instance());
}

} // namespace Code::Services::PuzzleSelection
