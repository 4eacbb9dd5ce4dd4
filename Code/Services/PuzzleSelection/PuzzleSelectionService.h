#pragma once
// PuzzleSelectionService: which game day it is, which puzzle the backend chose for it, and which it
// chose for the day before (when this device fetched that). A game day runs from 05:00 to 05:00 UTC.
// Selections are fetched from "https://selection." + domain + "/today/" and kept, one file per day, in
// the persistent data folder ("/selection-cache/<yyyy-MM-dd>.json"). The clock is checked after every
// 60 s of frame time and on resume: a new day's selection is fetched, then SelectionChanged is raised;
// a resume on the same day raises SelectionDidNotChange.
#include "Code/Services/PuzzleSelection/Library/Selection.h"
#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/Time.h"

#include <optional>
#include <string>
#include <vector>

namespace Code::Services::PuzzleSelection {

using Library::Selection;

class PuzzleSelectionService : public ServiceSingleton<PuzzleSelectionService> {
public:
    static constexpr float CheckDateInterval = 60.0f; // seconds of frame time
    static constexpr int GameDayStartHourUtc = 5;

    PuzzleSelectionService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // The game day now, from the clock (not the day the service is on).
    std::string GetDate() const;
    // The game day the service is on, the day of the puzzle in play; empty before the boot step, and not a
    // day at all from a clearing of the cache until the next clock check.
    const std::optional<std::string>& GetSelectedDate() const { return _today; }
    // Today's puzzle id: from the cache, else from the backend (then cached). A reply for the game day
    // that began while it was asked (05:00 passed meanwhile) is taken, and that day becomes today.
    Engine::Task<std::string> GetCurrentPuzzleId();
    bool HasYesterdaysSelection() const;
    std::string GetYesterdaysPuzzleId() const;
    // Every selection this device keeps whose file reads and names its own day, oldest first.
    std::vector<Selection> GetCachedSelections() const;
    // Deletes every cached selection; the next clock check then loads the day anew.
    void ClearCache();

    // The game day of a moment: its UTC date 5 hours earlier, "yyyy-MM-dd".
    static std::string GameDay(Engine::UtcTime utc);

    Engine::Event<> SelectionChanged;
    Engine::Event<> SelectionDidNotChange;

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    // The game day before _today.
    std::string GetYesterdaysDate() const;
    // date is the clock's game day now, and the day right after _today.
    bool IsDayThatBeganMeanwhile(const std::string& date) const;
    bool IsCached(const std::string& dateString) const;
    // The cached selection of dateString, or none when the file is missing or damaged (then set aside).
    std::optional<Selection> LoadDateFromCache(const std::string& dateString) const;
    // On the file worker: the frame loop does not wait for the disk.
    Engine::Task<void> CacheSelection(const Selection& selection) const;
    std::string GetCachePath() const;
    Engine::Task<std::optional<Selection>> LoadToday() const;
    Engine::Task<void> OnDateChanged(std::string newDate);

    const ServiceTypes _dependsOn;
    std::optional<std::string> _today; // empty until InitializeService
    std::string _yesterday;
    float _accTime = 0;
    bool _isInitialized = false;
};

} // namespace Code::Services::PuzzleSelection
