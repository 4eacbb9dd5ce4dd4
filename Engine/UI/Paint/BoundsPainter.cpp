/*
 * Turns each drawing call into a device-pixel box: the shape is mapped through the current
 * transform, rounded outwards with a margin, cut by the top clip and joined to the recorded area.
 * Mapping and clipping happen at the moment of the call, so the pushes that affect a shape must
 * come before it.
 */
#include "Engine/UI/Paint/BoundsPainter.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

// Anti-aliased edges and whole-pixel snapping reach at most this far past a shape's exact outline.
constexpr int EdgeMargin = 1;
// Rotated copies are filtered: their edges blur over a little more.
constexpr int RotatedMargin = 2;

// Transforms the points first and takes their extremes afterwards, so under a rotation the box
// fits the turned shape itself, not the turned corners of its upright box.
Rect PointsBounds(std::span<const Point> points, const Transform2D& t) {
    if (points.empty())
        return {};
    Point first = t.Apply(points[0]);
    float minX = first.X, maxX = first.X, minY = first.Y, maxY = first.Y;
    for (const Point& p : points) {
        Point q = t.Apply(p);
        minX = std::min(minX, q.X);
        maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y);
        maxY = std::max(maxY, q.Y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

// The target is the bottom entry of the clip stack, so there is a clip to read before the first
// PushClip, and nothing is recorded outside the target.
BoundsPainter::BoundsPainter(FontLibrary& fonts, float pixelScale, PixelRect target)
    : _fonts(fonts), _transforms(pixelScale), _clips{target} {}

void BoundsPainter::PushTransform(const Transform2D& transform) {
    _transforms.Push(transform);
}

void BoundsPainter::PopTransform() {
    _transforms.Pop();
}

void BoundsPainter::PushClip(const Rect& rect) {
    // Each entry is already cut by the one below, so the top entry alone stands for the whole
    // stack.
    _clips.push_back(PixelRect::Covering(Device().MapBounds(rect), 1).Intersect(_clips.back()));
}

void BoundsPainter::PopClip() {
    // The bottom entry is the target and stays, which keeps back() valid after an unmatched pop.
    if (_clips.size() > 1)
        _clips.pop_back();
}

bool BoundsPainter::IsClippedOut(const Rect& rect) const {
    return !PixelRect::Covering(Device().MapBounds(rect), 1).Intersects(_clips.back());
}

void BoundsPainter::AddDevice(const PixelRect& rect) {
    _recorded = _recorded.Union(rect.Intersect(_clips.back()));
}

void BoundsPainter::AddLogical(const Rect& rect, int margin) {
    if (rect.IsEmpty())
        return;
    AddDevice(PixelRect::Covering(Device().MapBounds(rect), margin));
}

void BoundsPainter::FillRoundedRect(const Rect& rect, const CornerRadii&, Color color) {
    // A fully transparent colour changes no pixel, so it must not widen the recording.
    if (color.A != 0)
        AddLogical(rect, Device().IsAxisAligned() ? EdgeMargin : RotatedMargin);
}

void BoundsPainter::StrokeRoundedRect(const Rect& rect, const CornerRadii&, const BorderSides& border) {
    if (!border.IsEmpty())
        AddLogical(rect, Device().IsAxisAligned() ? EdgeMargin : RotatedMargin);
}

void BoundsPainter::FillPolygon(std::span<const Point> points, Color color) {
    if (color.A != 0)
        AddDevice(PixelRect::Covering(PointsBounds(points, Device()), RotatedMargin));
}

void BoundsPainter::StrokePolygon(std::span<const Point> points, float width, Color color) {
    if (color.A != 0 && width > 0)
        AddDevice(PixelRect::Covering(PointsBounds(points, Device()), RotatedMargin));
}

void BoundsPainter::DrawText(std::string_view text, const FontSpec& font, Point topLeft, Color color) {
    if (text.empty() || color.A == 0)
        return;
    Transform2D t = Device();
    float scale = t.ScaleFactor();
    // The line as a painter renders it: at the scaled size, so measured at that size in device pixels.
    FontSpec device{std::max(1.0f, std::round(font.Size * scale)), font.Bold};
    float width = _fonts.MeasureWidth(device, text), height = _fonts.LineHeight(device);
    if (t.IsAxisAligned()) {
        Point p = t.Apply(topLeft);
        // The origin snaps to the nearest pixel, while the size rounds up so that a fractional
        // last pixel is still counted.
        PixelRect line{static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)),
                       static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
        // Glyphs that overhang their advance (italic-like tails, wide bold strokes).
        int overhang = EdgeMargin + static_cast<int>(device.Size / 4);
        // At device size 20 the overhang is 1 + 5 = 6, so the box starts 6 pixels further left and
        // is 12 wider.
        AddDevice({line.X - overhang, line.Y - EdgeMargin, line.Width + 2 * overhang,
                   line.Height + 2 * EdgeMargin});
        return;
    }
    // MapBounds applies the scale again, so the device measurements are first divided back: 30
    // device pixels at scale 2 become 15 logical ones.
    Rect quad{topLeft.X, topLeft.Y, width / scale, height / scale};
    AddDevice(PixelRect::Covering(t.MapBounds(quad), RotatedMargin + static_cast<int>(device.Size / 4)));
}

} // namespace Engine::UI
