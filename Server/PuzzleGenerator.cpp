/*
 * Builds a seeded schedule of letter puzzles from a word list and hands out each day's puzzle and
 * id. The constructor runs Group, Qualify and Shuffle in that order, each filling tables the next
 * one reads; afterwards those tables no longer change, so lookups read them without a lock. ForDay
 * serves a day from the cache or has Make assemble it, and both id lookups go through ForDay. The
 * cache is the one state that changes later, and _cacheMutex guards it.
 */
#include "Server/PuzzleGenerator.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace Server {

namespace {

// splitmix64: small, fast and fully specified, so plans are the same with every standard library.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Unbiased value in [0, bound) from a stream of 64-bit draws.
template <typename Next> std::uint64_t Below(std::uint64_t bound, Next&& next) {
    // A multiple of bound, which must not be 0. Draws at or above it are thrown away, since
    // keeping them would favour small remainders: with bound 10, draws from 18446744073709551610
    // up are redrawn.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value;
    do {
        value = next();
    } while (value >= limit);
    return value % bound;
}

// The % operator takes the sign of a, so -1 % 400 is -1 and adding n gives 399. Days before the
// epoch thus get a valid position. n must be positive.
std::int64_t FloorMod(std::int64_t a, std::int64_t n) {
    std::int64_t r = a % n;
    return r < 0 ? r + n : r;
}

constexpr std::uint32_t LetterS = 1u << ('s' - 'a');
constexpr std::uint64_t IdTag = 0x7e55;
constexpr int IdRounds = 4;
constexpr std::uint64_t HalfMask = 0xffffff;
// Twelve hex digits are 48 bits, exactly two 24-bit Feistel halves. HalfMask and this must change
// together, or day codes no longer decode.
constexpr std::size_t IdHalfDigits = 12;

// The low `digits` hex digits of `value`, lower case.
std::string Hex(std::uint64_t value, std::size_t digits) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(digits, '0');
    for (std::size_t i = digits; i > 0; --i) {
        text[i - 1] = Digits[value & 15];
        value >>= 4;
    }
    return text;
}

} // namespace

PuzzleGenerator::PuzzleGenerator(const WordList& words, PuzzleRules rules) : _rules(rules) {
    Qualify(Group(words));
    // One candidate is demanded even when NoRepeatDays is 0 or less: Shuffle subtracts 1 from the
    // count and CandidateForDay divides by it, so neither can take an empty list.
    if (_candidates.size() < static_cast<std::size_t>(std::max(1, _rules.NoRepeatDays))) {
        throw std::runtime_error("the word list yields " + std::to_string(_candidates.size()) +
                                 " letter sets, fewer than the " + std::to_string(_rules.NoRepeatDays) +
                                 " days a set must not come back within");
    }
    Shuffle();
}

int PuzzleGenerator::WordScore(std::string_view word, bool pangram) {
    int score = word.size() == WordList::MinimumLength ? 1 : static_cast<int>(word.size());
    return pangram ? score + 7 : score;
}

std::vector<std::uint32_t> PuzzleGenerator::Group(const WordList& words) {
    // Words with an "s" can never be in a puzzle, since no letter set has one.
    std::vector<std::uint32_t> indexes;
    indexes.reserve(words.Words().size());
    for (std::uint32_t i = 0; i < words.Words().size(); ++i) {
        if (!(words.Masks()[i] & LetterS)) {
            indexes.push_back(i);
        }
    }
    // Puts words with the same letters side by side, so one Begin/End pair describes a group.
    // Being stable, the sort keeps the word list's own order within a group.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return words.Masks()[a] < words.Masks()[b]; });
    _words.reserve(indexes.size());
    _groups.reserve(indexes.size());
    std::vector<std::uint32_t> pangramSets;
    for (std::uint32_t i = 0; i < indexes.size(); ++i) {
        std::uint32_t mask = words.Masks()[indexes[i]];
        _words.push_back(words.Words()[indexes[i]]);
        bool pangram = std::popcount(mask) == WordList::MaximumDistinctLetters;
        // An existing range is left alone, so Begin stays at the group's first word while End and
        // Score grow. `added` is true once per mask, which keeps pangramSets free of duplicates
        // and in ascending order.
        auto [group, added] = _groups.try_emplace(mask, WordRange{i, i, 0});
        group->second.End = i + 1;
        group->second.Score += WordScore(_words.back(), pangram);
        if (added && pangram) {
            pangramSets.push_back(mask);
        }
    }
    return pangramSets;
}

void PuzzleGenerator::Totals(std::uint32_t letters, CentreTotals (&totals)[26]) const {
    // Visits each non-empty subset once, from the full set down: 0b101 gives 101, 100, 001. Seven
    // letters take 127 lookups, however long the word list is.
    for (std::uint32_t sub = letters; sub != 0; sub = (sub - 1) & letters) {
        auto group = _groups.find(sub);
        if (group == _groups.end()) {
            continue;
        }
        int size = static_cast<int>(group->second.End - group->second.Begin);
        // A group's words contain every letter of its mask, so the whole group counts towards each
        // of those letters as centre.
        for (std::uint32_t bits = sub; bits != 0; bits &= bits - 1) {
            CentreTotals& total = totals[std::countr_zero(bits)];
            total.Words += size;
            total.Score += group->second.Score;
        }
    }
}

