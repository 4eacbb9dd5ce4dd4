/*
 * Turns the puzzle options into word lists, rules and a generator, then prints the days it plans
 * with statistics on them. The word lists come first: the generator is built from them, and the
 * report looks up frequencies and counts in the same lists, so one Words value has to serve the
 * whole run. Writing a plan goes through the days once for the listing and the histograms, and a
 * second time for the quality measures. Both passes get their puzzles from the generator and
 * change neither the puzzles nor the lists.
 */
#include "Server/Puzzles/PuzzlePlan.h"

#include "Server/Puzzles/Blocklist.h"
#include "Server/Puzzles/WordFrequencies.h"
#include "Server/Time/GameCalendar.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <unordered_set>
#include <vector>

namespace Server {

namespace {

// min, quartiles and max of a non-empty sample.
void WriteSpread(std::ostream& out, std::vector<int> values) {
    // The vector is taken by value, so sorting leaves the caller's day order alone.
    std::sort(values.begin(), values.end());
    // The index rounds down to an existing value, with no interpolation: ten values give the
    // indexes 0, 2, 4, 6 and 9. An empty sample would wrap size() - 1, so callers must rule it
    // out.
    auto at = [&values](std::size_t quarter) { return values[(values.size() - 1) * quarter / 4]; };
    out << "min " << at(0) << ", quartiles " << at(1) << " / " << at(2) << " / " << at(3) << ", max " << at(4)
        << "\n";
}

// Counts per bucket of `width` (keyed by the bucket's lowest value), as bars of up to 40 marks.
void WriteHistogram(std::ostream& out, const std::vector<int>& values, int width) {
    std::map<int, int> buckets;
    for (int value : values) {
        // Integer division drops the remainder: with width 5, 37 falls in bucket 35, shown as
        // 35-39. Buckets that get no value are absent from the output, so neighbouring bars may
        // not be adjacent ranges.
        ++buckets[value / width * width];
    }
    // A bucket exists only once it has been counted, so `most` is at least 1 whenever the bars
    // below divide by it.
    int most = 0;
    for (const auto& [low, count] : buckets) {
        most = std::max(most, count);
    }
    for (const auto& [low, count] : buckets) {
        std::string range = std::to_string(low) + "-" + std::to_string(low + width - 1);
        // The bar length rounds up, so even the smallest bucket shows a mark: with a fullest
        // bucket of 100, a count of 1 gives (40 + 99) / 100 = 1 mark and 100 gives 40.
        out << "  " << range << std::string(range.size() < 9 ? 9 - range.size() : 1, ' ') << count
            << std::string(count < 10     ? 4
                           : count < 100  ? 3
                           : count < 1000 ? 2
                                          : 1,
                           ' ')
            << std::string(static_cast<std::size_t>((count * 40 + most - 1) / most), '#') << "\n";
    }
}

} // namespace

// A word must pass both tests: its level within the limit, and its use above a minimum that
// depends on the level. Levels 1 to 20 have their own minimum; level 0 is measured against the one
// for the other levels.
bool PuzzlePlan::FamiliarEnough(int level, float zipf, int wordLevel) {
    return level <= wordLevel &&
           zipf >= (level != 0 && level <= 20 ? MinZipfCommonLevels : MinZipfOtherLevels);
}

// Narrows the list in a fixed order: familiarity, comparatives, spelling variants, and the
// blocklists last. Unblocked is the state just before that last step, so it differs from List by
// blocked words alone, which the generator relies on when it compares the two.
PuzzlePlan::Words PuzzlePlan::LoadWords(const PuzzleOptions& options) {
    Words words;
    WordList source;
    if (options.WordsFile.empty()) {
        source = WordList::LoadScowl(options.ScowlFolder, options.WordLevel);
        words.Source =
            "scowl level " + std::to_string(options.WordLevel) + " (" + options.ScowlFolder.string() + ")";
    } else {
        source = WordList::Load(options.WordsFile);
        words.Source = options.WordsFile.string();
    }
    Blocklist blocked = Blocklist::BuiltIn();
    for (const auto& file : options.BlockedWordsFiles) {
        blocked.Add(Blocklist::Load(file));
    }
    // Frequencies have to be attached before the filter below, which reads levels and Zipf values
    // from `source` by word index.
    source = source.WithFrequencies(WordFrequencies::Load(options.FrequencyFile));
    WordList familiar =
        source
            .Where([&](std::size_t i) {
                return FamiliarEnough(source.Levels()[i], source.Zipfs()[i], options.WordLevel);
            })
            .WithoutComparatives(Blocklist::CommonComparatives());
    // Of the spellings of one word, only the most used stays.
    std::unordered_set<std::string> rarerSpellings;
    // Keeps a running best per group and marks the loser of each comparison. With Zipf values 3.0,
    // 4.0 and 3.5, the second spelling drops the first, then the third drops itself. On a tie the
    // earlier spelling stays.
    for (const auto& group : Blocklist::SpellingVariants()) {
        const std::string* best = nullptr;
        float bestZipf = 0;
        for (const std::string& spelling : group) {
            // The binary search needs the words in ascending order. A spelling that did not
            // survive the filters is skipped, so it can't push out one that did.
            auto at = std::lower_bound(familiar.Words().begin(), familiar.Words().end(), spelling);
            if (at == familiar.Words().end() || *at != spelling) {
                continue;
            }
            float zipf = familiar.Zipfs()[static_cast<std::size_t>(at - familiar.Words().begin())];
            if (best) {
                // This must run before `best` moves on, because the previous best may be the one
                // to drop.
                rarerSpellings.insert(zipf > bestZipf ? *best : spelling);
            }
            if (!best || zipf > bestZipf) {
                best = &spelling;
                bestZipf = zipf;
            }
        }
    }
    words.Unblocked =
        familiar.Where([&](std::size_t i) { return !rarerSpellings.contains(familiar.Words()[i]); });
    words.List = words.Unblocked.Without(blocked);
    // Rare covers what the familiarity and comparative steps removed. Dropped spelling variants
    // are in neither count: from 1000 source words, 800 familiar, 790 after variants and 775 after
    // blocking, Rare is 200 and Blocked 15.
    words.Rare = source.Words().size() - familiar.Words().size();
    words.Blocked = words.Unblocked.Words().size() - words.List.Words().size();
    return words;
}

// Only the seed and the word limits come from the options. The rest keeps the PuzzleRules
// defaults, including the unset band, which makes the generator derive one from the word list.
PuzzleRules PuzzlePlan::Rules(const PuzzleOptions& options) {
    PuzzleRules rules;
    rules.Seed = options.Seed;
    rules.MinValidWords = options.MinValidWords;
    rules.MaxValidWords = options.MaxValidWords;
    return rules;
}

// The generator's constructor throws when the lists yield too few letter sets, and that exception
// reaches the caller.
std::unique_ptr<PuzzleGenerator> PuzzlePlan::Generator(const Words& words, const PuzzleOptions& options) {
    return std::make_unique<PuzzleGenerator>(words.List, words.Unblocked, Rules(options));
}

// Prints one line a day, then the totals. The generator can't be const, since asking for a day may
// extend its plan and its cache.
void PuzzlePlan::Write(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                       std::int64_t firstDay, int days) {
    std::vector<int> wordCounts;
    std::vector<int> scores;
    std::map<std::size_t, int> pangramDays;
    for (std::int64_t day = firstDay; day < firstDay + days; ++day) {
        auto planned = generator.ForDay(day);
        const Puzzle& puzzle = planned->Record;
        out << GameCalendar::FormatDate(day) << "  " << puzzle.Id << "  " << puzzle.CenterLetter << "  ";
        for (const std::string& letter : puzzle.OuterLetters) {
            out << letter;
        }
        out << "  words " << puzzle.ValidWords.size() << "  pangrams " << planned->Pangrams.size() << "  max "
            << planned->MaxScore << " ";
        for (const std::string& word : puzzle.ValidWords) {
            bool pangram = std::find(planned->Pangrams.begin(), planned->Pangrams.end(), word) !=
                           planned->Pangrams.end();
            // The planned puzzle is shared and const, so the capitals that mark a pangram go into
            // a copy. The shift below works for the letters a to z only.
            std::string shown = word;
            if (pangram) {
                std::transform(shown.begin(), shown.end(), shown.begin(),
                               [](char c) { return static_cast<char>(c - 'a' + 'A'); });
            }
            out << " " << shown;
        }
        out << "\n";
        wordCounts.push_back(static_cast<int>(puzzle.ValidWords.size()));
        scores.push_back(planned->MaxScore);
        ++pangramDays[planned->Pangrams.size()];
    }

    out << "\n"
        << days << " days, " << GameCalendar::FormatDate(firstDay) << " to "
        << GameCalendar::FormatDate(firstDay + days - 1) << "\n";
    out << "words: " << words.Source << ", " << words.List.Words().size() << " usable, " << words.Blocked
        << " blocked, " << words.Rare << " too rare for their level or comparatives by rule\n";
    out << "cycle: " << generator.LetterSetCount() << " letter sets, none back within "
        << generator.Rules().NoRepeatDays << " days\n";
    out << "score band: " << generator.Band().Lowest << "-" << generator.Band().Highest << "\n";
    // The spreads need at least one value, so an empty range ends after the general lines.
    if (days <= 0) {
        return;
    }
    out << "words a day: ";
    WriteSpread(out, wordCounts);
    WriteHistogram(out, wordCounts, 5);
    out << "maximum score: ";
    WriteSpread(out, scores);
    WriteHistogram(out, scores, 20);
    out << "pangrams a day:";
    for (const auto& [count, daysWith] : pangramDays) {
        out << " " << count << ": " << daysWith;
    }
    out << "\n";
    WriteMeasures(out, generator, words, firstDay, days);
}

// Goes through the days in ascending order, which the repeat checks depend on. They see only this
// range, so a repeat of a day before firstDay is not counted.
PuzzlePlan::Measures PuzzlePlan::Measure(PuzzleGenerator& generator, const Words& words,
                                         std::int64_t firstDay, int days) {
    Measures m;
    m.Days = days;
    // Looks the word up in the sorted final list. A word that isn't there is treated like one
    // without a frequency.
    auto zipfOf = [&](const std::string& word) {
        const auto& list = words.List.Words();
        auto at = std::lower_bound(list.begin(), list.end(), word);
        return at != list.end() && *at == word
                   ? words.List.Zipfs()[static_cast<std::size_t>(at - list.begin())]
                   : WordList::UnknownZipf;
    };
    std::map<std::uint32_t, std::int64_t> lastSeen;
    std::vector<std::uint32_t> sets;
    for (std::int64_t day = firstDay; day < firstDay + days; ++day) {
        auto planned = generator.ForDay(day);
        const auto& answers = planned->Record.ValidWords;
        int ing = 0;
        int ed = 0;
        for (const std::string& word : answers) {
            float zipf = zipfOf(word);
            m.Answers += 1;
            // Words without a frequency count as answers but not as measured, so the rarity shares
            // are taken over Measured. A word at 1.8 counts both below 2.0 and below 2.5.
            if (zipf != WordList::UnknownZipf) {
                m.Measured += 1;
                m.Below20 += zipf < 2.0f;
                m.Below25 += zipf < 2.5f;
                // Every measured word gets an entry, rare or not; the report picks the lowest ones
                // later. The second value counts how often the word was an answer.
                auto& rare = m.Rarest[word];
                rare.first = zipf;
                rare.second += 1;
            }
            ing += word.ends_with("ing");
            ed += word.ends_with("ed");
        }
        m.Ing += ing;
        m.Ed += ed;
        // Multiplying avoids a rounded third, and exactly a third is not heavy: of 30 answers, 10
        // in "ing" pass and 11 count.
        m.IngHeavyDays += ing * 3 > static_cast<int>(answers.size());
        m.EdHeavyDays += ed * 3 > static_cast<int>(answers.size());
        bool familiarPangram = false;
        for (const std::string& pangram : planned->Pangrams) {
            float zipf = zipfOf(pangram);
            // A pangram without a frequency counts as familiar, as in the generator's rule. A day
            // with no pangram at all therefore adds to both ObscurePangramDays and NoPangramDays.
            familiarPangram = familiarPangram || zipf == WordList::UnknownZipf || zipf >= 2.0f;
        }
        m.ObscurePangramDays += !familiarPangram;
        m.NoPangramDays += planned->Pangrams.empty();
        m.FewestAnswers = std::min(m.FewestAnswers, static_cast<int>(answers.size()));
        m.MostAnswers = std::max(m.MostAnswers, static_cast<int>(answers.size()));
        std::uint32_t letters = generator.LetterSetForDay(day);
        // Compares the day with up to seven days before it, fewer at the start of the range. Each
        // close pair counts once, so one day can add several; identical sets, with seven shared
        // letters, count too.
        for (std::size_t back = 1; back <= 7 && back <= sets.size(); ++back) {
            m.NearRepeats += std::popcount(letters & sets[sets.size() - back]) >= 6;
        }
        sets.push_back(letters);
        // Read before the entry is overwritten, so the gap runs to the latest earlier use: a set
        // on days 100, 1300 and 2600 gives 1200 and 1300, and 1200 is kept.
        auto seen = lastSeen.find(letters);
        if (seen != lastSeen.end()) {
            m.ShortestRepeat = std::min(m.ShortestRepeat, day - seen->second);
        }
        lastSeen[letters] = day;
    }
    return m;
}

void PuzzlePlan::WriteMeasures(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                               std::int64_t firstDay, int days) {
    Measures m = Measure(generator, words, firstDay, days);
    // A whole of zero gives 0.0 % instead of a division by zero.
    auto percent = [](long long part, long long whole) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %%",
                      whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
        return std::string(text);
    };
    out << "answers: " << m.Answers << ", " << m.FewestAnswers << " to " << m.MostAnswers << " a day\n";
    if (m.Measured > 0) {
        out << "rare answers: Zipf < 2.0 " << percent(m.Below20, m.Measured) << ", < 2.5 "
            << percent(m.Below25, m.Measured) << " (of " << m.Measured << " with a frequency)\n";
        // Rarest is keyed by word, so the pairs are turned round to sort by Zipf value, with ties
        // in alphabetical order. At most twelve are printed.
        std::vector<std::pair<float, std::string>> rarest;
        for (const auto& [word, zipfAndDays] : m.Rarest) {
            rarest.emplace_back(zipfAndDays.first, word);
        }
        std::sort(rarest.begin(), rarest.end());
        out << "rarest answers:";
        for (std::size_t i = 0; i < rarest.size() && i < 12; ++i) {
            char zipf[16];
            std::snprintf(zipf, sizeof zipf, "%.2f", static_cast<double>(rarest[i].first));
            out << " " << rarest[i].second << " " << zipf << " (" << m.Rarest[rarest[i].second].second << ")";
        }
        out << "\n";
    }
    out << "days whose every pangram has Zipf < 2.0: " << m.ObscurePangramDays
        << "; days without a pangram: " << m.NoPangramDays << "\n";
    out << "-ing answers " << percent(m.Ing, m.Answers) << ", days over a third -ing: " << m.IngHeavyDays
        << "; -ed answers " << percent(m.Ed, m.Answers) << ", days over a third -ed: " << m.EdHeavyDays
        << "\n";
    out << "near repeats (two days within 7 sharing six letters): " << m.NearRepeats << "\n";
    out << "letter sets repeated: ";
    // The largest 64-bit value stands for no repeat found.
    if (m.ShortestRepeat == std::numeric_limits<std::int64_t>::max()) {
        out << "none in these days";
    } else {
        out << "shortest gap " << m.ShortestRepeat << " days";
    }
    out << " (none within " << generator.Rules().NoRepeatDays << " days by rule)\n";
}

} // namespace Server
