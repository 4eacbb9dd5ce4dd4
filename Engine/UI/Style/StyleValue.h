#pragma once
// A style property's id and a value specified for it, as stylesheets, inline styles and the cascade
// hand them on.
#include "Engine/UI/Style/PropertyList.h"

#include <cstdint>
#include <type_traits>

namespace Engine::UI {

// One id per longhand property of ComputedStyle, in the same order.
enum class StyleProperty : std::uint8_t {
#define TESSARY_UI_ENUM(id, css, type, syntax, inherited, initial) id,
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_ENUM)
#undef TESSARY_UI_ENUM
        Count
};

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

} // namespace Engine::UI
