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

// The range a day's maximum score lies in, both ends included.
struct ScoreBand {
    int Lowest = 0;
    int Highest = 0;
};

struct PuzzleRules {
    std::uint64_t Seed = 1;
    int MinValidWords = 20;
    int MaxValidWords = 60;
    // Without a band, the generator takes the middle half (lower to upper quartile) of the maximum
    // scores the word list offers, so that days are alike whatever the list.
    std::optional<ScoreBand> Band;
    // No letter set comes back within this many consecutive days.
    int NoRepeatDays = 365;
    // Day number (days since 1970-01-01) at which the plan starts: 2024-01-01.
    std::int64_t EpochDay = 19723;
};

// A day's puzzle with its JSON, made once and shared by the request threads.
struct PlannedPuzzle {
    Puzzle Record;
    std::string Json;
    // What a player can score that day, and the words that use all seven letters.
    int MaxScore = 0;
    std::vector<std::string> Pangrams;
};

// Makes one puzzle per game day from a word list, the same for the same (day, seed) on every run.
//
// A letter set qualifies when some word uses exactly its seven letters and it has no "s"; a centre
// qualifies when the words that use only the set's letters and contain the centre (the day's answers)
// number between MinValidWords and MaxValidWords and their total score, the day's maximum, lies in the
// score band. A word scores 1 with four letters, else one point per letter, and 7 more as a pangram.
// The qualifying sets are put in one order shuffled by the seed, and day d takes the set at position
// (d - EpochDay) modulo their number: no set comes back within that many days, and any day is found
// at once without planning the days before it.
// The centre among the set's qualifying ones is drawn from (day, seed).
class PuzzleGenerator {
public:
    // Throws when the word list yields fewer letter sets than NoRepeatDays.
    PuzzleGenerator(const WordList& words, PuzzleRules rules);

    std::shared_ptr<const PlannedPuzzle> ForDay(std::int64_t dayNumber);
    // An opaque, stable id of 24 lower-case hex digits: the day, keyed by the seed, and a fingerprint
    // of the day's letters and words. A change of word list or seed that changes what a day holds thus
    // changes its id, so an id never names two different puzzles.
    std::string IdForDay(std::int64_t dayNumber);
    // The day an id names, when it names that day's puzzle as it is planned now.
    std::optional<std::int64_t> DayForId(std::string_view id);

    // How many letter sets the plan cycles through.
    std::size_t LetterSetCount() const { return _order.size(); }
    const ScoreBand& Band() const { return _band; }
    static int WordScore(std::string_view word, bool pangram);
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
        int Score = 0; // what the words score together
    };

    struct CentreTotals {
        int Words = 0;
        int Score = 0;
    };

    // Returns the sets some word uses all seven letters of.
    std::vector<std::uint32_t> Group(const WordList& words);
    // Per letter of a set (bit index): how many of the set's words contain it and what they score.
    void Totals(std::uint32_t letters, CentreTotals (&totals)[26]) const;
    void Qualify(const std::vector<std::uint32_t>& pangramSets);
    void Shuffle();
    const Candidate& CandidateForDay(std::int64_t dayNumber) const;
    PlannedPuzzle Make(std::int64_t dayNumber) const;
    std::string DayCode(std::int64_t dayNumber) const;
    std::uint64_t Feistel(std::uint64_t block, bool forward) const;

    PuzzleRules _rules;
    ScoreBand _band;
    std::vector<std::string> _words; // grouped by letter set, alphabetical within a group
    std::unordered_map<std::uint32_t, WordRange> _groups; // letter set -> its words in _words
    std::vector<Candidate> _candidates;
    std::vector<std::uint32_t> _order; // positions of the plan -> candidates

    static constexpr std::size_t CacheLimit = 4096;
    std::shared_mutex _cacheMutex;
    std::map<std::int64_t, std::shared_ptr<const PlannedPuzzle>> _cache;
};

} // namespace Server
