#pragma once

#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Paint/Painter.h"

#include <cstdint>
#include <vector>

namespace Engine::UI {

// Anti-aliased coverage of convex shapes on a pixel grid, computed on the CPU: each pixel holds the
// share of it the shapes cover (exact across a row, 8 samples down a column). Painters turn masks
// into alpha textures, so edges look the same on every renderer.
class CoverageMask {
public:
    CoverageMask(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

    // Adds (sign 1) or removes (sign -1) the coverage of a convex polygon in pixel coordinates.
    void AddConvex(const std::vector<Point>& polygon, float sign = 1);
    // 0..255 for pixel (x, y).
    std::uint8_t Alpha(int x, int y) const;

private:
    int _width;
    int _height;
    std::vector<float> _coverage;
};

// Appends segments + 1 points of a quarter ellipse about centre, from fromDeg (0 is +x, 90 is +y) on;
// with no segments, or no radius, the centre stands for the corner.
void AppendQuarterArc(std::vector<Point>& out, Point centre, float rx, float ry, float fromDeg, int segments);

// The outline of a box and the inner edge of its border, as paths of the same length: point i of each
// belongs to the same place; edge i (point i to i + 1) lies on Side[i] (0 left, 1 top, 2 right,
// 3 bottom). Rounded corners use `segments` segments each.
struct BoxPaths {
    std::vector<Point> Outer, Inner;
    std::vector<std::uint8_t> Side;
};
BoxPaths BuildBoxPaths(const Rect& box, const CornerRadii& radii, float left, float top, float right,
                       float bottom, int segments);

} // namespace Engine::UI
