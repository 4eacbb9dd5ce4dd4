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
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value;
    do {
        value = next();
    } while (value >= limit);
    return value % bound;
}

std::int64_t FloorMod(std::int64_t a, std::int64_t n) {
    std::int64_t r = a % n;
    return r < 0 ? r + n : r;
}

constexpr std::uint32_t LetterS = 1u << ('s' - 'a');
constexpr std::uint64_t IdTag = 0x7e55;
constexpr int IdRounds = 4;
constexpr std::uint64_t HalfMask = 0xffffff;

} // namespace

PuzzleGenerator::PuzzleGenerator(const WordList& words, PuzzleRules rules) : _rules(rules) {
    // Words with an "s" can never be in a puzzle, since no letter set has one.
    std::vector<std::uint32_t> indexes;
    indexes.reserve(words.Words().size());
    for (std::uint32_t i = 0; i < words.Words().size(); ++i) {
        if (!(words.Masks()[i] & LetterS)) {
            indexes.push_back(i);
        }
    }
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return words.Masks()[a] < words.Masks()[b]; });
    _words.reserve(indexes.size());
    _groups.reserve(indexes.size());
    std::vector<std::uint32_t> pangramSets;
    for (std::uint32_t i = 0; i < indexes.size(); ++i) {
        std::uint32_t mask = words.Masks()[indexes[i]];
        _words.push_back(words.Words()[indexes[i]]);
        auto [group, added] = _groups.try_emplace(mask, WordRange{i, i});
        group->second.End = i + 1;
        if (added && std::popcount(mask) == WordList::MaximumDistinctLetters) {
            pangramSets.push_back(mask);
        }
    }

    // Sets come out in mask order, so the candidate list and the plan do not depend on hashing.
    for (std::uint32_t letters : pangramSets) {
        int counts[26] = {};
        for (std::uint32_t sub = letters; sub != 0; sub = (sub - 1) & letters) {
            auto group = _groups.find(sub);
            if (group == _groups.end()) {
                continue;
            }
            int size = static_cast<int>(group->second.End - group->second.Begin);
            for (std::uint32_t bits = sub; bits != 0; bits &= bits - 1) {
                counts[std::countr_zero(bits)] += size;
            }
        }
        Candidate candidate{letters, 0};
        for (std::uint32_t bits = letters; bits != 0; bits &= bits - 1) {
            int letter = std::countr_zero(bits);
            if (counts[letter] >= _rules.MinValidWords && counts[letter] <= _rules.MaxValidWords) {
                candidate.Centres |= 1u << letter;
            }
        }
        if (candidate.Centres != 0) {
            _candidates.push_back(candidate);
        }
    }
    if (_candidates.size() < static_cast<std::size_t>(std::max(1, _rules.NoRepeatDays))) {
        throw std::runtime_error("the word list yields " + std::to_string(_candidates.size()) +
                                 " letter sets, fewer than the " + std::to_string(_rules.NoRepeatDays) +
                                 " days a set must not come back within");
    }

    _order.resize(_candidates.size());
    std::iota(_order.begin(), _order.end(), 0u);
    std::uint64_t state = Mix(_rules.Seed ^ 0x5e7a11c0ffeeULL);
    auto next = [&state] { return state = Mix(state); };
    for (std::size_t i = _order.size() - 1; i > 0; --i) {
        std::swap(_order[i], _order[Below(i + 1, next)]);
    }
}

const PuzzleGenerator::Candidate& PuzzleGenerator::CandidateForDay(std::int64_t dayNumber) const {
    auto position = FloorMod(dayNumber - _rules.EpochDay, static_cast<std::int64_t>(_order.size()));
    return _candidates[_order[static_cast<std::size_t>(position)]];
}

std::uint32_t PuzzleGenerator::LetterSetForDay(std::int64_t dayNumber) const {
    return CandidateForDay(dayNumber).Letters;
}

Puzzle PuzzleGenerator::Make(std::int64_t dayNumber) const {
    const Candidate& candidate = CandidateForDay(dayNumber);
    std::uint64_t state = Mix(_rules.Seed * 0x2545f4914f6cdd1dULL ^ static_cast<std::uint64_t>(dayNumber));
    auto next = [&state] { return state = Mix(state); };
    auto pick = Below(static_cast<std::uint64_t>(std::popcount(candidate.Centres)), next);
    std::uint32_t centres = candidate.Centres;
    for (; pick > 0; --pick) {
        centres &= centres - 1;
    }
    std::uint32_t centre = centres & (~centres + 1);
    std::uint32_t outer = candidate.Letters & ~centre;

    Puzzle puzzle;
    puzzle.Id = IdForDay(dayNumber);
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
        }
        if (sub == 0) {
            break;
        }
        sub = (sub - 1) & outer;
    }
    std::sort(puzzle.ValidWords.begin(), puzzle.ValidWords.end());
    return puzzle;
}

std::shared_ptr<const PlannedPuzzle> PuzzleGenerator::ForDay(std::int64_t dayNumber) {
    {
        std::shared_lock lock(_cacheMutex);
        auto found = _cache.find(dayNumber);
        if (found != _cache.end()) {
            return found->second;
        }
    }
    auto planned = std::make_shared<PlannedPuzzle>();
    planned->Record = Make(dayNumber);
    planned->Json = planned->Record.ToJson();
    std::unique_lock lock(_cacheMutex);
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
        return Mix(_rules.Seed ^ (static_cast<std::uint64_t>(i) << 56) ^ half) & HalfMask;
    };
    if (forward) {
        for (int i = 0; i < IdRounds; ++i) {
            std::uint64_t mixed = left ^ round(i, right);
            left = right;
            right = mixed;
        }
    } else {
        for (int i = IdRounds - 1; i >= 0; --i) {
            std::uint64_t previous = right ^ round(i, left);
            right = left;
            left = previous;
        }
    }
    return left << 24 | right;
}

std::string PuzzleGenerator::IdForDay(std::int64_t dayNumber) const {
    std::uint64_t plain =
        IdTag << 32 | (static_cast<std::uint64_t>(dayNumber + 0x80000000LL) & 0xffffffffULL);
    std::uint64_t code = Feistel(plain, true);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id(12, '0');
    for (int i = 11; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = digits[code & 15];
        code >>= 4;
    }
    return id;
}

std::optional<std::int64_t> PuzzleGenerator::DayForId(std::string_view id) const {
    if (id.size() != 12) {
        return std::nullopt;
    }
    std::uint64_t code = 0;
    for (char c : id) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        code = code << 4 | static_cast<std::uint64_t>(digit);
    }
    std::uint64_t plain = Feistel(code, false);
    if (plain >> 32 != IdTag) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(plain & 0xffffffffULL) - 0x80000000LL;
}

} // namespace Server