// Works in two passes: gather the set and centre pairs with an allowed word count, then keep those
// whose score is in the band. The default band needs the first pass complete, as its quartiles
// come from those pairs' scores.
void PuzzleGenerator::Qualify(const std::vector<std::uint32_t>& pangramSets) {
    // Sets come out in mask order, so the candidate list and the plan do not depend on hashing.
    struct Option {
        std::uint32_t Letters;
        int Letter;
        int Score;
    };
    std::vector<Option> options;
    for (std::uint32_t letters : pangramSets) {
        CentreTotals totals[26] = {};
        Totals(letters, totals);
        for (std::uint32_t bits = letters; bits != 0; bits &= bits - 1) {
            int letter = std::countr_zero(bits);
            if (totals[letter].Words >= _rules.MinValidWords &&
                totals[letter].Words <= _rules.MaxValidWords) {
                options.push_back({letters, letter, totals[letter].Score});
            }
        }
    }
    if (_rules.Band) {
        _band = *_rules.Band;
    } else if (!options.empty()) {
        std::vector<int> scores;
        scores.reserve(options.size());
        for (const Option& option : options) {
            scores.push_back(option.Score);
        }
        std::sort(scores.begin(), scores.end());
        // Indexes round down: ten sorted scores give indexes 2 and 6. A single score becomes both
        // ends of the band.
        _band = {scores[(scores.size() - 1) / 4], scores[(scores.size() - 1) * 3 / 4]};
    }
    for (const Option& option : options) {
        if (option.Score < _band.Lowest || option.Score > _band.Highest) {
            continue;
        }
        // Options of one set are adjacent, so comparing with the last candidate is enough to
        // collect its centres in one entry. A set with no centre in the band gets no entry.
        if (_candidates.empty() || _candidates.back().Letters != option.Letters) {
            _candidates.push_back({option.Letters, 0});
        }
        _candidates.back().Centres |= 1u << option.Letter;
    }
}

void PuzzleGenerator::Shuffle() {
    _order.resize(_candidates.size());
    std::iota(_order.begin(), _order.end(), 0u);
    std::uint64_t state = Mix(_rules.Seed ^ 0x5e7a11c0ffeeULL);
    auto next = [&state] { return state = Mix(state); };
    // Fisher-Yates from the end: position i swaps with one of 0 to i, itself included, hence the
    // bound i + 1.
    for (std::size_t i = _order.size() - 1; i > 0; --i) {
        std::swap(_order[i], _order[Below(i + 1, next)]);
    }
}

// With 400 sets, EpochDay takes position 0, the day before it position 399, and EpochDay + 400
// position 0 again.
const PuzzleGenerator::Candidate& PuzzleGenerator::CandidateForDay(std::int64_t dayNumber) const {
    auto position = FloorMod(dayNumber - _rules.EpochDay, static_cast<std::int64_t>(_order.size()));
    return _candidates[_order[static_cast<std::size_t>(position)]];
}

std::uint32_t PuzzleGenerator::LetterSetForDay(std::int64_t dayNumber) const {
    return CandidateForDay(dayNumber).Letters;
}

