#pragma once

#include "Engine/UI/Elements/VisualElement.h"

#include <memory>
#include <vector>

namespace Engine::UI {

// The layout pass's one way into an element: it reads the element's children, scroll axes and content
// measures, and writes what it computed (the box, the memo of constraints and results, the clean mark).
// Nothing else of the element's state is open to it.
class LayoutAccess {
public:
    using Children = std::vector<std::unique_ptr<VisualElement>>;

    static const Children& ChildrenOf(const VisualElement& e) { return e._children; }
    static bool ScrollsVertically(const VisualElement& e) { return (e._scrollAxes & 1) != 0; }
    static bool ScrollsHorizontally(const VisualElement& e) { return (e._scrollAxes & 2) != 0; }
    static bool Scrolls(const VisualElement& e) { return e._scrollAxes != 0; }

    // The element's own content (text), for elements that have it.
    static bool HasIntrinsicContent(const VisualElement& e) { return e.HasIntrinsicContent(); }
    static Size MeasureContent(VisualElement& e, float width, SizeMode widthMode, float height,
                               SizeMode heightMode) {
        return e.MeasureContent(width, widthMode, height, heightMode);
    }
    static float MinContentWidth(VisualElement& e) { return e.MinContentWidth(); }
    static float ContentHeightAt(VisualElement& e, float width) { return e.ContentHeightAt(width); }
    static void PlaceContent(VisualElement& e, float width) { e.PlaceContent(width); }

    // Results.
    static void SetBox(VisualElement& e, const Rect& box) { e._layout = box; }
    static LayoutCache& Cache(VisualElement& e) { return e._layoutCache; }
    // The element got its final size: clean until something it depends on changes.
    static void Finish(VisualElement& e) {
        e._layoutDirty = false;
        e.AfterLayout();
    }
};

} // namespace Engine::UI
