#include "Engine/UI/Elements/ScrollView.h"

#include "Engine/UI/Elements/ElementHost.h"
#include "Engine/UI/Paint/Painter.h"

#include <algorithm>

namespace Engine::UI {

// The clipping box the content scrolls in: an element whose scroll axes and offset its view sets.
class ScrollViewport final : public VisualElement {
public:
    using VisualElement::AddToHierarchy;
    using VisualElement::SetScrollAxes;
    using VisualElement::SetScrollOffset;
};

ScrollView::ScrollView(Mode mode) : _mode(mode) {
    AddClass("scroll-view");
    auto viewport = std::make_unique<ScrollViewport>();
    viewport->AddClass("scroll-view__viewport");
    auto content = std::make_unique<VisualElement>();
    content->AddClass("scroll-view__content");
    _content = &viewport->AddToHierarchy(std::move(content));
    _viewport = viewport.get();
    AddToHierarchy(std::move(viewport));
    SetMode(mode);
}

VisualElement& ScrollView::Viewport() {
    return *_viewport;
}

void ScrollView::SetMode(Mode mode) {
    _mode = mode;
    _viewport->SetScrollAxes(mode != Mode::Horizontal, mode != Mode::Vertical);
}

Point ScrollView::GetScrollOffset() const {
    return _viewport->ScrollOffset();
}

Size ScrollView::ContentSize() const {
    return {_content->Layout().Width, _content->Layout().Height};
}

Size ScrollView::ViewportSize() const {
    const ComputedStyle& s = _viewport->ResolvedStyle();
    return {std::max(0.0f, _viewport->Layout().Width - s.BorderLeftWidth - s.BorderRightWidth),
            std::max(0.0f, _viewport->Layout().Height - s.BorderTopWidth - s.BorderBottomWidth)};
}

Point ScrollView::Clamp(Point offset) const {
    Size content = ContentSize(), view = ViewportSize();
    float maxX = _mode == Mode::Vertical ? 0 : std::max(0.0f, content.Width - view.Width);
    float maxY = _mode == Mode::Horizontal ? 0 : std::max(0.0f, content.Height - view.Height);
    return {std::clamp(offset.X, 0.0f, maxX), std::clamp(offset.Y, 0.0f, maxY)};
}

void ScrollView::SetScrollOffset(Point offset) {
    Point before = GetScrollOffset();
    _viewport->SetScrollOffset(Clamp(offset));
    if (!(GetScrollOffset() == before))
        MarkRepaint(); // the indicator follows the offset
}

void ScrollView::ScrollBy(float dx, float dy) {
    Point o = GetScrollOffset();
    SetScrollOffset({o.X + dx, o.Y + dy});
}

void ScrollView::ScrollTo(VisualElement& element) {
    if (!_content->IsAncestorOf(element))
        return;
    _pendingTarget = element.Ref();
    if (ElementHost* doc = Document()) {
        doc->ResolvePending();
        if (VisualElement* target = _pendingTarget.Get()) {
            _pendingTarget.Reset();
            ApplyScrollTo(*target);
        }
    }
}

void ScrollView::ApplyScrollTo(VisualElement& element) {
    if (!_content->IsAncestorOf(element))
        return;
    // The element's box in content coordinates.
    Rect r = element.Layout();
    for (const VisualElement* p = element.Parent(); p && p != _content; p = p->Parent()) {
        r.X += p->Layout().X - p->ScrollOffset().X;
        r.Y += p->Layout().Y - p->ScrollOffset().Y;
    }
    Point o = GetScrollOffset();
    Size view = ViewportSize();
    auto axis = [](float offset, float start, float size, float viewSize) {
        if (start < offset || size > viewSize)
            return start;
        if (start + size > offset + viewSize)
            return start + size - viewSize;
        return offset;
    };
    if (_mode != Mode::Horizontal)
        o.Y = axis(o.Y, r.Y, r.Height, view.Height);
    if (_mode != Mode::Vertical)
        o.X = axis(o.X, r.X, r.Width, view.Width);
    SetScrollOffset(o);
}

void ScrollView::AfterLayout() {
    SetScrollOffset(GetScrollOffset()); // clamped to the new sizes
    // The indicator's length follows the content's size.
    Size content = ContentSize(), view = ViewportSize();
    if (!(content == _indicatorSizes[0] && view == _indicatorSizes[1])) {
        _indicatorSizes[0] = content;
        _indicatorSizes[1] = view;
        MarkRepaint();
    }
    if (VisualElement* target = _pendingTarget.Get()) {
        _pendingTarget.Reset();
        ApplyScrollTo(*target);
    }
}

void ScrollView::PaintOverlay(PaintContext& context) const {
    // A thin indicator, in the text colour, while the content overflows vertically.
    Size content = ContentSize(), view = ViewportSize();
    if (_mode == Mode::Horizontal || content.Height <= view.Height + 0.5f || view.Height <= 0)
        return;
    Rect vp = _viewport->Layout();
    float barHeight = std::max(24.0f, view.Height * view.Height / content.Height);
    float travel = view.Height - barHeight;
    float t = GetScrollOffset().Y / (content.Height - view.Height);
    Rect bar{vp.X + vp.Width - 5, vp.Y + travel * t, 3, barHeight};
    Color c = ResolvedStyle().TextColor;
    c.A = static_cast<std::uint8_t>(c.A * 0.35f);
    context.Target.FillRoundedRect(bar, {1.5f, 1.5f, 1.5f, 1.5f}, c.WithOpacity(context.Opacity));
}

} // namespace Engine::UI
