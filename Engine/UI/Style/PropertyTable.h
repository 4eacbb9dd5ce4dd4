/*
 * Builds a constant table of style properties from the shared list and ties each keyword enum to
 * its spellings. Info goes from a property to its row, FindKeyword from a word to the enum's
 * number, and KeywordList gives an enum's whole set as text. Lookups rest on array position, so
 * the order of the rows and of the words is part of the data.
 */
#pragma once

// The tables behind StyleProperty: each property's value syntax, and the keywords of each keyword type.
// Shared by the property lookups and the value parser; not part of the public interface.

#include "Engine/UI/Style/StyleValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::UI::Detail {

enum class Syntax {
    Keyword,
    LengthAuto,
    LengthNone,
    LengthPercent,
    Pixels,
    Number,
    ColorValue,
    Angle,
    FontWeight
};

struct PropertyInfo {
    std::string_view Name;
    Syntax ValueSyntax;
    bool Inherited;
};

// A property added to the list gets its row here without further work, provided its syntax
// argument is spelled like an enumerator of Syntax.
inline constexpr std::array<PropertyInfo, static_cast<std::size_t>(StyleProperty::Count)> Properties = {{
#define TESSARY_UI_INFO(id, css, type, syntax, inherited, initial) {css, Syntax::syntax, inherited},
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_INFO)
#undef TESSARY_UI_INFO
}};

// There is no range check: StyleProperty::Count is one past the last row and must not be passed.
inline const PropertyInfo& Info(StyleProperty p) {
    return Properties[static_cast<std::size_t>(p)];
}

// Keyword spellings, indexed by enum value.
template <class E> struct Keywords;
// The primary template has no definition, so using an enum that has no word list below fails to
// compile.
#define TESSARY_UI_KEYWORDS(E, ...)                                                                          \
    template <> struct Keywords<E> {                                                                         \
        static constexpr std::string_view Names[] = {__VA_ARGS__};                                           \
    };
TESSARY_UI_KEYWORDS(DisplayMode, "flex", "none")
TESSARY_UI_KEYWORDS(PositionMode, "relative", "absolute")
TESSARY_UI_KEYWORDS(Direction, "row", "row-reverse", "column", "column-reverse")
TESSARY_UI_KEYWORDS(WrapMode, "nowrap", "wrap")
TESSARY_UI_KEYWORDS(Justify, "flex-start", "center", "flex-end", "space-between", "space-around",
                    "space-evenly")
TESSARY_UI_KEYWORDS(Align, "auto", "flex-start", "center", "flex-end", "stretch", "space-between")
TESSARY_UI_KEYWORDS(OverflowMode, "visible", "hidden")
TESSARY_UI_KEYWORDS(VisibilityMode, "visible", "hidden")
TESSARY_UI_KEYWORDS(WhiteSpaceMode, "normal", "nowrap")
TESSARY_UI_KEYWORDS(TextAlignment, "left", "center", "right")
TESSARY_UI_KEYWORDS(VerticalAlignment, "top", "middle", "bottom")
TESSARY_UI_KEYWORDS(Weight, "normal", "bold")
TESSARY_UI_KEYWORDS(ShapeKind, "box", "hexagon-pointy", "hexagon-flat")
#undef TESSARY_UI_KEYWORDS

template <class E> std::optional<std::uint8_t> FindKeyword(std::string_view word) {
    // The match is exact and case-sensitive, and the position found is the result: for Direction,
    // "column" gives 2.
    std::uint8_t i = 0;
    for (std::string_view name : Keywords<E>::Names) {
        if (name == word)
            return i;
        ++i;
    }
    return std::nullopt;
}

template <class E> std::string KeywordList() {
    std::string list;
    for (std::string_view name : Keywords<E>::Names) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

} // namespace Engine::UI::Detail
