#pragma once
// Small string helpers of the game. Case mapping is ASCII: puzzle letters are a–z.
#include <string>
#include <string_view>

namespace Code::Util {

class StringUtils {
public:
    // The alphabet of CreateRandomString: 78 characters, '?' twice.
    static constexpr std::string_view Characters =
        "ABCDEFGHIJKLMNOPQRSTUVWYZabcdefghijklmnopqrstuvwxyz0123456789!?$<>?:|{},./;'[]";

    static std::string ToLower(std::string text);
    static std::string ToUpper(std::string text);
    // length characters of Characters, each index drawn uniformly from the system's secure source;
    // empty for a length of 0 or less.
    static std::string CreateRandomString(int length);
};

} // namespace Code::Util
