#pragma once
// SelectionCheck: whether a selection, from the backend or from the cache, names a puzzle for a given
// game day, before it is cached or used: its Date is that day and its PuzzleId of the puzzle-id form.
#include "Code/Services/PuzzleSelection/Library/Selection.h"

#include <string>

namespace Code::Services::PuzzleSelection::Library {

class SelectionCheck {
public:
    // What is wrong with selection as the one of day, in a few words ("" when nothing is).
    static std::string Problem(const Selection& selection, const std::string& day);
};

} // namespace Code::Services::PuzzleSelection::Library
