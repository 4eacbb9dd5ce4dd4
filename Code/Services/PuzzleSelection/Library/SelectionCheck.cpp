/*
 * Tests a selection field by field and returns the first problem found, so a wrong day is reported
 * before a bad puzzle id.
 */
#include "Code/Services/PuzzleSelection/Library/SelectionCheck.h"

#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"

namespace Code::Services::PuzzleSelection::Library {

std::string SelectionCheck::Problem(const Selection& selection, const std::string& day) {
    if (!selection.Date)
        return "no date";
    if (*selection.Date != day)
        return "the selection of another day";
    // The null test comes first, so an absent id is never dereferenced.
    if (!selection.PuzzleId || !PuzzleStorage::Library::PuzzleId::IsWellFormed(*selection.PuzzleId))
        return "no puzzle id of the puzzle-id form";
    return "";
}

} // namespace Code::Services::PuzzleSelection::Library
