#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::UI {

// Logical-pixel geometry: the UI lays out and hit-tests in logical pixels; painters scale to device pixels.
struct Point {
    float X = 0;
    float Y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    float Width = 0;
    float Height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }
    Point Center() const { return {X + Width / 2, Y + Height / 2}; }
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    bool Contains(Point p) const { return p.X >= X && p.Y >= Y && p.X < Right() && p.Y < Bottom(); }
    bool Intersects(const Rect& o) const {
        return X < o.Right() && o.X < Right() && Y < o.Bottom() && o.Y < Bottom();
    }
    Rect Intersect(const Rect& o) const {
        float left = std::max(X, o.X), top = std::max(Y, o.Y);
        float right = std::min(Right(), o.Right()), bottom = std::min(Bottom(), o.Bottom());
        return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
    Rect Translated(float dx, float dy) const { return {X + dx, Y + dy, Width, Height}; }
    Rect Inset(float left, float top, float right, float bottom) const {
        return {X + left, Y + top, std::max(0.0f, Width - left - right),
                std::max(0.0f, Height - top - bottom)};
    }

    bool operator==(const Rect&) const = default;
};

// A rectangle of whole device pixels: what a painter touches and what a partial repaint covers.
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return X + Width; }
    int Bottom() const { return Y + Height; }
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    long long Area() const { return IsEmpty() ? 0 : static_cast<long long>(Width) * Height; }
    bool Intersects(const PixelRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && X < o.Right() && o.X < Right() && Y < o.Bottom() &&
               o.Y < Bottom();
    }
    PixelRect Intersect(const PixelRect& o) const {
        int left = std::max(X, o.X), top = std::max(Y, o.Y);
        int right = std::min(Right(), o.Right()), bottom = std::min(Bottom(), o.Bottom());
        if (right <= left || bottom <= top)
            return {};
        return {left, top, right - left, bottom - top};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect Union(const PixelRect& o) const {
        if (IsEmpty())
            return o;
        if (o.IsEmpty())
            return *this;
        int left = std::min(X, o.X), top = std::min(Y, o.Y);
        return {left, top, std::max(Right(), o.Right()) - left, std::max(Bottom(), o.Bottom()) - top};
    }
    // The whole pixels a logical-space rectangle touches, grown by margin on every side.
    static PixelRect Covering(const Rect& r, int margin = 0) {
        int x0 = static_cast<int>(std::floor(r.X)) - margin, y0 = static_cast<int>(std::floor(r.Y)) - margin;
        int x1 = static_cast<int>(std::ceil(r.Right())) + margin,
            y1 = static_cast<int>(std::ceil(r.Bottom())) + margin;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    bool operator==(const PixelRect&) const = default;
};

// Affine transform: x' = A*x + C*y + Tx, y' = B*x + D*y + Ty.
struct Transform2D {
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;

    static Transform2D Translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    static Transform2D Scaling(float s) { return {s, 0, 0, s, 0, 0}; }
    static Transform2D Rotation(float degrees) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        return {c, s, -s, c, 0, 0};
    }
    // Rotation by degrees and uniform scale about a pivot, the way an element turns about its centre.
    static Transform2D About(Point pivot, float degrees, float scale) {
        return Translation(pivot.X, pivot.Y) * Rotation(degrees) * Scaling(scale) *
               Translation(-pivot.X, -pivot.Y);
    }

    // (this * o) applies o first, then this.
    Transform2D operator*(const Transform2D& o) const {
        return {A * o.A + C * o.B, B * o.A + D * o.B,        A * o.C + C * o.D,
                B * o.C + D * o.D, A * o.Tx + C * o.Ty + Tx, B * o.Tx + D * o.Ty + Ty};
    }
    Point Apply(Point p) const { return {A * p.X + C * p.Y + Tx, B * p.X + D * p.Y + Ty}; }
    Transform2D Inverse() const {
        float det = A * D - B * C;
        if (det == 0)
            return {};
        float ia = D / det, ib = -B / det, ic = -C / det, id = A / det;
        return {ia, ib, ic, id, -(ia * Tx + ic * Ty), -(ib * Tx + id * Ty)};
    }
    // Translation and positive uniform-or-axis scale only: rectangles stay axis-aligned.
    bool IsAxisAligned() const { return B == 0 && C == 0 && A > 0 && D > 0; }
    // Length scale of a similarity transform (rotation and uniform scale).
    float ScaleFactor() const { return std::sqrt(std::fabs(A * D - B * C)); }
    // Rotation angle of a similarity transform, in degrees.
    float RotationDegrees() const { return std::atan2(B, A) * 180.0f / 3.14159265358979f; }

    bool operator==(const Transform2D&) const = default;
    Rect MapBounds(const Rect& r) const {
        Point p[4] = {Apply({r.X, r.Y}), Apply({r.Right(), r.Y}), Apply({r.Right(), r.Bottom()}),
                      Apply({r.X, r.Bottom()})};
        float minX = p[0].X, maxX = p[0].X, minY = p[0].Y, maxY = p[0].Y;
        for (const Point& q : p) {
            minX = std::min(minX, q.X);
            maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y);
            maxY = std::max(maxY, q.Y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

// Convex polygons (screen coordinates, y down).

// The part of a convex polygon left of the directed line a -> b (in y-down coordinates: the side
// where the cross product is positive).
std::vector<Point> ClipToHalfPlane(const std::vector<Point>& polygon, Point a, Point b);
// The part of a convex polygon inside a convex region (clockwise).
std::vector<Point> ClipConvex(std::vector<Point> polygon, const std::vector<Point>& region);
// The polygon moved inwards by width along every edge; the polygon runs clockwise on screen.
std::vector<Point> InsetConvex(const std::vector<Point>& polygon, float width);
// Orders a convex polygon clockwise on screen (interior on the positive side of each edge).
void MakeClockwise(std::vector<Point>& polygon);

} // namespace Engine::UI
