#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"

namespace Code::Services::PuzzleStorage::Library {

bool PuzzleId::IsPlainName(const std::string& id) {
    return !id.empty() && id != "." && id != ".." &&
           id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace Code::Services::PuzzleStorage::Library
