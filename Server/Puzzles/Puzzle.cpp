/*
 * Writes a puzzle as JSON, using ordered_json because it keeps keys in the order they are
 * assigned.
 */
#include "Server/Puzzles/Puzzle.h"

#include <nlohmann/json.hpp>

namespace Server {

std::string Puzzle::ToJson() const {
    nlohmann::ordered_json json;
    json["Id"] = Id;
    json["CenterLetter"] = CenterLetter;
    json["OuterLetters"] = OuterLetters;
    json["ValidWords"] = ValidWords;
    return json.dump();
}

} // namespace Server
