/*
 * Walks an element tree depth first and turns resolved styles and layout rectangles into Painter
 * calls. EnterPaint decides whether an element is painted and pushes its transform; PaintElement
 * then draws box and content, visits the children, draws overlay and outline, and pops the
 * transform. Everything between push and pop is in the element's own coordinates, with the border
 * box at 0,0. The geometry helpers keep no state, so hit testing can use the same shapes and
 * transforms as painting.
 */
#include "Engine/UI/Elements/TreePainter.h"

#include "Engine/UI/Elements/PaintAccess.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

// A length that resolves to NaN counts as 0, so it cannot spread into radii and insets.
float ResolvePx(const Length& l, float base) {
    float v = l.Resolve(base);
    return std::isnan(v) ? 0 : v;
}

} // namespace

Transform2D LocalTransform(const VisualElement& e) {
    const Rect& r = e.Layout();
    Point scroll;
    if (const VisualElement* parent = e.Parent())
        scroll = parent->ScrollOffset();
    // The parent's scroll shifts its children, not itself: a child at Y 120 in a parent scrolled
    // by 100 lands at Y 20.
    Transform2D t = Transform2D::Translation(r.X - scroll.X, r.Y - scroll.Y);
    const ComputedStyle& s = e.ResolvedStyle();
    // The pivot is the centre of the box in the element's own coordinates, so this factor stays on
    // the local side of the translation.
    if (s.Rotate != 0 || s.Scale != 1)
        t = t * Transform2D::About({r.Width / 2, r.Height / 2}, s.Rotate, s.Scale);
    return t;
}

// Both variants list their corners clockwise on screen (Y grows downwards), which the sign test in
// ContainsLocalPoint relies on. A flat 100 x 80 box gives top corners at X 25 and 75 and side
// corners at Y 40.
std::vector<Point> HexagonPoints(const Rect& b, ShapeKind shape) {
    float x0 = b.X, y0 = b.Y, x1 = b.Right(), y1 = b.Bottom();
    float w = b.Width, h = b.Height;
    if (shape == ShapeKind::HexagonFlat)
        return {{x0 + w / 4, y0}, {x1 - w / 4, y0}, {x1, y0 + h / 2},
                {x1 - w / 4, y1}, {x0 + w / 4, y1}, {x0, y0 + h / 2}};
    return {{x0 + w / 2, y0}, {x1, y0 + h / 4}, {x1, y1 - h / 4},
            {x0 + w / 2, y1}, {x0, y1 - h / 4}, {x0, y0 + h / 4}};
}

// Replaces each corner with points on an arc that touches both its edges, keeping the order of the
// corners.
std::vector<Point> RoundPolygon(const std::vector<Point>& p, float radius) {
    if (radius <= 0 || p.size() < 3)
        return p;
    std::vector<Point> out;
    std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point v = p[i], prev = p[(i + n - 1) % n], next = p[(i + 1) % n];
        Point a{prev.X - v.X, prev.Y - v.Y}, c{next.X - v.X, next.Y - v.Y};
        float la = std::hypot(a.X, a.Y), lc = std::hypot(c.X, c.Y);
        // A neighbour on the same spot gives no edge direction, and dividing by its length would
        // blow up; the corner is kept as it is.
        if (la < 1e-4f || lc < 1e-4f) {
            out.push_back(v);
            continue;
        }
        a = {a.X / la, a.Y / la};
        c = {c.X / lc, c.Y / lc};
        // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos
        // returns NaN.
        float angle = std::acos(std::clamp(a.X * c.X + a.Y * c.Y, -1.0f, 1.0f));
        float tanHalf = std::tan(angle / 2);
        if (tanHalf < 1e-4f) {
            out.push_back(v);
            continue;
        }
        // Distance from the corner to where the arc meets each edge, limited to half of either edge.
        float d = std::min({radius / tanHalf, la / 2, lc / 2});
        // The radius shrinks with a limited distance so the arc still touches both edges: at a
        // right angle with radius 20 and edges of 30, d is 15 and so is r.
        float r = d * tanHalf;
        Point start{v.X + a.X * d, v.Y + a.Y * d}, end{v.X + c.X * d, v.Y + c.Y * d};
        Point bis{a.X + c.X, a.Y + c.Y};
        float lb = std::hypot(bis.X, bis.Y);
        // The centre lies on the bisector, where its distance to both edges is r; for a right
        // angle and r 15 that is about 21.2 from the corner.
        float centreDist = r / std::sin(angle / 2);
        Point centre{v.X + bis.X / lb * centreDist, v.Y + bis.Y / lb * centreDist};
        float a0 = std::atan2(start.Y - centre.Y, start.X - centre.X);
        float a1 = std::atan2(end.Y - centre.Y, end.X - centre.X);
        // Brought into half a turn either way so the arc takes the short side: from 170 to -170
        // degrees the raw -340 becomes 20.
        float sweep = a1 - a0;
        while (sweep > 3.14159265f)
            sweep -= 2 * 3.14159265f;
        while (sweep < -3.14159265f)
            sweep += 2 * 3.14159265f;
        // One step per 2.5 units of arc, within 2 to 10: a quarter turn at r 8 is about 12.6 long
        // and gets 6 steps, so 7 points.
        int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) * r / 2.5f)), 2, 10);
        for (int k = 0; k <= steps; ++k) {
            float t = a0 + sweep * static_cast<float>(k) / static_cast<float>(steps);
            out.push_back({centre.X + std::cos(t) * r, centre.Y + std::sin(t) * r});
        }
    }
    return out;
}

