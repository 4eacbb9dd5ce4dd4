#pragma once
// The backend's choice of puzzle for one game day, as it sends it and the cache keeps it.
#include "Code/Util/JsonFields.h"

#include <optional>
#include <string>

namespace Code::Services::PuzzleSelection::Library {

struct Selection {
    std::optional<std::string> Date; // the game day, yyyy-MM-dd
    std::optional<std::string> PuzzleId;

    TESSARY_JSON_FIELDS(Selection, Date, PuzzleId)
};

} // namespace Code::Services::PuzzleSelection::Library
