/*
 * Accumulates the area that convex polygons cover in each pixel, and builds the outlines of
 * rounded, bordered boxes as point lists. Coverage is a signed sum, so a shape added with a
 * negative sign is cut out of one added with a positive sign; Alpha turns the sum into a byte at
 * the end. The outer and inner outlines are generated in step, point for point.
 */
#include "Engine/UI/Paint/CoverageMask.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

constexpr int RowSamples = 8;
constexpr float Pi = 3.14159265358979f;

} // namespace

CoverageMask::CoverageMask(int width, int height)
    : _width(std::max(0, width)), _height(std::max(0, height)),
      _coverage(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), 0.0f) {}

void CoverageMask::AddConvex(const std::vector<Point>& polygon, float sign) {
    std::size_t n = polygon.size();
    if (n < 3 || _width == 0 || _height == 0)
        return;
    float minY = polygon[0].Y, maxY = polygon[0].Y;
    for (const Point& p : polygon) {
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    int rowStart = std::max(0, static_cast<int>(std::floor(minY)));
    int rowEnd = std::min(_height, static_cast<int>(std::ceil(maxY)));
    // A pixel fully inside gets an eighth from each of the 8 sample rows, which adds up to sign.
    float weight = sign / RowSamples;
    for (int row = rowStart; row < rowEnd; ++row) {
        float* line = &_coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(_width)];
        for (int k = 0; k < RowSamples; ++k) {
            float y = static_cast<float>(row) + (static_cast<float>(k) + 0.5f) / RowSamples;
            // A convex polygon meets a horizontal line in one span.
            float left = 1e30f, right = -1e30f;
            for (std::size_t i = 0; i < n; ++i) {
                Point a = polygon[i], b = polygon[(i + 1) % n];
                // Each edge includes one end and excludes the other, so a vertex exactly on the
                // sample line is not counted twice. Horizontal edges never pass, which keeps the
                // division below from dividing by zero.
                if ((a.Y <= y && b.Y > y) || (b.Y <= y && a.Y > y)) {
                    float x = a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (right <= left)
                continue;
            left = std::max(left, 0.0f);
            right = std::min(right, static_cast<float>(_width));
            if (right <= left)
                continue;
            // A span from 1.25 to 3 visits pixels 1 to 3 and adds 0.75, 1 and nothing: the x1 > x0
            // test drops the pixel that the span only touches.
            int first = static_cast<int>(left), last = std::min(_width - 1, static_cast<int>(right));
            for (int x = first; x <= last; ++x) {
                float x0 = std::max(left, static_cast<float>(x));
                float x1 = std::min(right, static_cast<float>(x + 1));
                if (x1 > x0)
                    line[x] += (x1 - x0) * weight;
            }
        }
    }
}

std::uint8_t CoverageMask::Alpha(int x, int y) const {
    float c = _coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                        static_cast<std::size_t>(x)];
    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void AppendQuarterArc(std::vector<Point>& out, Point centre, float rx, float ry, float fromDeg,
                      int segments) {
    // Even a collapsed arc yields segments + 1 points, all at the centre, so point counts stay
    // equal between outlines. Zero segments must leave here, since the angle below divides by
    // segments.
    if (segments == 0 || (rx <= 0 && ry <= 0)) {
        for (int j = 0; j <= segments; ++j)
            out.push_back(centre);
        return;
    }
    for (int j = 0; j <= segments; ++j) {
        float a = (fromDeg + 90.0f * static_cast<float>(j) / static_cast<float>(segments)) * Pi / 180;
        out.push_back({centre.X + std::cos(a) * rx, centre.Y + std::sin(a) * ry});
    }
}

BoxPaths BuildBoxPaths(const Rect& r, const CornerRadii& radii, float wl, float wt, float wr, float wb,
                       int segments) {
    BoxPaths p;
    float x0 = r.X, y0 = r.Y, x1 = r.Right(), y1 = r.Bottom();
    struct Corner {
        float Radius;
        float Cx, Cy; // the box corner
        float Sx, Sy; // pointing into the box
        float Bw, Bh; // border widths of the vertical and the horizontal side
        float From;
        std::uint8_t After; // the side after this corner, clockwise
    };
    const Corner corners[4] = {
        {radii.TopLeft, x0, y0, 1, 1, wl, wt, 180, 1},
        {radii.TopRight, x1, y0, -1, 1, wr, wt, 270, 2},
        {radii.BottomRight, x1, y1, -1, -1, wr, wb, 0, 3},
        {radii.BottomLeft, x0, y1, 1, -1, wl, wb, 90, 0},
    };
    for (const Corner& c : corners) {
        int k = c.Radius > 0 ? segments : 0;
        // The inner arc's centre moves inwards when a border is thicker than the radius. With
        // radius 4 and both borders 6 it lies 6 in from each side and both inner radii are 0,
        // giving a sharp corner.
        float ix = std::max(c.Radius, c.Bw), iy = std::max(c.Radius, c.Bh);
        AppendQuarterArc(p.Outer, {c.Cx + c.Sx * c.Radius, c.Cy + c.Sy * c.Radius}, c.Radius, c.Radius,
                         c.From, k);
        AppendQuarterArc(p.Inner, {c.Cx + c.Sx * ix, c.Cy + c.Sy * iy}, ix - c.Bw, iy - c.Bh, c.From, k);
        // Adding 3 modulo 4 steps back one side: After 1 gives 0, and After 0 wraps to 3.
        std::uint8_t before = static_cast<std::uint8_t>((c.After + 3) % 4);
        for (int j = 0; j < k; ++j)
            p.Side.push_back(j < k / 2 ? before : c.After);
        // This entry is for the straight run to the next corner. It brings the corner to k + 1
        // entries, matching its points in Outer and Inner; with k = 8, four go to the side before
        // and five to the side after.
        p.Side.push_back(c.After);
    }
    return p;
}

} // namespace Engine::UI