CornerRadii ResolveRadii(const ComputedStyle& s, const Rect& box) {
    // Percentages are of the shorter side, so 50% makes a circle or a pill.
    float base = std::min(box.Width, box.Height);
    return {ResolvePx(s.BorderTopLeftRadius, base), ResolvePx(s.BorderTopRightRadius, base),
            ResolvePx(s.BorderBottomRightRadius, base), ResolvePx(s.BorderBottomLeftRadius, base)};
}

namespace {

// How far the outline's outer edge lies outside the border box.
float OutlineReach(const ComputedStyle& s) {
    // An outline without width or with a fully transparent colour reaches nowhere.
    if (s.OutlineWidth <= 0 || s.OutlineColor.A == 0)
        return 0;
    // Offset 2 and width 3 reach 5. A negative offset can cancel the width, and a reach of 0
    // counts as no outline in both PaintExtent and PaintOutline.
    return std::max(0.0f, s.OutlineOffset + s.OutlineWidth);
}

} // namespace

Rect PaintExtent(const ComputedStyle& s, const Rect& box) {
    float reach = OutlineReach(s);
    // Negative insets grow the box: reach 5 turns a 100 x 40 box into 110 x 50 starting at -5,-5.
    return reach > 0 ? box.Inset(-reach, -reach, -reach, -reach) : box;
}

bool ContainsLocalPoint(const VisualElement& e, Point p) {
    const Rect& r = e.Layout();
    Rect box{0, 0, r.Width, r.Height};
    if (!box.Contains(p))
        return false;
    ShapeKind shape = e.ResolvedStyle().Shape;
    if (shape == ShapeKind::Box)
        return true;
    // Hexagonal keys sit in a honeycomb: their boxes overlap, their shapes do not.
    std::vector<Point> hex = HexagonPoints(box, shape);
    for (std::size_t i = 0; i < hex.size(); ++i) {
        Point a = hex[i], b = hex[(i + 1) % hex.size()];
        // For clockwise corners the cross product is negative outside an edge. In a flat 100 x 80
        // hexagon the point 5,5 gives -675 against the upper left edge and is rejected. A point on
        // an edge gives 0 and counts as inside; corner radii play no part.
        if ((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X) < 0)
            return false;
    }
    return true;
}

void TreePainter::Paint(const VisualElement& root) {
    PaintElement(root, 1.0f);
}

PaintContext TreePainter::ContextFor(const VisualElement& e, float opacity) {
    const ComputedStyle& s = e.ResolvedStyle();
    Rect box{0, 0, e.Layout().Width, e.Layout().Height};
    // Percentage padding is taken of the parent's width on all four sides, top and bottom
    // included; a root uses its own width.
    float parentWidth = e.Parent() ? e.Parent()->Layout().Width : box.Width;
    Rect content = box.Inset(s.BorderLeftWidth + ResolvePx(s.PaddingLeft, parentWidth),
                             s.BorderTopWidth + ResolvePx(s.PaddingTop, parentWidth),
                             s.BorderRightWidth + ResolvePx(s.PaddingRight, parentWidth),
                             s.BorderBottomWidth + ResolvePx(s.PaddingBottom, parentWidth));
    return PaintContext{_painter, _fonts, opacity, box, content};
}

// Follows the drawing order of PaintElement without the child step, so a change to one order
// belongs in the other too.
void TreePainter::PaintSelf(const VisualElement& e, float opacity) {
    if (e.ResolvedStyle().Visibility != VisibilityMode::Visible)
        return;
    PaintContext context = ContextFor(e, opacity);
    PaintBox(e, context.BorderBox, opacity);
    PaintAccess::PaintContent(e, context);
    PaintAccess::PaintOverlay(e, context);
    PaintOutline(e, context.BorderBox, opacity);
}

