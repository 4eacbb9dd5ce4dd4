/*
 * Plans one letter set and centre for each day and turns that into a puzzle with an id, from the
 * word lists, the rules and the seed alone. The constructor groups words by their letters and
 * collects the sets that qualify. Planned then extends two plans day by day outward from the
 * epoch: a base plan that ignores the blocklists, and a final plan that departs from it only where
 * they took a set or centre away. Make builds the puzzle from the final choice and ForDay caches
 * it. The plans grow under _planMutex and the cache under _cacheMutex; the candidates stay fixed
 * after construction.
 */
#include "Server/Puzzles/PuzzleGenerator.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace Server {

namespace {

// splitmix64: small, fast and fully specified, so plans are the same with every standard library.
std::uint64_t Mix(std::uint64_t x) {
    // Every step can be undone, so different inputs give different results; the rankings below
    // rely on this to have no ties.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// In a letter mask 'a' is bit 0, so 's' is bit 18.
constexpr std::uint32_t LetterS = 1u << ('s' - 'a');
// The tag, the number of rounds and the half width are part of the id format: changing one changes
// the ids that days get.
constexpr std::uint64_t IdTag = 0x7e55;
constexpr int IdRounds = 4;
constexpr std::uint64_t HalfMask = 0xffffff;
// Twelve hex digits hold 48 bits, one whole Feistel block of two 24-bit halves. An id is two such
// parts, 24 characters.
constexpr std::size_t IdHalfDigits = 12;
// The ring is this much longer than the no-repeat span, so a set seldom waits for its slot to pass.
constexpr std::int64_t RingSpareDays = 104;
// A day's place on the ring is a 64-bit fraction, computed exactly in twice the width: the compiler's
// 128-bit integer, marked as a meant extension.
__extension__ typedef unsigned __int128 Uint128;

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

// With one list in both roles nothing counts as blocked, so the final plan equals the base plan.
PuzzleGenerator::PuzzleGenerator(const WordList& words, PuzzleRules rules)
    : PuzzleGenerator(words, words, std::move(rules)) {}

PuzzleGenerator::PuzzleGenerator(const WordList& words, const WordList& unblocked, PuzzleRules rules)
    : _rules(rules) {
    // Must come first: it fills and sorts _candidates, which the check and the per-candidate
    // vectors below are sized by.
    Qualify(Group(words, unblocked));
    // Counts only sets that keep a centre after the blocklists. With at least NoRepeatDays of
    // them, and never fewer than one, Choose can find a set that is free again and Final has
    // something to fall back on.
    if (_qualifying < static_cast<std::size_t>(std::max(1, _rules.NoRepeatDays))) {
        throw std::runtime_error("the word list yields " + std::to_string(_qualifying) +
                                 " letter sets, fewer than the " + std::to_string(_rules.NoRepeatDays) +
                                 " days a set must not come back within");
    }
    // A span of 400 days gives a ring of 504 slots.
    _ringDays = std::max(1, _rules.NoRepeatDays) + RingSpareDays;
    // -1 means not used yet. Each direction from the epoch has its own record, because each counts
    // its days from zero.
    _lastForward.assign(_candidates.size(), -1);
    _lastBackward.assign(_candidates.size(), -1);
}

// A nine-letter pangram scores 9 + 7 = 16; a word of the minimum length scores 1 whatever that
// length is.
int PuzzleGenerator::WordScore(std::string_view word, bool pangram) {
    int score = word.size() == WordList::MinimumLength ? 1 : static_cast<int>(word.size());
    return pangram ? score + 7 : score;
}

// Fills the totals for each exact letter mask, before and after the blocklists, and lays the
// allowed words out so that those with the same mask lie side by side in _words. Returns the
// distinct full-size sets of the unblocked list, so that a set whose pangrams are all blocked
// still takes its place in the base plan.
std::vector<std::uint32_t> PuzzleGenerator::Group(const WordList& words, const WordList& unblocked) {
    auto add = [this](Totals& totals, const std::string& word, std::uint32_t mask, float zipf) {
        bool pangram = std::popcount(mask) == WordList::MaximumDistinctLetters;
        ++totals.Words;
        totals.Score += WordScore(word, pangram);
        totals.Ing += word.ends_with("ing");
        totals.Ed += word.ends_with("ed");
        // A pangram of unknown frequency counts as familiar; otherwise a list without frequencies
        // would yield no sets at all.
        totals.FamiliarPangrams +=
            pangram && (zipf == WordList::UnknownZipf || zipf >= _rules.MinPangramZipf);
    };
    std::vector<std::uint32_t> pangramSets;
    for (std::size_t i = 0; i < unblocked.Words().size(); ++i) {
        std::uint32_t mask = unblocked.Masks()[i];
        if (!(mask & LetterS)) {
            Totals& totals = _unblockedTotals[mask];
            // Zero words means that this mask was just created, so each set is pushed once. The
            // test has to come before add, which raises the count.
            if (totals.Words == 0 && std::popcount(mask) == WordList::MaximumDistinctLetters) {
                pangramSets.push_back(mask);
            }
            add(totals, unblocked.Words()[i], mask, unblocked.Zipfs()[i]);
        }
    }
    // Words with an "s" can never be in a puzzle, since no letter set has one.
    std::vector<std::uint32_t> indexes;
    indexes.reserve(words.Words().size());
    for (std::uint32_t i = 0; i < words.Words().size(); ++i) {
        if (!(words.Masks()[i] & LetterS)) {
            indexes.push_back(i);
        }
    }
    // Stable, so words with the same mask keep the order of the list.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return words.Masks()[a] < words.Masks()[b]; });
    _words.reserve(indexes.size());
    _groups.reserve(indexes.size());
    for (std::uint32_t i = 0; i < indexes.size(); ++i) {
        std::uint32_t mask = words.Masks()[indexes[i]];
        _words.push_back(words.Words()[indexes[i]]);
        // The first word of a mask sets Begin, and try_emplace leaves it alone for later ones;
        // only End moves on.
        auto group = _groups.try_emplace(mask, WordRange{i, i}).first;
        group->second.End = i + 1;
        add(_totals[mask], _words.back(), mask, words.Zipfs()[indexes[i]]);
    }
    std::sort(pangramSets.begin(), pangramSets.end());
    return pangramSets;
}

// Adds up, for each letter of `letters` as the centre, the words that can be spelled from the set
// and contain that letter. Adds to what `totals` holds, so the caller passes it zeroed.
void PuzzleGenerator::Sum(const std::unordered_map<std::uint32_t, Totals>& groups, std::uint32_t letters,
                          Totals (&totals)[26]) {
    // Steps through every non-empty subset from the largest down: for 101 in binary that is 101,
    // 100, 001. This replaces a scan of all groups with a few lookups.
    for (std::uint32_t sub = letters; sub != 0; sub = (sub - 1) & letters) {
        auto group = groups.find(sub);
        if (group == groups.end()) {
            continue;
        }
        // A group counts towards each of its letters, since its words are valid with any of them
        // as the centre. The step clears the lowest set bit.
        for (std::uint32_t bits = sub; bits != 0; bits &= bits - 1) {
            Totals& total = totals[std::countr_zero(bits)];
            total.Words += group->second.Words;
            total.Score += group->second.Score;
            total.Ing += group->second.Ing;
            total.Ed += group->second.Ed;
            total.FamiliarPangrams += group->second.FamiliarPangrams;
        }
    }
}

bool PuzzleGenerator::Suffixes(const Totals& totals) const {
    // With a share of 0.25 and 40 words, up to 10 may end in "ing" and up to 10 in "ed".
    double most = _rules.MaxSuffixShare * totals.Words;
    return totals.Ing <= most && totals.Ed <= most;
}

// Judges every pair of set and centre twice, with the totals before the blocklists and after them.
// The first result decides what the base plan may use (Centres), the second what may be shown
// (FinalCentres), which is always a part of the first.
void PuzzleGenerator::Qualify(const std::vector<std::uint32_t>& pangramSets) {
    struct Option {
        std::uint32_t Letters;
        int Letter;
        Totals Final, Unblocked;
    };
    std::vector<Option> options;
    for (std::uint32_t letters : pangramSets) {
        Totals totals[26] = {};
        Totals before[26] = {};
        Sum(_totals, letters, totals);
        Sum(_unblockedTotals, letters, before);
        for (std::uint32_t bits = letters; bits != 0; bits &= bits - 1) {
            int letter = std::countr_zero(bits);
            // The upper limit is tested on the unblocked count alone; taking words away cannot
            // push a set over it.
            if (before[letter].Words >= _rules.MinValidWords &&
                before[letter].Words <= _rules.MaxValidWords) {
                options.push_back({letters, letter, totals[letter], before[letter]});
            }
        }
    }
    // The band comes from the list before the blocklists, so an edit of them leaves it as it is.
    if (_rules.Band) {
        _band = *_rules.Band;
    } else if (!options.empty()) {
        std::vector<int> scores;
        scores.reserve(options.size());
        for (const Option& option : options) {
            scores.push_back(option.Unblocked.Score);
        }
        std::sort(scores.begin(), scores.end());
        // Cuts an eighth off each end of the sorted scores: with 81 of them the band runs from
        // index 10 to index 70. Without options the band stays as it was, no candidate follows and
        // the constructor throws.
        _band = {scores[(scores.size() - 1) / 8], scores[(scores.size() - 1) * 7 / 8]};
    }
    for (const Option& option : options) {
        const Totals& final = option.Final;
        const Totals& unblocked = option.Unblocked;
        bool before = unblocked.Score >= _band.Lowest && unblocked.Score <= _band.Highest &&
                      unblocked.FamiliarPangrams > 0 && Suffixes(unblocked);
        // Qualifying now implies qualifying before the blocklists: they only take words away.
        bool now = before && final.Words >= _rules.MinValidWords && final.Score >= _band.Lowest &&
                   final.FamiliarPangrams > 0 && Suffixes(final);
        if (!before) {
            continue;
        }
        // The options of one set follow each other, so comparing with the last candidate is enough
        // to make one candidate per set.
        if (_candidates.empty() || _candidates.back().Letters != option.Letters) {
            // The place depends on the seed and the letters alone, so a set that joins or leaves
            // the list does not move the others on the ring.
            _candidates.push_back(
                {option.Letters, 0, 0, Mix(_rules.Seed ^ Mix(option.Letters ^ 0x91ace5ULL))});
        }
        _candidates.back().Centres |= 1u << option.Letter;
        _candidates.back().FinalCentres |= static_cast<std::uint32_t>(now) << option.Letter;
    }
    _qualifying = static_cast<std::size_t>(std::count_if(
        _candidates.begin(), _candidates.end(), [](const Candidate& c) { return c.FinalCentres != 0; }));
    // Choose finds its slots by binary search on Place. Days and the last-used records hold
    // indexes into this order, so it must not change afterwards.
    std::sort(_candidates.begin(), _candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.Place != b.Place ? a.Place < b.Place : a.Letters < b.Letters;
    });
}

// Picks the set for the next day of the base plan: one from the day's slot on the ring if
// possible, else the nearest that fits after it. Has to be called for index 0, 1, 2 and so on
// without gaps, since it judges repeats by the days already in `before` and `last`.
PuzzleGenerator::Day PuzzleGenerator::Choose(std::int64_t index, bool backward) {
    const std::vector<Day>& before = backward ? _baseBackward : _baseForward;
    std::vector<std::int64_t>& last = backward ? _lastBackward : _lastForward;
    // On a ring of 504 days, index 1010 is slot 2 of round 2.
    const std::int64_t round = index / _ringDays;
    const std::int64_t slot = index % _ringDays;
    // The slot's start as a fraction of 2^64. For `at` equal to _ringDays the result would wrap to
    // 0, which is why the last slot takes the end of the candidates as its upper bound.
    auto placeOf = [this](std::int64_t at) {
        return static_cast<std::uint64_t>((static_cast<Uint128>(at) << 64) / static_cast<Uint128>(_ringDays));
    };
    auto cmp = [](const Candidate& c, std::uint64_t place) { return c.Place < place; };
    std::size_t lo = static_cast<std::size_t>(
        std::lower_bound(_candidates.begin(), _candidates.end(), placeOf(slot), cmp) - _candidates.begin());
    std::size_t hi = slot + 1 == _ringDays
                         ? _candidates.size()
                         : static_cast<std::size_t>(std::lower_bound(_candidates.begin(), _candidates.end(),
                                                                     placeOf(slot + 1), cmp) -
                                                    _candidates.begin());
    // The slot's own sets in an order of this round, then the sets placed after it, round the ring.
    std::uint64_t roundKey = Mix(_rules.Seed ^ Mix(static_cast<std::uint64_t>(round) * 2 + backward));
    std::vector<std::uint32_t> order;
    order.reserve(_candidates.size());
    for (std::size_t i = lo; i < hi; ++i) {
        order.push_back(static_cast<std::uint32_t>(i));
    }
    // Hashing with the round's key gives the slot another order each time round. Letter sets are
    // distinct, so no two ranks are equal and the order does not depend on the library's sort.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Mix(roundKey ^ _candidates[a].Letters) < Mix(roundKey ^ _candidates[b].Letters);
    });
    auto fresh = [&](std::uint32_t c) { return last[c] < 0 || index - last[c] >= _rules.NoRepeatDays; };
    // Refuses a set that shares six or more letters with that of any of the last NearRepeatDays
    // days, which would feel like the same puzzle again.
    auto apart = [&](std::uint32_t c) {
        std::size_t from = before.size() > static_cast<std::size_t>(_rules.NearRepeatDays)
                               ? before.size() - static_cast<std::size_t>(_rules.NearRepeatDays)
                               : 0;
        for (std::size_t i = from; i < before.size(); ++i) {
            if (std::popcount(_candidates[before[i].Candidate].Letters & _candidates[c].Letters) >= 6) {
                return false;
            }
        }
        return true;
    };
    std::optional<std::uint32_t> chosen;
    for (std::uint32_t c : order) {
        if (fresh(c) && apart(c)) {
            chosen = c;
            break;
        }
    }
    for (std::size_t step = 0; !chosen && step < _candidates.size(); ++step) {
        // `hi` can equal the number of candidates, and the remainder then wraps to the first one.
        auto c = static_cast<std::uint32_t>((hi + step) % _candidates.size());
        if (fresh(c) && apart(c)) {
            chosen = c;
        }
    }
    // Only a tiny list gets here: then the set used longest ago.
    for (std::uint32_t c = 0; !chosen && c < _candidates.size(); ++c) {
        // Gives up the distance to recent days but not the no-repeat span. At most NoRepeatDays -
        // 1 earlier days can still hold a set back, and the constructor made sure there are more
        // sets than that.
        if (fresh(c)) {
            chosen = c;
        }
    }
    if (!chosen) {
        chosen = static_cast<std::uint32_t>(std::min_element(last.begin(), last.end()) - last.begin());
    }
    // Recorded at once, because the next day's choice reads it.
    last[*chosen] = index;

    // Takes the centre from those before the blocklists, so that editing them leaves the base plan
    // alone.
    return {*chosen, Centre(_candidates[*chosen].Centres, DayNumber(index, backward))};
}

