#pragma once

// The value half of the stylesheet language: a value text split into tokens, and each token parsed as a
// value of one property. Used by ParseDeclaration; not part of the public interface.

#include "Engine/UI/Style/StyleProperty.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Engine::UI::Detail {

// One component of a value: an identifier, a number with its unit, a #hash, a function or a comma.
struct Token {
    enum class Type { Ident, Number, Hash, Function, Comma } Kind;
    std::string_view Text;  // ident, unit, hash digits, function name
    float Number = 0;       // numbers
    std::string_view Args;  // function arguments, without parentheses
    std::size_t Offset = 0; // offset in the value text
};

std::optional<DeclarationError> Tokenize(std::string_view text, std::vector<Token>& tokens);
// Parses one token as a value of property p.
std::optional<DeclarationError> ParseSingle(StyleProperty p, const Token& t, StyleValue& out);

} // namespace Engine::UI::Detail
