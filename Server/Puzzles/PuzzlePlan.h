#pragma once

#include "Server/Puzzles/PuzzleGenerator.h"
#include "Server/Puzzles/PuzzleOptions.h"
#include "Server/Puzzles/WordList.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace Server {

// From the puzzle options to its puzzles, and the plan an operator reads before a year ships.
class PuzzlePlan {
public:
    struct Words {
        WordList List;           // what puzzles are made of, blocked words removed
        WordList Unblocked;      // the same before the blocklists (the generator's stable measure)
        std::size_t Blocked = 0; // familiar words of the source that a blocklist kept out
        std::size_t Rare = 0;    // words of the source too rare for their level
        std::string Source;      // "scowl level 35 (/usr/share/dict/scowl)" or the plain list's path
    };

    // How familiar a word must be to be an answer, as a Zipf value (WordFrequencies): the rarer scowl
    // levels ask more. Chosen by measuring the plans (Server/README.md).
    static constexpr float MinZipfCommonLevels = 1.9f; // scowl levels 10 and 20
    static constexpr float MinZipfOtherLevels = 2.4f;  // the rest up to the word level, plain lists
    static bool FamiliarEnough(int level, float zipf, int wordLevel);

    // The scowl lists up to the word level, or the plain WordsFile, less the words too rare to be
    // answers, the rarer spellings of one word and what the server's own blocklist and
    // BlockedWordsFiles block. Throws with a clear message when a list is missing.
    static Words LoadWords(const PuzzleOptions& options);
    static PuzzleRules Rules(const PuzzleOptions& options);
    // The generator of these words and rules (the unblocked list steadies it against list edits).
    static std::unique_ptr<PuzzleGenerator> Generator(const Words& words, const PuzzleOptions& options);

    // One line a day from `firstDay` on (date, id, centre, outer letters, how many words and pangrams,
    // maximum score, the answers with pangrams in capitals), then a summary: the cycle, the score band
    // and how the days' word counts, maximum scores and pangrams are spread.
    static void Write(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                      std::int64_t firstDay, int days);

    // What an editor checks over a run of days.
    struct Measures {
        int Days = 0;
        long long Answers = 0, Measured = 0;   // Measured: answers with a frequency
        long long Below20 = 0, Below25 = 0;    // answers with Zipf under 2.0 and 2.5
        long long Ing = 0, Ed = 0;             // answers ending so
        int IngHeavyDays = 0, EdHeavyDays = 0; // days where more than a third of the answers do
        int ObscurePangramDays = 0;            // days whose every pangram has Zipf under 2.0
        int NoPangramDays = 0;
        int FewestAnswers = std::numeric_limits<int>::max(), MostAnswers = 0;
        int NearRepeats = 0; // pairs of days within 7 that share six letters
        std::int64_t ShortestRepeat =
            std::numeric_limits<std::int64_t>::max();        // days between two uses of a set
        std::map<std::string, std::pair<float, int>> Rarest; // answer -> Zipf, days
    };
    static Measures Measure(PuzzleGenerator& generator, const Words& words, std::int64_t firstDay, int days);

private:
    static void WriteMeasures(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                              std::int64_t firstDay, int days);
};

} // namespace Server
