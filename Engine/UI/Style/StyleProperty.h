#pragma once

#include "Engine/UI/Style/ComputedStyle.h"
#include "Engine/UI/Style/StyleValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

std::string_view PropertyName(StyleProperty property);
std::optional<StyleProperty> PropertyFromName(std::string_view cssName);
bool IsInherited(StyleProperty property);

// Why a declaration was rejected, and where in its value text (byte offset) the fault lies.
struct DeclarationError {
    std::string Message;
    std::size_t Offset = 0;
};

// Parses `name: value` (without the semicolon) into longhand declarations, expanding the shorthands
// margin, padding, border, border-width, border-color, border-radius and flex.
std::optional<DeclarationError> ParseDeclaration(std::string_view name, std::string_view value,
                                                 std::vector<StyleDeclaration>& out);

} // namespace Engine::UI
