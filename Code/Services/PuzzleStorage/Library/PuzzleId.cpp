/*
 * Decides whether an id can serve as a name, with the stricter form built on the plain one.
 */
#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"

#include <algorithm>

namespace Code::Services::PuzzleStorage::Library {

bool PuzzleId::IsPlainName(const std::string& id) {
    // The explicit length 3 keeps the NUL in the search set; without it the string would end
    // before it.
    return !id.empty() && id != "." && id != ".." &&
           id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool PuzzleId::IsWellFormed(const std::string& id) {
    auto allowed = [](char c) { return c >= 0x20 && c < 0x7F; };
    return IsPlainName(id) && id.size() <= MaxLength && std::all_of(id.begin(), id.end(), allowed);
}

} // namespace Code::Services::PuzzleStorage::Library
