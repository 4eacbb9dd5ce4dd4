/*
 * Turns text into a form that can sit inside an address, working byte by byte without regard to
 * characters.
 */
#include "Engine/Net/Uri.h"

namespace Engine::Net {

std::string Uri::EscapeDataString(const std::string& text) {
    static const char* Hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned first, so a byte above 127 doesn't index Hex with a negative number.
        const auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a space, 0x20, becomes %20.
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
    return out;
}

} // namespace Engine::Net
