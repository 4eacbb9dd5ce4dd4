/*
 * Compares, fills and reads computed styles by expanding the property list macro inside each
 * function, so a property added to the list is handled without further code here. For one element,
 * InheritFrom has to run before ApplyDeclaration, because it overwrites the inherited properties
 * that declarations may have set.
 */
#include "Engine/UI/Style/ComputedStyle.h"

#include <limits>

namespace Engine::UI {

float Length::Resolve(float base) const {
    switch (Kind) {
    case Unit::Px:
        return Value;
    case Unit::Percent:
        return base * Value / 100.0f;
    default:
        // Units without a length in pixels give NaN, which callers have to test with std::isnan,
        // as comparing it with == is false. A percentage scales the base: 25 percent of 200 is 50.
        return std::numeric_limits<float>::quiet_NaN();
    }
}

bool ComputedStyle::LayoutEquals(const ComputedStyle& o) const {
// The order of StyleProperty decides what counts as layout: a property placed at or after
// BackgroundColor is ignored here, and so are the custom properties.
#define TESSARY_UI_CMP(id, css, type, syntax, inherited, initial)                                            \
    if (StyleProperty::id < StyleProperty::BackgroundColor && !(id == o.id))                                 \
        return false;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_CMP)
#undef TESSARY_UI_CMP
    return true;
}

bool ComputedStyle::InheritedEquals(const ComputedStyle& o) const {
#define TESSARY_UI_CMP(id, css, type, syntax, inherited, initial)                                            \
    if (inherited && !(id == o.id))                                                                          \
        return false;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_CMP)
#undef TESSARY_UI_CMP
    return Custom == o.Custom;
}

namespace {

// The field's type picks which member of the value is read; a type other than Length, float or
// Color is taken from Enum. The value must therefore have been made for this same property.
template <class T> void Assign(T& field, const StyleValue& v) {
    if constexpr (std::is_same_v<T, Length>)
        field = v.LengthValue;
    else if constexpr (std::is_same_v<T, float>)
        field = v.Number;
    else if constexpr (std::is_same_v<T, Color>)
        field = v.ColorValue;
    else
        field = static_cast<T>(v.Enum);
}

const ComputedStyle& InitialStyle() {
    // Built once from the field defaults of the list and then shared.
    static const ComputedStyle initial;
    return initial;
}

} // namespace

void ApplyDeclaration(ComputedStyle& style, const StyleDeclaration& d, const ComputedStyle* parent) {
    switch (d.Property) {
// An inherit without a parent falls through to the initial value, as does any keyword other than
// Value and Inherit.
#define TESSARY_UI_APPLY(id, css, type, syntax, inherited, initial)                                          \
    case StyleProperty::id:                                                                                  \
        if (d.Value.Keyword == StyleValue::Kind::Value)                                                      \
            Assign(style.id, d.Value);                                                                       \
        else if (d.Value.Keyword == StyleValue::Kind::Inherit && parent)                                     \
            style.id = parent->id;                                                                           \
        else                                                                                                 \
            style.id = InitialStyle().id;                                                                    \
        break;
        TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_APPLY)
#undef TESSARY_UI_APPLY
    default:
        break;
    }
}

void InheritFrom(ComputedStyle& style, const ComputedStyle& parent) {
#define TESSARY_UI_INHERIT(id, css, type, syntax, inherited, initial)                                        \
    if constexpr (inherited)                                                                                 \
        style.id = parent.id;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_INHERIT)
#undef TESSARY_UI_INHERIT
    style.Custom = parent.Custom;
}

StyleValue GetProperty(const ComputedStyle& style, StyleProperty p) {
    switch (p) {
#define TESSARY_UI_GET(id, css, type, syntax, inherited, initial)                                            \
    case StyleProperty::id:                                                                                  \
        return StyleValue::Of(style.id);
        TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_GET)
#undef TESSARY_UI_GET
    default:
        // A property outside the list yields a default StyleValue.
        return {};
    }
}

} // namespace Engine::UI
