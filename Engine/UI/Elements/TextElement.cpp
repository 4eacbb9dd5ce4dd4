#include "Engine/UI/Elements/TextElement.h"

#include "Engine/UI/Elements/ElementHost.h"
#include "Engine/UI/Paint/Painter.h"

#include <cmath>
#include <limits>

namespace Engine::UI {

void TextElement::SetText(std::string text) {
    if (text == _text)
        return;
    _text = std::move(text);
    _blockValid = false;
    _min = {};
    MarkLayoutDirty();
}

FontSpec TextElement::Font() const {
    float scale = Document() ? Document()->TextScale() : 1.0f;
    return {ResolvedStyle().FontSize * scale, ResolvedStyle().FontWeight == Weight::Bold};
}

const TextBlock& TextElement::Break(float maxWidth) {
    FontSpec font = Font();
    bool wrap = ResolvedStyle().WhiteSpace == WhiteSpaceMode::Normal;
    if (!wrap)
        maxWidth = std::numeric_limits<float>::infinity();
    bool same = _blockValid && _blockFont == font && _blockWrap == wrap &&
                (_blockWidth == maxWidth || (!wrap) ||
                 // a width the text fits either way breaks the same
                 (_block.Lines.size() == 1 && _block.Width <= maxWidth && _block.Width <= _blockWidth));
    if (!same && Document()) {
        _block = BreakText(Document()->Fonts(), font, _text, wrap, maxWidth);
        _blockValid = true;
        _blockWidth = maxWidth;
        _blockFont = font;
        _blockWrap = wrap;
    }
    return _block;
}

Size TextElement::MeasureContent(float width, SizeMode widthMode, float, SizeMode) {
    float maxWidth = widthMode == SizeMode::Undefined ? std::numeric_limits<float>::infinity() : width;
    const TextBlock& block = Break(maxWidth);
    float w = widthMode == SizeMode::Exactly ? width : block.Width;
    if (widthMode == SizeMode::AtMost)
        w = std::min(w, width);
    return {w, block.Height};
}

void TextElement::PlaceContent(float width) {
    _laidOut = Break(width);
    _laidOutFont = _blockFont;
}

float TextElement::MinContentWidth() {
    FontSpec font = Font();
    bool wrap = ResolvedStyle().WhiteSpace == WhiteSpaceMode::Normal;
    if (!Document())
        return 0;
    if (_min.Width < 0 || !(_min.Font == font) || _min.Wrap != wrap) {
        _min = {font, wrap, BreakText(Document()->Fonts(), font, _text, wrap, 0).Width};
    }
    return _min.Width;
}

float TextElement::ContentHeightAt(float width) {
    MinContentWidth(); // the same font and wrapping, or a fresh record
    if (!Document())
        return 0;
    if (_min.HeightWidth != width) {
        bool wrap = _min.Wrap;
        _min.Height = BreakText(Document()->Fonts(), _min.Font, _text, wrap,
                                std::isnan(width) ? std::numeric_limits<float>::infinity() : width)
                          .Height;
        _min.HeightWidth = width;
    }
    return _min.Height;
}

void TextElement::PaintContent(PaintContext& context) const {
    if (_text.empty() || _laidOut.Lines.empty())
        return;
    const ComputedStyle& s = ResolvedStyle();
    Color color = s.TextColor.WithOpacity(context.Opacity);
    if (color.A == 0)
        return;
    const Rect& box = context.ContentBox;
    float y = box.Y;
    if (s.VerticalAlign == VerticalAlignment::Middle)
        y += (box.Height - _laidOut.Height) / 2;
    else if (s.VerticalAlign == VerticalAlignment::Bottom)
        y += box.Height - _laidOut.Height;
    FontSpec font = _laidOutFont;
    for (const TextBlock::Line& line : _laidOut.Lines) {
        float x = box.X;
        if (s.TextAlign == TextAlignment::Center)
            x += (box.Width - line.Width) / 2;
        else if (s.TextAlign == TextAlignment::Right)
            x += box.Width - line.Width;
        context.Target.DrawText(line.Text, font, {x, y}, color);
        y += _laidOut.LineHeight;
    }
}

} // namespace Engine::UI
