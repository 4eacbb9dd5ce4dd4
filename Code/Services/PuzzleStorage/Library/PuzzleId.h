#pragma once
// PuzzleId: the check every puzzle id passes before it names a file or a URL path segment. Ids come
// from the backend; only a plain name is used: not empty, not "." or "..", without "/", "\" or NUL.
#include <string>

namespace Code::Services::PuzzleStorage::Library {

class PuzzleId {
public:
    static bool IsPlainName(const std::string& id);
};

} // namespace Code::Services::PuzzleStorage::Library
