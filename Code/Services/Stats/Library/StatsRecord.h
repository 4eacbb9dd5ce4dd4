#pragma once
// The player's record of play: one entry per game day on which a word was saved, oldest first. It is
// what the statistics are computed from, and all that outlives the caches: the found words themselves,
// the points against the day's maximum and the rank reached.
//
//   {"Days":[{"Date":"2024-03-01","PuzzleId":"p1","FoundWords":["plan"],"Score":1,"MaxScore":26,"Rank":1}]}
//
// Rank is the title ladder's level (0 to 12), null when the day's maximum is not known.
#include "Code/Util/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Code::Services::Stats::Library {

struct DayRecord {
    std::optional<std::string> Date; // the game day, yyyy-MM-dd
    std::optional<std::string> PuzzleId;
    std::optional<std::vector<std::string>> FoundWords;
    std::int32_t Score = 0;
    std::int32_t MaxScore = 0;
    std::optional<std::int32_t> Rank;

    TESSARY_JSON_FIELDS(DayRecord, Date, PuzzleId, FoundWords, Score, MaxScore, Rank)
};

struct StatsRecord {
    std::optional<std::vector<DayRecord>> Days;

    TESSARY_JSON_FIELDS(StatsRecord, Days)

    // Reads a record and checks its shape: days in date order, each once, with a real date, a plain
    // puzzle id, its words, 0 ≤ score ≤ maximum (or no maximum known) and a rank on the ladder. Throws
    // Engine::Error saying what is wrong.
    static StatsRecord Parse(const std::string& json);
    std::string ToJson() const;

    const std::vector<DayRecord>& Entries() const;
    // The entry of date, or null.
    const DayRecord* Find(const std::string& date) const;
    // Puts day in the place of its date, replacing an entry of that date; true when anything changed.
    bool Upsert(DayRecord day);
};

// "A word with seven different letters": every word of a puzzle is drawn from its seven letters, so
// such a word is a pangram of its day; the record needs no letters to count them.
bool IsPangramOfItsDay(const std::string& word);

} // namespace Code::Services::Stats::Library
