/*
 * Turns rounded corners and borders into polygons and adds them to a coverage mask. A border is
 * its outer outline added normally and its inner outline added with -1, which leaves the ring
 * between them. The corner functions lay out their points for a top-left corner, while whole boxes
 * take both outlines from BuildBoxPaths and, unless all four sides are asked for, cut them to the
 * regions of SideRegion.
 */
#include "Engine/UI/Paint/StrokeGeometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

// The four border sides of a w x h box as regions split from each corner towards the inside, the
// way CSS divides corner colours.
std::vector<Point> SideRegion(int side, float w, float h, const float widths[4]) {
    // Follows the corner's split line, sloped by its two widths, until it has covered half the
    // box's width or height. In a 100 x 40 box with widths of 10, t is min(5, 2) = 2, so the top
    // left splits to (20, 20).
    auto split = [&](float ox, float oy, float dx, float dy) {
        // Two zero widths give no direction, so a 45 degree line into the box is used.
        if (dx == 0 && dy == 0)
            dx = std::fabs(ox - w / 2) > 0 ? (ox > 0 ? -1.0f : 1.0f) : 1.0f, dy = oy > 0 ? -1.0f : 1.0f;
        float tx = dx != 0 ? (w / 2) / std::fabs(dx) : 1e9f, ty = dy != 0 ? (h / 2) / std::fabs(dy) : 1e9f;
        float t = std::min(tx, ty);
        return Point{ox + dx * t, oy + dy * t};
    };
    float wl = widths[0], wt = widths[1], wr = widths[2], wb = widths[3];
    Point tl = split(0, 0, wl, wt), tr = split(w, 0, -wr, wt), br = split(w, h, -wr, -wb),
          bl = split(0, h, wl, -wb);
    switch (side) {
    case 0:
        return {{0, h}, {0, 0}, tl, bl};
    case 1:
        return {{0, 0}, {w, 0}, tr, tl};
    case 2:
        return {{w, 0}, {w, h}, br, tr};
    default:
        return {{w, h}, {0, h}, bl, br};
    }
}

} // namespace

CornerRadii ClampedRadii(const CornerRadii& r, float w, float h) {
    // The max with zero keeps the limit valid for a negative size, since std::clamp needs its low
    // bound not above its high one.
    float limit = std::max(0.0f, std::min(w, h) / 2);
    return {std::clamp(r.TopLeft, 0.0f, limit), std::clamp(r.TopRight, 0.0f, limit),
            std::clamp(r.BottomRight, 0.0f, limit), std::clamp(r.BottomLeft, 0.0f, limit)};
}

int MaskSegments(float radius) {
    return std::clamp(static_cast<int>(radius), 8, 64);
}

void AddCornerFill(CoverageMask& mask, float radius, int size) {
    std::vector<Point> p{{0, static_cast<float>(size)}, {0, radius}};
    AppendQuarterArc(p, {radius, radius}, radius, radius, 180, MaskSegments(radius));
    p.push_back({static_cast<float>(size), 0});
    p.push_back({static_cast<float>(size), static_cast<float>(size)});
    mask.AddConvex(p);
}

void AddCornerStroke(CoverageMask& mask, float radius, int wv, int wh, int cx, int cy, int part) {
    // The shape runs one pixel past the mask at the right and bottom, so its closing edges fall
    // outside the mask.
    float fx = static_cast<float>(cx + 1), fy = static_cast<float>(cy + 1);
    std::vector<Point> outer{{0, fy}, {0, radius}};
    if (radius > 0)
        AppendQuarterArc(outer, {radius, radius}, radius, radius, 180, MaskSegments(radius));
    outer.push_back({radius, 0});
    outer.push_back({fx, 0});
    outer.push_back({fx, fy});
    // With radius 10, wv 4 and wh 2 the inner arc has radii 6 and 8 about (10, 10). A width that
    // reaches the radius makes one of them zero; the arc is then skipped and the inner corner is
    // square at (wv, wh).
    float icx = std::max(radius, static_cast<float>(wv)), icy = std::max(radius, static_cast<float>(wh));
    std::vector<Point> inner{{static_cast<float>(wv), fy}, {static_cast<float>(wv), icy}};
    const float innerX = icx - static_cast<float>(wv), innerY = icy - static_cast<float>(wh);
    if (innerX > 0 && innerY > 0)
        AppendQuarterArc(inner, {icx, icy}, innerX, innerY, 180, MaskSegments(radius));
    inner.push_back({icx, static_cast<float>(wh)});
    inner.push_back({fx, static_cast<float>(wh)});
    inner.push_back({fx, fy});
    Point dir{static_cast<float>(std::max(wv, 0)), static_cast<float>(std::max(wh, 0))};
    if (part == 0) {
        outer = ClipToHalfPlane(outer, {0, 0}, dir);
        inner = ClipToHalfPlane(inner, {0, 0}, dir);
    } else if (part == 1) {
        // Swapping the ends of the line keeps its other side, so parts 0 and 1 meet along the same
        // diagonal.
        outer = ClipToHalfPlane(outer, dir, {0, 0});
        inner = ClipToHalfPlane(inner, dir, {0, 0});
    }
    mask.AddConvex(outer);
    mask.AddConvex(inner, -1);
}

void AddBorderSides(CoverageMask& mask, float w, float h, const CornerRadii& r, const float widths[4],
                    unsigned sides) {
    float maxRadius = std::max({r.TopLeft, r.TopRight, r.BottomRight, r.BottomLeft});
    // The widths of sides missing from the set still shape both outlines and the corner splits.
    BoxPaths p =
        BuildBoxPaths({0, 0, w, h}, r, widths[0], widths[1], widths[2], widths[3], MaskSegments(maxRadius));
    if (sides == 15) {
        mask.AddConvex(p.Outer);
        mask.AddConvex(p.Inner, -1);
        return;
    }
    for (int side = 0; side < 4; ++side) {
        if (!(sides & (1u << side)))
            continue;
        std::vector<Point> region = SideRegion(side, w, h, widths);
        mask.AddConvex(ClipConvex(p.Outer, region));
        mask.AddConvex(ClipConvex(p.Inner, region), -1);
    }
}

} // namespace Engine::UI
