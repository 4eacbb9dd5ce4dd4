#pragma once

#include "Server/Puzzle.h"
#include "Server/WordList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Server {

struct PuzzleRules {
    std::uint64_t Seed = 1;
    int MinValidWords = 20;
    int MaxValidWords = 80;
    // No letter set comes back within this many consecutive days.
    int NoRepeatDays = 365;
    // Day number (days since 1970-01-01) at which the plan starts: 2024-01-01.
    std::int64_t EpochDay = 19723;
};

// A day's puzzle with its JSON, made once and shared by the request threads.
struct PlannedPuzzle {
    Puzzle Record;
    std::string Json;
};

// Makes one puzzle per game day from a word list, the same for the same (day, seed) on every run.
//
// A letter set qualifies when some word uses exactly its seven letters and it has no "s"; a centre
// qualifies when the words that use only the set's letters and contain the centre number between
// MinValidWords and MaxValidWords. The qualifying sets are put in one order shuffled by the seed, and
// day d takes the set at position (d - EpochDay) modulo their number: consecutive days never share a
// set within that many days, and any day is found at once without planning the days before it.
// The centre among the set's qualifying ones is drawn from (day, seed).
class PuzzleGenerator {
public:
    // Throws when the word list yields fewer letter sets than NoRepeatDays.
    PuzzleGenerator(const WordList& words, PuzzleRules rules);

    std::shared_ptr<const PlannedPuzzle> ForDay(std::int64_t dayNumber);
    // An opaque, stable id (twelve lower-case hex digits) from which the day can be read back.
    std::string IdForDay(std::int64_t dayNumber) const;
    std::optional<std::int64_t> DayForId(std::string_view id) const;

    // How many letter sets the plan cycles through.
    std::size_t LetterSetCount() const { return _order.size(); }
    // The letter-set mask a day uses (bit 0 = a).
    std::uint32_t LetterSetForDay(std::int64_t dayNumber) const;

private:
    struct Candidate {
        std::uint32_t Letters = 0;
        std::uint32_t Centres = 0; // the letters of the set that may be the centre
    };
    struct WordRange {
        std::uint32_t Begin = 0;
        std::uint32_t End = 0;
    };

    const Candidate& CandidateForDay(std::int64_t dayNumber) const;
    Puzzle Make(std::int64_t dayNumber) const;
    std::uint64_t Feistel(std::uint64_t block, bool forward) const;

    PuzzleRules _rules;
    std::vector<std::string> _words; // grouped by letter set, alphabetical within a group
    std::unordered_map<std::uint32_t, WordRange> _groups; // letter set -> its words in _words
    std::vector<Candidate> _candidates;
    std::vector<std::uint32_t> _order; // positions of the plan -> candidates

    static constexpr std::size_t CacheLimit = 4096;
    std::shared_mutex _cacheMutex;
    std::map<std::int64_t, std::shared_ptr<const PlannedPuzzle>> _cache;
};

} // namespace Server
