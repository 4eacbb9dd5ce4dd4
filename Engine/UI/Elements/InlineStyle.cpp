/*
 * Stores one element's inline declarations as a list with at most one entry per property, and
 * tells the owner about each real change. The list is always updated before the owner is called,
 * so the owner sees the new state.
 */
#include "Engine/UI/Elements/InlineStyle.h"

#include "Engine/UI/Base/LoadError.h"
#include "Engine/UI/Style/StyleSheet.h"

#include <algorithm>

namespace Engine::UI {

void InlineStyle::Set(StyleProperty property, const StyleValue& value) {
    auto it = std::find_if(_declarations.begin(), _declarations.end(),
                           [&](const StyleDeclaration& d) { return d.Property == property; });
    if (it != _declarations.end()) {
        // An equal value returns before the owner is told, so nothing is restyled.
        if (it->Value == value)
            return;
        it->Value = value;
    } else {
        _declarations.push_back({property, value});
    }
    _owner.OnInlineChanged(property, &value);
}

void InlineStyle::SetFromCss(std::string_view declarations) {
    // Each declaration goes through Set, so the owner hears of each changed property separately,
    // and properties not named keep their values.
    for (const StyleDeclaration& d : StyleSheet::ParseInline(declarations, "inline style", 0))
        Set(d.Property, d.Value);
}

std::optional<StyleValue> InlineStyle::Get(StyleProperty property) const {
    for (const StyleDeclaration& d : _declarations)
        if (d.Property == property)
            return d.Value;
    return std::nullopt;
}

std::optional<float> InlineStyle::Number(StyleProperty property) const {
    auto v = Get(property);
    // A declaration that holds a keyword instead of a value has no number to give, so it reads as
    // unset.
    if (!v || v->Keyword != StyleValue::Kind::Value)
        return std::nullopt;
    return v->Number;
}

std::optional<DisplayMode> InlineStyle::Display() const {
    auto v = Get(StyleProperty::Display);
    if (!v || v->Keyword != StyleValue::Kind::Value)
        return std::nullopt;
    return static_cast<DisplayMode>(v->Enum);
}

void InlineStyle::Reset(StyleProperty property) {
    auto it = std::find_if(_declarations.begin(), _declarations.end(),
                           [&](const StyleDeclaration& d) { return d.Property == property; });
    if (it == _declarations.end())
        return;
    _declarations.erase(it);
    _owner.OnInlineChanged(property, nullptr);
}

void InlineStyle::ResetAll() {
    // With nothing set, the owner is not disturbed.
    if (_declarations.empty())
        return;
    _declarations.clear();
    _owner.OnInlineCleared();
}

} // namespace Engine::UI
