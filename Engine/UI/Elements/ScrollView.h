#pragma once

#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

class ScrollViewport;

// A box whose children scroll: they live in the content container ("scroll-view__content") inside a
// clipping viewport ("scroll-view__viewport"). The content is laid out unconstrained along the scroll
// axis. Dragging the pointer over it or the mouse wheel scrolls it (see UIDocument).
class ScrollView : public VisualElement {
public:
    enum class Mode : std::uint8_t { Vertical, Horizontal, Both };

    explicit ScrollView(Mode mode = Mode::Vertical);

    std::string_view TypeName() const override { return "ScrollView"; }
    VisualElement& ContentContainer() override { return *_content; }
    VisualElement& Viewport();

    Mode GetMode() const { return _mode; }
    void SetMode(Mode mode);

    // How far the content is scrolled: (0, 0) shows its start. Kept within the content's extent.
    Point GetScrollOffset() const;
    void SetScrollOffset(Point offset);
    void ScrollBy(float dx, float dy);
    // Scrolls the least distance that brings element (a descendant of the content) fully into view, or
    // its start when it is larger than the viewport. Uses the current layout (resolved first when the
    // view is in a document); outside a document it applies after the next layout.
    void ScrollTo(VisualElement& element);

    Size ContentSize() const;
    Size ViewportSize() const;

protected:
    void AfterLayout() override;
    void PaintOverlay(PaintContext& context) const override;

private:
    Point Clamp(Point offset) const;
    void ApplyScrollTo(VisualElement& element);

    Mode _mode;
    ScrollViewport* _viewport;
    VisualElement* _content;
    ElementRef<VisualElement> _pendingTarget;
    Size _indicatorSizes[2]; // content and viewport as the indicator was last drawn for
};

} // namespace Engine::UI