std::int64_t PuzzleGenerator::DayNumber(std::int64_t index, bool backward) const {
    // With epoch day 1000, forward index 0 is day 1000 and backward index 0 is day 999; the two
    // directions never name the same day.
    return backward ? _rules.EpochDay - 1 - index : _rules.EpochDay + index;
}

// Returns the mask bit of the letter with the lowest rank for that day, or 0 when there are no
// centres. Each letter's rank is independent of the others, so removing a letter that did not win
// leaves the choice unchanged.
std::uint32_t PuzzleGenerator::Centre(std::uint32_t centres, std::int64_t dayNumber) const {
    std::uint64_t dayKey = Mix(_rules.Seed * 0x2545f4914f6cdd1dULL ^ static_cast<std::uint64_t>(dayNumber));
    std::uint32_t centre = 0;
    std::uint64_t best = 0;
    for (std::uint32_t bits = centres; bits != 0; bits &= bits - 1) {
        std::uint64_t rank = Mix(dayKey ^ static_cast<std::uint64_t>(std::countr_zero(bits)));
        if (centre == 0 || rank < best) {
            // Isolates the lowest set bit of `bits`: 0110 gives 0010.
            centre = bits & (~bits + 1);
            best = rank;
        }
    }
    return centre;
}

PuzzleGenerator::Day PuzzleGenerator::Base(std::int64_t index, bool backward) {
    std::vector<Day>& days = backward ? _baseBackward : _baseForward;
    // Fills in every day up to the wanted one, as Choose needs its days in order. The result is a
    // copy because later growth can move the vector's contents.
    while (static_cast<std::int64_t>(days.size()) <= index) {
        Day day = Choose(static_cast<std::int64_t>(days.size()), backward);
        days.push_back(day);
    }
    return days[static_cast<std::size_t>(index)];
}

