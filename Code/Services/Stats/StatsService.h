#pragma once
// StatsService: the player's record of play over all days and the statistics drawn from it. The record
// is a file of its own (persistent data folder + "/statistics.json", replaced atomically), outside the
// caches, so clearing them keeps it. Each saved word rewrites today's entry: the date and puzzle id of
// the puzzle in play, its found words, score, maximum score and rank.
//
// The service stands beside the boot tree rather than in it: it starts when today's puzzle has been
// loaded (PuzzleService::Loaded) and then follows the puzzle service. A record that is missing or
// damaged is rebuilt from the found-words files and cached puzzles that remain, each matched to its day
// through the cached selections; a damaged one is first set aside as every damaged file is
// (statistics.json.damaged-<UTC time>). Nothing here fails the game: a record that cannot be written is
// logged with its path, kept in memory and written whole with the next saved word.
#include "Code/Services/ServiceSingleton.h"
#include "Code/Services/Stats/Library/StatsRecord.h"
#include "Code/Services/Stats/Library/StatsSummary.h"

#include <string>

namespace Code::Services::Stats {

class StatsService : public ServiceSingleton<StatsService> {
public:
    static constexpr const char* RecordFileName = "statistics.json";

    StatsService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    // Starts the record now, as PuzzleService::Loaded would (the boot does not call it).
    Engine::Task<void> InitializeService() override;

    const Library::StatsRecord& GetRecord() const { return _record; }
    // The statistics as of the clock's game day.
    Library::StatsSummary GetSummary() const;
    std::string GetRecordPath() const;

    // The record changed (a word saved, a record rebuilt).
    Engine::Event<> RecordChanged;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartRecord();
    void LoadOrRebuild();
    Library::StatsRecord Rebuild() const;
    void OnPuzzleInPlay();
    void OnWordSaved(std::string word);
    void RecordPuzzleInPlay();
    void Save();

    const ServiceTypes _dependsOn;
    Library::StatsRecord _record;
    std::string _day;      // the game day of the puzzle in play
    std::string _puzzleId; // and its id
    bool _started = false;
    bool _writable = true; // false while the file on disk holds bytes that must not be overwritten
};

} // namespace Code::Services::Stats
