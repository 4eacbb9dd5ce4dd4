/*
 * Moves a damaged file aside and logs the outcome as one error line; a failed move is logged too
 * and turned into an empty path instead of an exception.
 */
#include "Engine/Core/DamagedFile.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Files.h"

#include <exception>

namespace Engine {

std::string DamagedFile::SetAside(const std::string& path, const std::string& whatIsWrong) {
    try {
        std::string aside = Files::MoveAside(path);
        Debug::LogError("damaged file: " + path + ": " + whatIsWrong + "; its bytes are kept in " + aside);
        return aside;
    } catch (const std::exception& e) {
        Debug::LogError("damaged file: " + path + ": " + whatIsWrong + "; " + e.what());
        return "";
    }
}

} // namespace Engine
