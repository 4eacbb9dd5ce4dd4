#pragma once
// DamagedFile: what every reader of a data file does with one whose bytes or shape are wrong. The file
// is moved aside in its folder ("NAME.damaged-<UTC time>"), never deleted, and one error line names
// its path, what was wrong and where its bytes now are; the caller then goes on from its next source
// (fetch again, start empty, ask again).
#include <string>

namespace Engine {

class DamagedFile {
public:
    // Returns the path the bytes were moved to, or "" when even the move failed (also logged): the
    // caller goes on all the same, and a later write of the file may then replace the damaged bytes.
    static std::string SetAside(const std::string& path, const std::string& whatIsWrong);
};

} // namespace Engine
