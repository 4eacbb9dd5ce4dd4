#pragma once
// Uri: pieces of addresses built from outside data.
#include <string>

namespace Engine::Net {

class Uri {
public:
    // Percent-encodes every byte outside the unreserved characters (A-Z a-z 0-9 - . _ ~), so the text
    // stays one path segment or one query value.
    static std::string EscapeDataString(const std::string& text);
};

} // namespace Engine::Net
