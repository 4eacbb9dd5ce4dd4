#pragma once

#include "Server/LocalBackend.h"
#include "Server/PuzzleGenerator.h"
#include "Server/WordList.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Server {

// From a backend's options to its puzzles, and the plan an operator reads before a year ships.
class PuzzlePlan {
public:
    struct Words {
        WordList List;           // what puzzles are made of, blocked words removed
        std::size_t Blocked = 0; // words of the source that a blocklist kept out
        std::string Source;      // "scowl level 35 (/usr/share/dict/scowl)" or the plain list's path
    };

    // The scowl lists up to the word level, or the plain WordsFile, less what the server's own
    // blocklist and BlockedWordsFiles block. Throws with a clear message when a list is missing.
    static Words LoadWords(const LocalBackendOptions& options);
    static PuzzleRules Rules(const LocalBackendOptions& options);

    // One line a day from `firstDay` on (date, id, centre, outer letters, how many words and pangrams,
    // maximum score, the answers with pangrams in capitals), then a summary: the cycle, the score band
    // and how the days' word counts, maximum scores and pangrams are spread.
    static void Write(std::ostream& out, PuzzleGenerator& generator, const Words& words,
                      std::int64_t firstDay, int days);
};

} // namespace Server
