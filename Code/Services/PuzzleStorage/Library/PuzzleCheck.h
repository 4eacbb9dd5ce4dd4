#pragma once
// PuzzleCheck: whether a puzzle, from the backend or from the cache, can be played, before it is
// cached or used: an id of the puzzle-id form; seven distinct letters a-z, the centre not among the
// six outer ones; a non-empty list of at most MaxValidWords words, each of MinWordLength to
// MaxWordLength letters, drawn from the day's letters and holding the centre.
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"

#include <cstddef>
#include <string>

namespace Code::Services::PuzzleStorage::Library {

class PuzzleCheck {
public:
    static constexpr std::size_t OuterLetterCount = 6;
    static constexpr std::size_t MinWordLength = 4;
    static constexpr std::size_t MaxWordLength = 32;
    static constexpr std::size_t MaxValidWords = 2000;

    // What is wrong with puzzle, in a few words ("" when nothing is).
    static std::string Problem(const Puzzle& puzzle);
};

} // namespace Code::Services::PuzzleStorage::Library
