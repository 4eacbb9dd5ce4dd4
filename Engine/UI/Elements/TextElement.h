#pragma once

#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/Paint/TextLayout.h"

#include <string>

namespace Engine::UI {

// An element that shows text, measured and broken into lines with its font (font-size, font-weight)
// and white-space; aligned in its content box by text-align and vertical-align; painted in color.
// With displayed children it lays them out instead and paints the text over its content box.
class TextElement : public VisualElement {
public:
    TextElement() = default;
    explicit TextElement(std::string text) : _text(std::move(text)) {}

    std::string_view TypeName() const override { return "TextElement"; }
    const std::string& Text() const { return _text; }
    void SetText(std::string text);

    // The lines of the last layout (as painted).
    const TextBlock& Lines() const { return _laidOut; }

protected:
    bool HasIntrinsicContent() const override { return true; }
    Size MeasureContent(float width, SizeMode widthMode, float height, SizeMode heightMode) override;
    void PlaceContent(float width) override;
    float MinContentWidth() override;
    float ContentHeightAt(float width) override;
    void PaintContent(PaintContext& context) const override;

private:
    FontSpec Font() const;
    const TextBlock& Break(float maxWidth);

    std::string _text;
    // What the last layout placed, kept apart from the measurements taken since (a cached layout keeps
    // its lines while its parent measures it at other widths).
    TextBlock _laidOut;
    FontSpec _laidOutFont;
    TextBlock _block;
    // What _block was broken for.
    bool _blockValid = false;
    float _blockWidth = 0;
    FontSpec _blockFont;
    bool _blockWrap = true;
    // The min-content figures, kept apart from _block (which painting uses) and for the same font.
    struct MinContent {
        FontSpec Font;
        bool Wrap = true;
        float Width = -1;
        float HeightWidth = -1, Height = 0;
    } _min;
};

} // namespace Engine::UI
