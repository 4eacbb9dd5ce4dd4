#pragma once
// Small string helpers of the game. Case mapping is ASCII: puzzle letters are a–z.
#include <string>

namespace Code::Util {

class StringUtils {
public:
    static std::string ToLower(std::string text);
    static std::string ToUpper(std::string text);
};

} // namespace Code::Util
