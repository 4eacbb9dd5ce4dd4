#pragma once

#include "Engine/UI/Style/CustomProperties.h"
#include "Engine/UI/Style/PropertyList.h"
#include "Engine/UI/Style/StyleValue.h"

namespace Engine::UI {

// The resolved value of every property of one element, after the cascade and inheritance.
struct ComputedStyle {
#define TESSARY_UI_FIELD(id, css, type, syntax, inherited, initial) type id = initial;
    TESSARY_UI_STYLE_PROPERTIES(TESSARY_UI_FIELD)
#undef TESSARY_UI_FIELD
    // Inherited; only var() reads them.
    CustomProperties Custom;

    bool operator==(const ComputedStyle&) const = default;
    bool LayoutEquals(const ComputedStyle& other) const;
    bool InheritedEquals(const ComputedStyle& other) const;
};

// Writes one declaration into a computed style; `parent` serves inherit (null at the root).
void ApplyDeclaration(ComputedStyle& style, const StyleDeclaration& declaration, const ComputedStyle* parent);
// Copies every inherited property from parent to style.
void InheritFrom(ComputedStyle& style, const ComputedStyle& parent);
// Reads one property of a computed style as a value.
StyleValue GetProperty(const ComputedStyle& style, StyleProperty property);

} // namespace Engine::UI
