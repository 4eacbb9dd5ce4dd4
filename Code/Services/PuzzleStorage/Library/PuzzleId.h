#pragma once
// PuzzleId: the checks a puzzle id passes before it names a file or a URL path segment. Ids come
// from the backend. A plain name is not empty, not "." or "..", and has no "/", "\" or NUL; an id of
// the puzzle-id form is, besides, at most MaxLength printable ASCII characters: what a selection or a
// puzzle must carry before it is cached (the URL percent-encodes what is not unreserved).
#include <cstddef>
#include <string>

namespace Code::Services::PuzzleStorage::Library {

class PuzzleId {
public:
    static constexpr std::size_t MaxLength = 64;

    static bool IsPlainName(const std::string& id);
    static bool IsWellFormed(const std::string& id);
};

} // namespace Code::Services::PuzzleStorage::Library
