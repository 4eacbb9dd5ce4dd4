#pragma once

#include "Engine/UI/Style/ComputedStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine::UI {

// One id per longhand property of ComputedStyle, in the same order.
enum class StyleProperty : std::uint8_t {
#define TESSARY_UI_ENUM(id, css, type, syntax, inherited, initial) id,
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_ENUM)
#undef TESSARY_UI_ENUM
        Count
};

std::string_view PropertyName(StyleProperty property);
std::optional<StyleProperty> PropertyFromName(std::string_view cssName);
bool IsInherited(StyleProperty property);
// True for properties that change sizes or positions; the others only change painting.
inline bool AffectsLayout(StyleProperty property) {
    return property < StyleProperty::BackgroundColor;
}

// A specified value: a typed value, or the keyword inherit / initial.
struct StyleValue {
    enum class Kind : std::uint8_t { Value, Inherit, Initial };

    Kind Keyword = Kind::Value;
    Length LengthValue;
    float Number = 0;
    Color ColorValue;
    std::uint8_t Enum = 0;

    template <class T> static StyleValue Of(T value) {
        StyleValue v;
        if constexpr (std::is_same_v<T, Length>)
            v.LengthValue = value;
        else if constexpr (std::is_same_v<T, float>)
            v.Number = value;
        else if constexpr (std::is_same_v<T, Color>)
            v.ColorValue = value;
        else
            v.Enum = static_cast<std::uint8_t>(value);
        return v;
    }
    static StyleValue Inherit() {
        StyleValue v;
        v.Keyword = Kind::Inherit;
        return v;
    }
    static StyleValue Initial() {
        StyleValue v;
        v.Keyword = Kind::Initial;
        return v;
    }

    bool operator==(const StyleValue&) const = default;
};

struct StyleDeclaration {
    StyleProperty Property = StyleProperty::Display;
    StyleValue Value;

    bool operator==(const StyleDeclaration&) const = default;
};

// Why a declaration was rejected, and where in its value text (byte offset) the fault lies.
struct DeclarationError {
    std::string Message;
    std::size_t Offset = 0;
};

// Parses `name: value` (without the semicolon) into longhand declarations, expanding the shorthands
// margin, padding, border, border-width, border-color, border-radius and flex.
std::optional<DeclarationError> ParseDeclaration(std::string_view name, std::string_view value,
                                                 std::vector<StyleDeclaration>& out);

// Writes one declaration into a computed style; `parent` serves inherit (null at the root).
void ApplyDeclaration(ComputedStyle& style, const StyleDeclaration& declaration, const ComputedStyle* parent);
// Copies every inherited property from parent to style.
void InheritFrom(ComputedStyle& style, const ComputedStyle& parent);
// Reads one property of a computed style as a value.
StyleValue GetProperty(const ComputedStyle& style, StyleProperty property);

} // namespace Engine::UI
