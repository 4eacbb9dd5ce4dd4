#pragma once
// One day's puzzle, as the backend sends it and the cache keeps it. All letters lower case; each
// letter a one-character string. Absent fields (JSON null) are empty optionals.
#include "Code/Util/JsonFields.h"

#include <optional>
#include <string>
#include <vector>

namespace Code::Services::PuzzleStorage::Library {

struct Puzzle {
    std::optional<std::string> Id;
    std::optional<std::string> CenterLetter;
    std::optional<std::vector<std::string>> OuterLetters; // six letters
    std::optional<std::vector<std::string>> ValidWords;

    TESSARY_JSON_FIELDS(Puzzle, Id, CenterLetter, OuterLetters, ValidWords)
};

} // namespace Code::Services::PuzzleStorage::Library
