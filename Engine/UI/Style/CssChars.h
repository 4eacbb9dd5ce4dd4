#pragma once

#include <cctype>
#include <string_view>

// Character classes of the stylesheet language, shared by the sheet parser, the value tokenizer and
// var() substitution so that all three agree on what a name is.
namespace Engine::UI::Css {

inline bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
inline bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}
inline bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace Engine::UI::Css
