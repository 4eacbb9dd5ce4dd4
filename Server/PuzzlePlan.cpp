/*
 * Turns the backend's options into a filtered word list and generator rules, and prints a readable
 * plan for a run of days. LoadWords and Rules supply what a PuzzleGenerator is built from; Write
 * then asks that generator for each day, printing one line per day while collecting counts and
 * scores. The summary and its histograms come from those collected samples, so they follow the day
 * lines.
 */
#include "Server/PuzzlePlan.h"

#include "Server/Blocklist.h"
#include "Server/GameCalendar.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

namespace Server {

namespace {

// min, quartiles and max of a non-empty sample.
void WriteSpread(std::ostream& out, std::vector<int> values) {
    std::sort(values.begin(), values.end());
    // Takes the value at a rounded-down rank, without interpolating. With 30 values the ranks are
    // 0, 7, 14, 21 and 29. An empty sample would make size() - 1 wrap round, so callers must rule
    // it out.
    auto at = [&values](std::size_t quarter) { return values[(values.size() - 1) * quarter / 4]; };
    out << "min " << at(0) << ", quartiles " << at(1) << " / " << at(2) << " / " << at(3) << ", max " << at(4)
        << "\n";
}

// Counts per bucket of `width` (keyed by the bucket's lowest value), as bars of up to 40 marks.
void WriteHistogram(std::ostream& out, const std::vector<int>& values, int width) {
    std::map<int, int> buckets;
    for (int value : values) {
        // Integer division drops the remainder: 23 with width 5 lands in bucket 20, shown as
        // 20-24. Buckets nobody falls into are not created and get no line.
        ++buckets[value / width * width];
    }
    int most = 0;
    for (const auto& [low, count] : buckets) {
        most = std::max(most, count);
    }
    for (const auto& [low, count] : buckets) {
        std::string range = std::to_string(low) + "-" + std::to_string(low + width - 1);
        // Pads the range to nine columns and the count to five, so the bars start in one column
        // for ranges under nine characters and counts up to 9999.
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

PuzzlePlan::Words PuzzlePlan::LoadWords(const LocalBackendOptions& options) {
    Words words;
    WordList source;
    // A words file replaces the SCOWL folder entirely; WordLevel is not used then.
    if (options.WordsFile.empty()) {
        source = WordList::LoadScowl(options.ScowlFolder, options.WordLevel);
        words.Source =
            "scowl level " + std::to_string(options.WordLevel) + " (" + options.ScowlFolder.string() + ")";
    } else {
        source = WordList::Load(options.WordsFile);
        words.Source = options.WordsFile.string();
    }
    Blocklist blocked = Blocklist::BuiltIn();
    // Blocklists from files add to the built-in one and do not replace it.
    for (const auto& file : options.BlockedWordsFiles) {
        blocked.Add(Blocklist::Load(file));
    }
    words.List = source.WithoutComparatives(Blocklist::CommonComparatives()).Without(blocked);
    // The difference covers both filters, so words dropped by the comparatives step count as
    // blocked too.
    words.Blocked = source.Words().size() - words.List.Words().size();
    return words;
}

// Band, NoRepeatDays and EpochDay keep their PuzzleRules defaults, so the score band comes from
// the word list's own quartiles.
PuzzleRules PuzzlePlan::Rules(const LocalBackendOptions& options) {
    PuzzleRules rules;
    rules.Seed = options.Seed;
    rules.MinValidWords = options.MinValidWords;
    rules.MaxValidWords = options.MaxValidWords;
    return rules;
}

void PuzzlePlan::Write(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                       std::int64_t firstDay, int days) {
    std::vector<int> wordCounts;
    std::vector<int> scores;
    std::map<std::size_t, int> pangramDays;
    // The end is exclusive: firstDay 19723 with 30 days runs to 19752. Zero or negative `days`
    // prints no day lines.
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
            std::string shown = word;
            if (pangram) {
                // Pangrams are shown in capitals. The shift works on a copy, since the planned
                // puzzle is shared and const, and it expects letters a to z.
                std::transform(shown.begin(), shown.end(), shown.begin(),
                               [](char c) { return static_cast<char>(c - 'a' + 'A'); });
            }
            out << " " << shown;
        }
        out << "\n";
        wordCounts.push_back(static_cast<int>(puzzle.ValidWords.size()));
        scores.push_back(planned->MaxScore);
        // Keyed by the number of pangrams, so the closing line lists how many days had one, two
        // and so on, in ascending order.
        ++pangramDays[planned->Pangrams.size()];
    }

    out << "\n"
        << days << " days, " << GameCalendar::FormatDate(firstDay) << " to "
        << GameCalendar::FormatDate(firstDay + days - 1) << "\n";
    out << "words: " << words.Source << ", " << words.List.Words().size() << " usable, " << words.Blocked
        << " blocked\n";
    out << "cycle: " << generator.LetterSetCount() << " letter sets, so no set comes back within "
        << generator.LetterSetCount() << " days\n";
    out << "score band: " << generator.Band().Lowest << "-" << generator.Band().Highest << "\n";
    // Without days the samples are empty, which WriteSpread cannot take; the word list, cycle and
    // band lines above are still printed.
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
}

} // namespace Server
