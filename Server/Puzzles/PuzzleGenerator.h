#pragma once

#include "Server/Puzzles/Puzzle.h"
#include "Server/Puzzles/WordList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    // Without a band, the generator takes the middle three quarters (the first to the seventh eighth)
    // of the maximum scores the word list offers, so that days are alike whatever the list; the
    // middle half left too few sets for three years without a repeat.
    std::optional<ScoreBand> Band;
    // No letter set comes back within this many consecutive days (three years).
    int NoRepeatDays = 1096;
    // No two days this close share six of their seven letters.
    int NearRepeatDays = 7;
    // At most this share of a day's answers ends in "ing", and at most this share in "ed".
    double MaxSuffixShare = 1.0 / 3;
    // Every day has a pangram at least this familiar (Zipf; words without a value count as familiar).
    float MinPangramZipf = 2.0f;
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
// A letter set with a centre qualifies when the words that use only the set's letters and contain the
// centre (the day's answers) number between MinValidWords and MaxValidWords, their total score (the
// day's maximum: 1 for four letters, else one point per letter, 7 more for a pangram) lies in the
// score band, at least one pangram is familiar, and at most MaxSuffixShare of them end in "ing", and
// as many in "ed". Sets have no "s".
//
// Choosing the days: each qualifying set has a fixed place on a ring of NoRepeatDays + 104 days, drawn
// from the seed and its letters alone; day d looks at the sets placed on its slot of the ring (in an
// order drawn anew each round of the ring), then at those placed after it, and takes the first that
// was not used within NoRepeatDays days and shares at most five letters with each of the
// NearRepeatDays days before. So a day does not depend on how many sets there are: a list edit moves
// only the days whose set it touches. The centre is the first of the set's qualifying ones in an order
// drawn from (day, seed).
//
// The measures that an edit of the blocklists could make true (at most MaxValidWords, the band's top,
// the suffix shares) are also taken on the list before the blocklists (`unblocked`); so blocking a
// word never lets another set into a day that does not hold the word.
class PuzzleGenerator {
public:
    // Throws when the word list yields fewer letter sets than NoRepeatDays.
    PuzzleGenerator(const WordList& words, PuzzleRules rules);
    PuzzleGenerator(const WordList& words, const WordList& unblocked, PuzzleRules rules);

    std::shared_ptr<const PlannedPuzzle> ForDay(std::int64_t dayNumber);
    // An opaque, stable id of 24 lower-case hex digits: the day, keyed by the seed, and a fingerprint
    // of the day's letters and words. A change of word list or seed that changes what a day holds thus
    // changes its id, so an id never names two different puzzles.
    std::string IdForDay(std::int64_t dayNumber);
    // The day an id names, when it names that day's puzzle as it is planned now.
    std::optional<std::int64_t> DayForId(std::string_view id);
    // The day an id's first half names, whatever the answers (for ids kept from earlier plans).
    std::optional<std::int64_t> DayOfId(std::string_view id) const;

    // How many letter sets qualify.
    std::size_t LetterSetCount() const { return _qualifying; }
    const ScoreBand& Band() const { return _band; }
    const PuzzleRules& Rules() const { return _rules; }
    static int WordScore(std::string_view word, bool pangram);
    // The letter-set mask a day uses (bit 0 = a).
    std::uint32_t LetterSetForDay(std::int64_t dayNumber);

private:
    struct Candidate {
        std::uint32_t Letters = 0;
        std::uint32_t Centres = 0;      // the letters that may be the centre, before the blocklists
        std::uint32_t FinalCentres = 0; // and after them
        std::uint64_t Place = 0;        // on the ring
    };
    struct WordRange {
        std::uint32_t Begin = 0;
        std::uint32_t End = 0;
    };
    struct Totals {
        int Words = 0;
        int Score = 0;
        int Ing = 0;
        int Ed = 0;
        int FamiliarPangrams = 0;
    };
    struct Day {
        std::uint32_t Candidate = 0;
        std::uint32_t Centre = 0; // one bit
    };

    // Groups the words by letter set; returns the sets some word uses all seven letters of.
    std::vector<std::uint32_t> Group(const WordList& words, const WordList& unblocked);
    // Per letter of a set (bit index): the totals of the set's words that contain it.
    static void Sum(const std::unordered_map<std::uint32_t, Totals>& groups, std::uint32_t letters,
                    Totals (&totals)[26]);
    bool Suffixes(const Totals& totals) const;
    void Qualify(const std::vector<std::uint32_t>& pangramSets);
    // Plans the days from the epoch on (or back from it) up to `dayNumber`; holds _planMutex.
    Day Planned(std::int64_t dayNumber);
    // The plan of the list before the blocklists (Base, made by Choose), and the days as served
    // (Final): the base day, or where the blocklists took its set out, a set the base leaves free.
    Day Choose(std::int64_t index, bool backward);
    Day Base(std::int64_t index, bool backward);
    Day Final(std::int64_t index, bool backward);
    std::int64_t DayNumber(std::int64_t index, bool backward) const;
    // The first of `centres` in an order drawn from the day.
    std::uint32_t Centre(std::uint32_t centres, std::int64_t dayNumber) const;
    PlannedPuzzle Make(std::int64_t dayNumber, const Day& day) const;
    std::string DayCode(std::int64_t dayNumber) const;
    std::uint64_t Feistel(std::uint64_t block, bool forward) const;

    PuzzleRules _rules;
    ScoreBand _band;
    std::vector<std::string> _words; // grouped by letter set, alphabetical within a group
    std::unordered_map<std::uint32_t, WordRange> _groups; // letter set -> its words in _words
    std::unordered_map<std::uint32_t, Totals> _totals;    // letter set -> its words' totals
    std::unordered_map<std::uint32_t, Totals> _unblockedTotals;
    std::vector<Candidate> _candidates; // by place on the ring
    std::size_t _qualifying = 0;        // candidates with final centres
    std::int64_t _ringDays = 0;

    std::mutex _planMutex;
    std::vector<Day> _baseForward, _finalForward;          // day EpochDay + i
    std::vector<Day> _baseBackward, _finalBackward;        // day EpochDay - 1 - i
    std::vector<std::int64_t> _lastForward, _lastBackward; // per candidate: last index used, or -1

    static constexpr std::size_t CacheLimit = 4096;
    std::shared_mutex _cacheMutex;
    std::map<std::int64_t, std::shared_ptr<const PlannedPuzzle>> _cache;
};

} // namespace Server
