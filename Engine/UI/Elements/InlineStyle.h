#pragma once

#include "Engine/UI/Style/StyleProperty.h"

#include <optional>
#include <vector>

namespace Engine::UI {

class VisualElement;

// Told of every change to an element's inline style, so that the element restyles: one property set
// (its new value) or removed (null), or all of them cleared.
class InlineStyleOwner {
public:
    virtual void OnInlineChanged(StyleProperty property, const StyleValue* value) = 0;
    virtual void OnInlineCleared() = 0;

protected:
    ~InlineStyleOwner() = default;
};

// The style set on one element by code or by its template's style attribute. Inline values win over
// every stylesheet rule. Each setter takes effect at the next UIDocument::Update; setting the value a
// property already has costs nothing.
class InlineStyle {
public:
    InlineStyle(const InlineStyle&) = delete;
    InlineStyle& operator=(const InlineStyle&) = delete;

    // The properties screens set most.
    void SetOpacity(float opacity) { Set(StyleProperty::Opacity, StyleValue::Of(opacity)); }
    void SetDisplay(DisplayMode display) { Set(StyleProperty::Display, StyleValue::Of(display)); }
    void SetRotate(float degrees) { Set(StyleProperty::Rotate, StyleValue::Of(degrees)); }
    void SetScale(float scale) { Set(StyleProperty::Scale, StyleValue::Of(scale)); }
    void SetVisibility(VisibilityMode visibility) {
        Set(StyleProperty::Visibility, StyleValue::Of(visibility));
    }
    void SetWidth(Length width) { Set(StyleProperty::Width, StyleValue::Of(width)); }
    void SetHeight(Length height) { Set(StyleProperty::Height, StyleValue::Of(height)); }
    void SetLeft(Length left) { Set(StyleProperty::Left, StyleValue::Of(left)); }
    void SetTop(Length top) { Set(StyleProperty::Top, StyleValue::Of(top)); }
    void SetBackgroundColor(Color color) { Set(StyleProperty::BackgroundColor, StyleValue::Of(color)); }
    void SetColor(Color color) { Set(StyleProperty::TextColor, StyleValue::Of(color)); }

    std::optional<float> Opacity() const { return Number(StyleProperty::Opacity); }
    std::optional<DisplayMode> Display() const;
    std::optional<float> Rotate() const { return Number(StyleProperty::Rotate); }

    // Any property; CSS text such as "opacity: 0.5; width: 20%" (throws LoadError, file "inline style").
    void Set(StyleProperty property, const StyleValue& value);
    void SetFromCss(std::string_view declarations);
    std::optional<StyleValue> Get(StyleProperty property) const;
    // Removes the inline value, so the stylesheets decide again.
    void Reset(StyleProperty property);
    void ResetAll();

    const std::vector<StyleDeclaration>& Declarations() const { return _declarations; }

private:
    friend class VisualElement;
    explicit InlineStyle(InlineStyleOwner& owner) : _owner(owner) {}
    std::optional<float> Number(StyleProperty property) const;

    InlineStyleOwner& _owner;
    std::vector<StyleDeclaration> _declarations;
};

} // namespace Engine::UI
