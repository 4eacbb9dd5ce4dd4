#include "Code/Util/StringUtils.h"

#include <algorithm>
#include <cctype>

namespace Code::Util {

std::string StringUtils::ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string StringUtils::ToUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace Code::Util