// Turns a day of the base plan into the one that is shown, in rising degrees of change: the base
// choice itself, the same set with another centre, or another set. The final plan must already
// hold all days before `index` in this direction.
PuzzleGenerator::Day PuzzleGenerator::Final(std::int64_t index, bool backward) {
    Day base = Base(index, backward);
    const Candidate& candidate = _candidates[base.Candidate];
    std::int64_t dayNumber = DayNumber(index, backward);
    if (candidate.FinalCentres & base.Centre) {
        return base;
    }
    if (candidate.FinalCentres != 0) {
        return {base.Candidate, Centre(candidate.FinalCentres, dayNumber)};
    }
    // The blocklists took the day's set out: a set the plan before them leaves unused within the
    // no-repeat span on either side, so no other day moves. Only such days choose among them.
    const std::vector<Day>& finals = backward ? _finalBackward : _finalForward;
    // Two days may share a set once they are NoRepeatDays apart, so those up to one less than that
    // on either side matter: 399 for a span of 400.
    std::int64_t span = std::max(1, _rules.NoRepeatDays) - 1;
    // Plans the base days ahead, since the loop below reads them to keep clear of sets that are
    // still to come.
    Base(index + span, backward);
    std::vector<bool> used(_candidates.size(), false);
    const std::vector<Day>& bases = backward ? _baseBackward : _baseForward;
    for (std::int64_t i = std::max<std::int64_t>(0, index - span); i <= index + span; ++i) {
        used[bases[static_cast<std::size_t>(i)].Candidate] = true;
        if (i < index) {
            // An earlier day may itself show a replacement, so its final set is barred along with
            // its base set; otherwise two blocked days close together could get the same one.
            used[finals[static_cast<std::size_t>(i)].Candidate] = true;
        }
    }
    auto apart = [&](std::uint32_t c) {
        for (std::int64_t i = std::max<std::int64_t>(0, index - _rules.NearRepeatDays);
             i <= index + _rules.NearRepeatDays; ++i) {
            if (i == index) {
                continue;
            }
            // Earlier days are compared by what they show; later ones have no final choice yet, so
            // their base set stands in.
            std::uint32_t other = i < index ? finals[static_cast<std::size_t>(i)].Candidate
                                            : bases[static_cast<std::size_t>(i)].Candidate;
            if (std::popcount(_candidates[other].Letters & _candidates[c].Letters) >= 6) {
                return false;
            }
        }
        return true;
    };
    // Ranks the replacements by day and letters, so the pick does not depend on the order of the
    // candidates.
    std::uint64_t dayKey = Mix(_rules.Seed ^ Mix(static_cast<std::uint64_t>(dayNumber) ^ 0x5e7a11ULL));
    std::optional<std::uint32_t> chosen;
    std::uint64_t best = 0;
    for (int pass = 0; pass < 3 && !chosen; ++pass) {
        for (std::uint32_t c = 0; c < _candidates.size(); ++c) {
            // Passes: unused and apart; unused; any (only a tiny list gets that far).
            bool fits =
                _candidates[c].FinalCentres != 0 && (pass == 2 || (!used[c] && (pass == 1 || apart(c))));
            std::uint64_t rank = Mix(dayKey ^ _candidates[c].Letters);
            // The lowest rank among the fitting sets wins. The last pass accepts any set that
            // still has a centre, and the constructor guarantees at least one, so `chosen` is set
            // after the loop.
            if (fits && (!chosen || rank < best)) {
                chosen = c;
                best = rank;
            }
        }
    }
    return {*chosen, Centre(_candidates[*chosen].FinalCentres, dayNumber)};
}