PlannedPuzzle PuzzleGenerator::Make(std::int64_t dayNumber) const {
    const Candidate& candidate = CandidateForDay(dayNumber);
    // The stream starts afresh from the day, so the centre does not depend on which days were made
    // before, and a set may get another centre when it comes round again.
    std::uint64_t state = Mix(_rules.Seed * 0x2545f4914f6cdd1dULL ^ static_cast<std::uint64_t>(dayNumber));
    auto next = [&state] { return state = Mix(state); };
    auto pick = Below(static_cast<std::uint64_t>(std::popcount(candidate.Centres)), next);
    std::uint32_t centres = candidate.Centres;
    // Clears the lowest bit `pick` times, so the lowest one left is the choice. Centres 0b10110
    // with pick 1 leave 0b10100, whose lowest bit 0b100 is the letter c.
    for (; pick > 0; --pick) {
        centres &= centres - 1;
    }
    std::uint32_t centre = centres & (~centres + 1);
    std::uint32_t outer = candidate.Letters & ~centre;

    PlannedPuzzle planned;
    Puzzle& puzzle = planned.Record;
    puzzle.CenterLetter = std::string(1, static_cast<char>('a' + std::countr_zero(centre)));
    for (std::uint32_t bits = outer; bits != 0; bits &= bits - 1) {
        puzzle.OuterLetters.emplace_back(1, static_cast<char>('a' + std::countr_zero(bits)));
    }
    // Every subset of the outer letters, with the centre added, names one group of valid words.
    std::uint32_t sub = outer;
    while (true) {
        auto group = _groups.find(sub | centre);
        if (group != _groups.end()) {
            puzzle.ValidWords.insert(puzzle.ValidWords.end(), _words.begin() + group->second.Begin,
                                     _words.begin() + group->second.End);
            planned.MaxScore += group->second.Score;
            // All outer letters plus the centre are the full set, so this group holds the day's
            // pangrams.
            if (sub == outer) {
                planned.Pangrams.assign(_words.begin() + group->second.Begin,
                                        _words.begin() + group->second.End);
            }
        }
        // The exit comes after the lookup so that the centre on its own is tried too. Stepping on
        // from 0 would wrap round to `outer` and never end.
        if (sub == 0) {
            break;
        }
        sub = (sub - 1) & outer;
    }
    // Groups were appended in subset order; sorting also fixes the order in which the fingerprint
    // reads the words.
    std::sort(puzzle.ValidWords.begin(), puzzle.ValidWords.end());

    // FNV-1a over what the player meets: letters and answers, each ended by a separator.
    std::uint64_t fingerprint = 0xcbf29ce484222325ULL;
    auto add = [&fingerprint](std::string_view text) {
        for (char c : text) {
            fingerprint = (fingerprint ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        fingerprint = (fingerprint ^ '\n') * 0x100000001b3ULL;
    };
    add(puzzle.CenterLetter);
    for (const std::string& letter : puzzle.OuterLetters) {
        add(letter);
    }
    for (const std::string& word : puzzle.ValidWords) {
        add(word);
    }
    // The id needs the finished letters and words, and ToJson must run after it to see it.
    puzzle.Id = DayCode(dayNumber) + Hex(Mix(fingerprint), IdHalfDigits);
    planned.Json = puzzle.ToJson();
    return planned;
}

std::shared_ptr<const PlannedPuzzle> PuzzleGenerator::ForDay(std::int64_t dayNumber) {
    {
        std::shared_lock lock(_cacheMutex);
        auto found = _cache.find(dayNumber);
        if (found != _cache.end()) {
            return found->second;
        }
    }
    // Made without the lock, so other days can be served meanwhile. Two threads may make the same
    // day; the results are equal, and try_emplace gives both the one stored first.
    auto planned = std::make_shared<const PlannedPuzzle>(Make(dayNumber));
    std::unique_lock lock(_cacheMutex);
    // A full cache is emptied whole. Puzzles already handed out live on through their shared_ptr,
    // and a dropped day is made again with the same content.
    if (_cache.size() >= CacheLimit) {
        _cache.clear();
    }
    return _cache.try_emplace(dayNumber, std::move(planned)).first->second;
}

// A four-round Feistel network over two 24-bit halves, keyed by the seed: a bijection, so ids are
// opaque yet decode to their day; the 16-bit tag rejects made-up ids.
std::uint64_t PuzzleGenerator::Feistel(std::uint64_t block, bool forward) const {
    std::uint64_t left = block >> 24 & HalfMask;
    std::uint64_t right = block & HalfMask;
    auto round = [this](int i, std::uint64_t half) {
        // The round number sits from bit 56 up, clear of the 24-bit half, so equal halves get
        // different inputs in different rounds.
        return Mix(_rules.Seed ^ (static_cast<std::uint64_t>(i) << 56) ^ half) & HalfMask;
    };
    if (forward) {
        for (int i = 0; i < IdRounds; ++i) {
            std::uint64_t mixed = left ^ round(i, right);
            left = right;
            right = mixed;
        }
    } else {
        // Undoes the rounds last to first. After a forward round `left` holds the old right half,
        // so the same round value can be computed again and XORed out of `right`.
        for (int i = IdRounds - 1; i >= 0; --i) {
            std::uint64_t previous = right ^ round(i, left);
            right = left;
            left = previous;
        }
    }
    return left << 24 | right;
}

std::string PuzzleGenerator::DayCode(std::int64_t dayNumber) const {
    // The offset maps days -2^31 to 2^31 - 1 onto an unsigned 32-bit field. Day 19723 (0x4d0b)
    // becomes 0x80004d0b, and the tag above it makes the block 0x7e5580004d0b.
    std::uint64_t plain =
        IdTag << 32 | (static_cast<std::uint64_t>(dayNumber + 0x80000000LL) & 0xffffffffULL);
    return Hex(Feistel(plain, true), IdHalfDigits);
}

std::string PuzzleGenerator::IdForDay(std::int64_t dayNumber) {
    return ForDay(dayNumber)->Record.Id;
}

std::optional<std::int64_t> PuzzleGenerator::DayForId(std::string_view id) {
    if (id.size() != 2 * IdHalfDigits) {
        return std::nullopt;
    }
    std::uint64_t code = 0;
    for (char c : id.substr(0, IdHalfDigits)) {
        // Upper-case digits are refused, as Hex writes none; an id has one spelling.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        code = code << 4 | static_cast<std::uint64_t>(digit);
    }
    std::uint64_t plain = Feistel(code, false);
    // Tested before ForDay, so a code without the tag costs no puzzle.
    if (plain >> 32 != IdTag) {
        return std::nullopt;
    }
    std::int64_t day = static_cast<std::int64_t>(plain & 0xffffffffULL) - 0x80000000LL;
    // The fingerprint half holds only when the day still has the answers the id was made for.
    if (ForDay(day)->Record.Id != id) {
        return std::nullopt;
    }
    return day;
}

} // namespace Server
