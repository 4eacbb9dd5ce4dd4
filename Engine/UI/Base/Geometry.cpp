/*
 * Clips, insets and orients convex polygons held as closed loops, the last point joined to the
 * first. ClipConvex cuts by one region edge after another, feeding each result to the next cut. It
 * and InsetConvex take the interior to lie on the positive side of each edge, the order
 * MakeClockwise sets up.
 */
#include "Engine/UI/Base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

std::vector<Point> ClipToHalfPlane(const std::vector<Point>& polygon, Point a, Point b) {
    // The sign tells the side: with a = (0, 0) and b = (10, 0), the point (5, 3) gives 30 and is
    // kept. A point on the line gives 0 and is kept too.
    auto side = [&](Point p) { return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X); };
    std::vector<Point> out;
    std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point p = polygon[i], q = polygon[(i + 1) % n];
        float sp = side(p), sq = side(q);
        if (sp >= 0)
            out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            // The signs differ here, so the divisor is not zero: sp = 30 and sq = -10 put the
            // crossing at t = 0.75.
            float t = sp / (sp - sq);
            out.push_back({p.X + (q.X - p.X) * t, p.Y + (q.Y - p.Y) * t});
        }
    }
    return out;
}

std::vector<Point> ClipConvex(std::vector<Point> polygon, const std::vector<Point>& region) {
    for (std::size_t i = 0; i < region.size() && polygon.size() >= 3; ++i)
        polygon = ClipToHalfPlane(polygon, region[i], region[(i + 1) % region.size()]);
    return polygon;
}

std::vector<Point> InsetConvex(const std::vector<Point>& p, float width) {
    std::size_t n = p.size();
    std::vector<Point> inner(n);
    auto inwardNormal = [&](std::size_t i) {
        Point a = p[i], b = p[(i + 1) % n];
        float dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
        return len > 1e-6f ? Point{-dy / len, dx / len} : Point{};
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t prev = (i + n - 1) % n;
        Point n1 = inwardNormal(prev), n2 = inwardNormal(i);
        Point a1{p[prev].X + n1.X * width, p[prev].Y + n1.Y * width};
        Point d1{p[i].X - p[prev].X, p[i].Y - p[prev].Y};
        Point a2{p[i].X + n2.X * width, p[i].Y + n2.Y * width};
        Point d2{p[(i + 1) % n].X - p[i].X, p[(i + 1) % n].Y - p[i].Y};
        float denom = d1.X * d2.Y - d1.Y * d2.X;
        // Parallel or zero-length neighbouring edges have no single crossing, so the corner moves
        // along the second edge's normal alone.
        if (std::fabs(denom) < 1e-6f) {
            inner[i] = {p[i].X + n2.X * width, p[i].Y + n2.Y * width};
        } else {
            float t = ((a2.X - a1.X) * d2.Y - (a2.Y - a1.Y) * d2.X) / denom;
            inner[i] = {a1.X + d1.X * t, a1.Y + d1.Y * t};
        }
    }
    return inner;
}

void MakeClockwise(std::vector<Point>& p) {
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        // Sums to twice the signed area: the square (0, 0), (1, 0), (1, 1), (0, 1) gives 2 and
        // keeps its order.
        area += a.X * b.Y - b.X * a.Y;
    }
    if (area < 0)
        std::reverse(p.begin(), p.end());
}

} // namespace Engine::UI
