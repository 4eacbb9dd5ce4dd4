/*
 * Maps the case of text byte by byte and builds random strings from a fixed alphabet.
 */
#include "Code/Util/StringUtils.h"

#include "Engine/Core/Random.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace Code::Util {

std::string StringUtils::ToLower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string StringUtils::ToUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string StringUtils::CreateRandomString(int length) {
    std::string out;
    if (length <= 0)
        return out;
    out.reserve(static_cast<size_t>(length));
    const auto n = static_cast<std::uint32_t>(Characters.size());
    // Rejection keeps every index equally likely: only draws below the largest multiple of n count.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    while (out.size() < static_cast<size_t>(length)) {
        std::uint32_t draw = 0;
        Engine::SecureRandom::Fill(&draw, sizeof draw);
        if (draw < limit)
            out.push_back(Characters[draw % n]);
    }
    return out;
}

} // namespace Code::Util
