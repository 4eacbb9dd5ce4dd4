#pragma once

#include "Engine/UI/Paint/Painter.h"

#include <optional>
#include <vector>

namespace Engine::UI {

class VisualElement;

// Paints an element tree through a Painter: per element its background and border (or hexagon),
// its content, its children (clipped when overflow is hidden), its overlay and its outline. Opacity
// multiplies down the tree; a subtree at opacity 0, or outside the clip, is skipped.
class TreePainter {
public:
    TreePainter(Painter& painter, FontLibrary& fonts) : _painter(painter), _fonts(fonts) {}

    void Paint(const VisualElement& root);
    // Only what the element paints itself (background, border, content, overlay, outline; not its children),
    // in its own coordinates, with the transform already pushed; nothing when it is visibility: hidden.
    void PaintSelf(const VisualElement& e, float opacity);

private:
    void PaintElement(const VisualElement& e, float parentOpacity);
    void PaintBox(const VisualElement& e, const Rect& box, float opacity);
    void PaintOutline(const VisualElement& e, const Rect& box, float opacity);
    PaintContext ContextFor(const VisualElement& e, float opacity);

    Painter& _painter;
    FontLibrary& _fonts;
};

// The steps every walk that paints, or finds what a paint would touch, takes as TreePainter does.

// Enters an element: its opacity under its parent's, with its transform pushed; nothing (and nothing
// left pushed) when it is not painted at all: not displayed, transparent, or outside the clip when it
// clips or has no children.
std::optional<float> EnterPaint(Painter& painter, const VisualElement& e, float parentOpacity);
// The clip an element sets for its children: inside its border when its overflow is hidden.
std::optional<Rect> ChildClip(const VisualElement& e);
// Visits the children of an entered element inside the clip it sets for them.
template <class Element, class Visit> void VisitChildren(Painter& painter, Element& e, Visit&& visit) {
    std::optional<Rect> clip = ChildClip(e);
    if (clip)
        painter.PushClip(*clip);
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        visit(e.HierarchyChildAt(i));
    if (clip)
        painter.PopClip();
}

// Geometry shared by painting and hit testing.

// From the parent's border-box coordinates to the element's: its position, the parent's scroll offset,
// and rotate and scale about its centre.
Transform2D LocalTransform(const VisualElement& e);
// Whether a point in the element's own coordinates lies inside its shape.
bool ContainsLocalPoint(const VisualElement& e, Point p);
// The six corners of a hexagon filling box; pointy- or flat-topped.
std::vector<Point> HexagonPoints(const Rect& box, ShapeKind shape);
// A convex polygon with its corners rounded by radius.
std::vector<Point> RoundPolygon(const std::vector<Point>& points, float radius);
CornerRadii ResolveRadii(const ComputedStyle& s, const Rect& box);
// The border box grown by what the outline adds outside it (no outline: the box itself). Outlines take
// no room in layout; this is what clipping and damage must count as the element's paint.
Rect PaintExtent(const ComputedStyle& s, const Rect& box);

} // namespace Engine::UI