PuzzleGenerator::Day PuzzleGenerator::Planned(std::int64_t dayNumber) {
    // Choose, Base and Final change the plans and the last-used records without a lock of their
    // own and rely on this one.
    std::lock_guard lock(_planMutex);
    bool backward = dayNumber < _rules.EpochDay;
    std::int64_t index = backward ? _rules.EpochDay - 1 - dayNumber : dayNumber - _rules.EpochDay;
    std::vector<Day>& days = backward ? _finalBackward : _finalForward;
    // Days are planned in order from the epoch outward, so the first request for a distant day
    // pays for all those between. They are kept, and later requests only look them up.
    while (static_cast<std::int64_t>(days.size()) <= index) {
        Day day = Final(static_cast<std::int64_t>(days.size()), backward);
        days.push_back(day);
    }
    return days[static_cast<std::size_t>(index)];
}

std::uint32_t PuzzleGenerator::LetterSetForDay(std::int64_t dayNumber) {
    return _candidates[Planned(dayNumber).Candidate].Letters;
}

// Reads only what the constructor built, so it needs no lock and ForDay can run it on several
// threads at once.
PlannedPuzzle PuzzleGenerator::Make(std::int64_t dayNumber, const Day& day) const {
    const Candidate& candidate = _candidates[day.Candidate];
    std::uint32_t centre = day.Centre;
    std::uint32_t outer = candidate.Letters & ~centre;

    PlannedPuzzle planned;
    Puzzle& puzzle = planned.Record;
    puzzle.CenterLetter = std::string(1, static_cast<char>('a' + std::countr_zero(centre)));
    for (std::uint32_t bits = outer; bits != 0; bits &= bits - 1) {
        puzzle.OuterLetters.emplace_back(1, static_cast<char>('a' + std::countr_zero(bits)));
    }
    // Every subset of the outer letters, with the centre added, names one group of valid words.
    std::uint32_t sub = outer;
    // The test for 0 stands at the end because the empty subset counts too: it names the words
    // made of the centre letter alone. Stepping on from 0 would start again at the full set.
    while (true) {
        auto group = _groups.find(sub | centre);
        if (group != _groups.end()) {
            puzzle.ValidWords.insert(puzzle.ValidWords.end(), _words.begin() + group->second.Begin,
                                     _words.begin() + group->second.End);
            // Group fills _groups and _totals for the same masks, so at() finds an entry here.
            planned.MaxScore += _totals.at(sub | centre).Score;
            // The full subset is the group whose words use every letter of the set: the pangrams.
            if (sub == outer) {
                planned.Pangrams.assign(_words.begin() + group->second.Begin,
                                        _words.begin() + group->second.End);
            }
        }
        if (sub == 0) {
            break;
        }
        sub = (sub - 1) & outer;
    }
    // The groups arrive in the order of their masks. Sorting has to come before the fingerprint,
    // which depends on the order of the words.
    std::sort(puzzle.ValidWords.begin(), puzzle.ValidWords.end());

    // FNV-1a over what the player meets: letters and answers, each ended by a separator.
    std::uint64_t fingerprint = 0xcbf29ce484222325ULL;
    auto add = [&fingerprint](std::string_view text) {
        for (char c : text) {
            fingerprint = (fingerprint ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        // Without the separator "ab", "c" and "a", "bc" would give the same fingerprint.
        fingerprint = (fingerprint ^ '\n') * 0x100000001b3ULL;
    };
    add(puzzle.CenterLetter);
    for (const std::string& letter : puzzle.OuterLetters) {
        add(letter);
    }
    for (const std::string& word : puzzle.ValidWords) {
        add(word);
    }
    // The first twelve digits tell the day and the last twelve its content, so the same day with
    // other answers gets another id. Set before ToJson, which writes it out.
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
    // Made outside the cache lock, so readers of cached days do not wait for it. Two threads may
    // make the same day at once; try_emplace keeps the first and hands it to both.
    auto planned = std::make_shared<const PlannedPuzzle>(Make(dayNumber, Planned(dayNumber)));
    std::unique_lock lock(_cacheMutex);
    if (_cache.size() >= CacheLimit) {
        // Dropping everything is harmless: callers share ownership of what they hold, and a
        // dropped day is made again the same.
        _cache.clear();
    }
    return _cache.try_emplace(dayNumber, std::move(planned)).first->second;
}

// A four-round Feistel network over two 24-bit halves, keyed by the seed: a bijection, so ids are
// opaque yet decode to their day; the 16-bit tag rejects made-up ids.
std::uint64_t PuzzleGenerator::Feistel(std::uint64_t block, bool forward) const {
    std::uint64_t left = block >> 24 & HalfMask;
    std::uint64_t right = block & HalfMask;
    // The round number sits in the top byte, clear of the 24-bit half, so each round mixes
    // differently.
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
        // Undoes the rounds last to first. The half a round mixed was carried over unchanged and
        // is now `left`, so the same mix comes out and XOR cancels it; Mix itself never has to be
        // inverted.
        for (int i = IdRounds - 1; i >= 0; --i) {
            std::uint64_t previous = right ^ round(i, left);
            right = left;
            left = previous;
        }
    }
    return left << 24 | right;
}

std::string PuzzleGenerator::DayCode(std::int64_t dayNumber) const {
    // The offset of 2^31 makes negative day numbers fit the low 32 bits, with the tag above them:
    // day 0 becomes 0x7e5580000000. Days outside the signed 32-bit range would wrap round.
    std::uint64_t plain =
        IdTag << 32 | (static_cast<std::uint64_t>(dayNumber + 0x80000000LL) & 0xffffffffULL);
    return Hex(Feistel(plain, true), IdHalfDigits);
}

std::string PuzzleGenerator::IdForDay(std::int64_t dayNumber) {
    return ForDay(dayNumber)->Record.Id;
}

std::optional<std::int64_t> PuzzleGenerator::DayForId(std::string_view id) {
    // Rejects malformed ids before ForDay, which may have to plan many days.
    auto day = DayOfId(id);
    // The fingerprint half holds only when the day still has the answers the id was made for.
    if (!day || ForDay(*day)->Record.Id != id) {
        return std::nullopt;
    }
    return day;
}

// Reads the day from the first half without planning anything. The second half is not looked at,
// so a result does not mean that the id is right; DayForId checks that.
std::optional<std::int64_t> PuzzleGenerator::DayOfId(std::string_view id) const {
    if (id.size() != 2 * IdHalfDigits) {
        return std::nullopt;
    }
    std::uint64_t code = 0;
    for (char c : id.substr(0, IdHalfDigits)) {
        // Accepts lower case only, as Hex writes it, so each day code has just one spelling.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        code = code << 4 | static_cast<std::uint64_t>(digit);
    }
    std::uint64_t plain = Feistel(code, false);
    // Of all 48-bit codes, one in 65536 decodes to the right tag.
    if (plain >> 32 != IdTag) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(plain & 0xffffffffULL) - 0x80000000LL;
}

} // namespace Server
