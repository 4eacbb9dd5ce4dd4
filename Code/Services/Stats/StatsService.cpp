#include "Code/Services/Stats/StatsService.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Services/Stats/Library/GameDays.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Guarded.h"
#include "Engine/Core/Time.h"

#include <algorithm>

namespace Code::Services::Stats {

using Library::DayRecord;
using Library::StatsRecord;
using Library::StatsSummary;
using Puzzle::PuzzleService;
using Puzzle::TitleLadder;
using PuzzleSelection::PuzzleSelectionService;
using PuzzleStorage::PuzzleStorageService;
using PuzzleStorage::Library::Puzzle;

namespace {

// One day's entry from its puzzle and the words found in it. Without the puzzle (no longer cached)
// the words still count; the points and the rank are not known.
DayRecord DayOf(std::string date, const std::string& puzzleId, std::vector<std::string> words,
                const Puzzle* puzzle) {
    DayRecord day{std::move(date), puzzleId, std::move(words), 0, 0, std::nullopt};
    if (!puzzle || !puzzle->CenterLetter || !puzzle->OuterLetters || !puzzle->ValidWords)
        return day;
    for (const auto& word : *day.FoundWords)
        day.Score += PuzzleService::ScoreWord(word, *puzzle->CenterLetter, *puzzle->OuterLetters);
    for (const auto& word : *puzzle->ValidWords)
        day.MaxScore += PuzzleService::ScoreWord(word, *puzzle->CenterLetter, *puzzle->OuterLetters);
    if (day.MaxScore > 0) {
        day.Score = std::min(day.Score, day.MaxScore); // words taken as stored may repeat
        day.Rank =
            TitleLadder::GetAchievedLevel(static_cast<float>(day.Score) / static_cast<float>(day.MaxScore));
    }
    return day;
}

} // namespace

StatsService::StatsService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<PuzzleService>(),
                                          ServiceType::Of<PuzzleSelectionService>(),
                                          ServiceType::Of<PuzzleStorageService>()}) {}

void StatsService::Awake() {
    PuzzleService::Loaded.Add(this, &StatsService::StartRecord);
}

Engine::Task<void> StatsService::InitializeService() {
    StartRecord();
    return Engine::Task<void>::CompletedTask();
}

void StatsService::OnDestroy() {
    PuzzleService::Loaded.Remove(this, &StatsService::StartRecord);
    if (auto* puzzle = PuzzleService::Instance(); puzzle && _started) {
        puzzle->PuzzleChanged.Remove(this, &StatsService::OnPuzzleInPlay);
        puzzle->ValidWordSubmitted.Remove(this, &StatsService::OnWordSaved);
    }
}

std::string StatsService::GetRecordPath() const {
    return Engine::Application::PersistentDataPath() + "/" + RecordFileName;
}

StatsSummary StatsService::GetSummary() const {
    return StatsSummary::Of(_record, PuzzleSelectionService::GameDay(Engine::Time::UtcNow()));
}

void StatsService::StartRecord() {
    if (_started)
        return;
    // Called from the puzzle service's Loaded: nothing of the record may fail the puzzle's boot step.
    try {
        auto* puzzle = PuzzleService::Instance();
        if (!puzzle)
            return;
        _started = true;
        puzzle->PuzzleChanged.Add(this, &StatsService::OnPuzzleInPlay);
        puzzle->ValidWordSubmitted.Add(this, &StatsService::OnWordSaved);
        LoadOrRebuild();
        OnPuzzleInPlay();
    } catch (...) {
        Engine::Debug::LogError("error starting the statistics record: " +
                                Engine::DescribeError(std::current_exception()));
    }
}

void StatsService::LoadOrRebuild() {
    const std::string path = GetRecordPath();
    if (!Engine::Files::Exists(path)) {
        Engine::Debug::Log("no statistics record at " + path +
                           "; building it from the found words and cached puzzles.");
        _record = Rebuild();
        Save();
        return;
    }
    std::string problem;
    try {
        _record = StatsRecord::Parse(Engine::Files::ReadAllText(path));
        return;
    } catch (const Engine::IoError& e) {
        // Unreadable, not damaged: left where it is, and this run keeps its record in memory only.
        Engine::Debug::LogError(e.what());
        _writable = false;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // A damaged record is set aside; if even that fails, writing would destroy its bytes.
    if (!problem.empty())
        _writable = !Engine::DamagedFile::SetAside(path, problem).empty();
    _record = Rebuild();
    Save();
}

StatsRecord StatsService::Rebuild() const {
    StatsRecord record;
    record.Days.emplace();
    auto* puzzles = PuzzleService::Instance();
    auto* storage = PuzzleStorageService::Instance();
    for (const auto& selection : PuzzleSelectionService::Instance()->GetCachedSelections()) {
        const std::string id = selection.PuzzleId.value_or("");
        std::vector<std::string> words;
        try {
            words = puzzles->GetFoundWordsForPuzzle(id);
        } catch (const std::exception& e) {
            Engine::Debug::LogError("statistics: skipping the found words of " + id + ": " + e.what());
        }
        if (words.empty())
            continue;
        const auto puzzle = storage->GetCachedPuzzle(id);
        record.Upsert(DayOf(*selection.Date, id, std::move(words), puzzle ? &*puzzle : nullptr));
    }
    return record;
}

void StatsService::OnPuzzleInPlay() {
    auto& selection = PuzzleSelectionService::Require();
    const auto& selected = selection.GetSelectedDate();
    // The selection's day, which a clearing of the caches turns into no day until the next check.
    _day = selected && Library::IsGameDay(*selected) ? *selected : selection.GetDate();
    _puzzleId = PuzzleService::Require().GetPuzzle().Id.value_or("");
    RecordPuzzleInPlay();
}

void StatsService::OnWordSaved(std::string) {
    try {
        RecordPuzzleInPlay();
    } catch (...) {
        // The word itself is saved; the record is rebuilt or rewritten later.
        Engine::Debug::LogError("error recording a saved word in the statistics: " +
                                Engine::DescribeError(std::current_exception()));
    }
}

void StatsService::RecordPuzzleInPlay() {
    auto& puzzle = PuzzleService::Require();
    if (puzzle.GetFoundWords().empty() || _puzzleId.empty())
        return;
    // Words once found stay found for the day: a clearing of the caches (or a found-words file started
    // afresh) empties the puzzle's list, not the record of what was played.
    std::vector<std::string> words;
    if (const auto* recorded = _record.Find(_day); recorded && recorded->PuzzleId == _puzzleId)
        words = recorded->FoundWords.value_or(std::vector<std::string>{});
    for (const auto& word : puzzle.GetFoundWords())
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    if (!_record.Upsert(DayOf(_day, _puzzleId, std::move(words), &puzzle.GetPuzzle())))
        return;
    Save();
    Engine::InvokeGuarded(RecordChanged, {"error invoking statistics changed: ", Engine::ErrorText::Message});
}

void StatsService::Save() {
    if (!_writable)
        return;
    try {
        Engine::Files::WriteAllText(GetRecordPath(), _record.ToJson());
    } catch (...) {
        Engine::Debug::LogError("couldn't save the statistics record: " +
                                Engine::DescribeError(std::current_exception()));
    }
}

} // namespace Code::Services::Stats