// Outside the border box by outline-offset, following its corners or its hexagon.
void TreePainter::PaintOutline(const VisualElement& e, const Rect& box, float opacity) {
    const ComputedStyle& s = e.ResolvedStyle();
    if (OutlineReach(s) <= 0)
        return;
    float reach = s.OutlineOffset + s.OutlineWidth;
    Color color = s.OutlineColor.WithOpacity(opacity);
    if (s.Shape == ShapeKind::Box) {
        CornerRadii radii = ResolveRadii(s, box);
        // A square corner stays square, while a rounded one grows with the reach to stay
        // concentric: radius 8 with reach 5 becomes 13.
        auto grow = [&](float r) { return r > 0 ? std::max(0.0f, r + reach) : 0.0f; };
        CornerRadii outer{grow(radii.TopLeft), grow(radii.TopRight), grow(radii.BottomRight),
                          grow(radii.BottomLeft)};
        float w = s.OutlineWidth;
        _painter.StrokeRoundedRect(box.Inset(-reach, -reach, -reach, -reach), outer,
                                   BorderSides{w, w, w, w, color, color, color, color});
        return;
    }
    std::vector<Point> hex = RoundPolygon(HexagonPoints(box, s.Shape), ResolveRadii(s, box).TopLeft);
    // The winding is settled before InsetConvex, whose negative distance moves the edges outwards.
    MakeClockwise(hex);
    _painter.StrokePolygon(InsetConvex(hex, -reach), s.OutlineWidth, color);
}

void TreePainter::PaintBox(const VisualElement& e, const Rect& box, float opacity) {
    const ComputedStyle& s = e.ResolvedStyle();
    Color bg = s.BackgroundColor.WithOpacity(opacity);
    if (s.Shape == ShapeKind::Box) {
        CornerRadii radii = ResolveRadii(s, box);
        // The fill comes first so that the border is drawn over it.
        _painter.FillRoundedRect(box, radii, bg);
        BorderSides border{s.BorderLeftWidth,
                           s.BorderTopWidth,
                           s.BorderRightWidth,
                           s.BorderBottomWidth,
                           s.BorderLeftColor.WithOpacity(opacity),
                           s.BorderTopColor.WithOpacity(opacity),
                           s.BorderRightColor.WithOpacity(opacity),
                           s.BorderBottomColor.WithOpacity(opacity)};
        _painter.StrokeRoundedRect(box, radii, border);
        return;
    }
    // A hexagon has one radius and one border for all its edges, taken from the top left corner
    // and the top side.
    std::vector<Point> hex = RoundPolygon(HexagonPoints(box, s.Shape), ResolveRadii(s, box).TopLeft);
    _painter.FillPolygon(hex, bg);
    if (s.BorderTopWidth > 0)
        _painter.StrokePolygon(hex, s.BorderTopWidth, s.BorderTopColor.WithOpacity(opacity));
}

void TreePainter::PaintElement(const VisualElement& e, float parentOpacity) {
    std::optional<float> opacity = EnterPaint(_painter, e, parentOpacity);
    // Without an opacity no transform was pushed, so this path must not pop one.
    if (!opacity)
        return;
    Rect box{0, 0, e.Layout().Width, e.Layout().Height};
    bool visible = e.ResolvedStyle().Visibility == VisibilityMode::Visible;
    PaintContext context = ContextFor(e, *opacity);
    if (visible) {
        PaintBox(e, box, *opacity);
        PaintAccess::PaintContent(e, context);
    }
    // Children are visited even when this element is hidden, since each checks its own visibility.
    VisitChildren(_painter, e, [&](const VisualElement& child) { PaintElement(child, *opacity); });
    // The child clip is already popped here, so the element's own clip does not cut its overlay or
    // outline.
    if (visible) {
        PaintAccess::PaintOverlay(e, context);
        PaintOutline(e, box, *opacity);
    }
    _painter.PopTransform();
}

std::optional<float> EnterPaint(Painter& painter, const VisualElement& e, float parentOpacity) {
    const ComputedStyle& s = e.ResolvedStyle();
    float opacity = parentOpacity * s.Opacity;
    if (s.Display == DisplayMode::None || opacity <= 0.001f)
        return std::nullopt;
    Rect box{0, 0, e.Layout().Width, e.Layout().Height};
    // Pushed before the clip test because the tested extent is in the element's own coordinates.
    painter.PushTransform(LocalTransform(e));
    bool clips = s.Overflow == OverflowMode::Hidden;
    // Children may stick out of a parent that does not clip, so such a parent is entered even when
    // its own extent is out of view.
    if (painter.IsClippedOut(PaintExtent(s, box)) && (clips || e.HierarchyChildCount() == 0)) {
        painter.PopTransform();
        return std::nullopt;
    }
    return opacity;
}

std::optional<Rect> ChildClip(const VisualElement& e) {
    const ComputedStyle& s = e.ResolvedStyle();
    if (s.Overflow != OverflowMode::Hidden)
        return std::nullopt;
    Rect box{0, 0, e.Layout().Width, e.Layout().Height};
    // Only the border is taken off: children scrolled or overflowing into the padding stay
    // visible.
    return box.Inset(s.BorderLeftWidth, s.BorderTopWidth, s.BorderRightWidth, s.BorderBottomWidth);
}

} // namespace Engine::UI
