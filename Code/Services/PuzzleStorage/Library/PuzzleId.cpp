#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"

#include <algorithm>

namespace Code::Services::PuzzleStorage::Library {

bool PuzzleId::IsPlainName(const std::string& id) {
    return !id.empty() && id != "." && id != ".." &&
           id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool PuzzleId::IsWellFormed(const std::string& id) {
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    };
    return IsPlainName(id) && id.size() <= MaxLength && std::all_of(id.begin(), id.end(), allowed);
}

} // namespace Code::Services::PuzzleStorage::Library
