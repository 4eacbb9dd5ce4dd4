#pragma once

#include "Engine/UI/Base/Geometry.h"

#include <vector>

namespace Engine::UI {

// The device pixels that must be painted again: a few rectangles, merged where they touch or lie close,
// so that a frame paints a handful of regions however many elements changed.
class DamageRegion {
public:
    // Past this many rectangles they become their bounding box.
    static constexpr std::size_t MaxRects = 8;

    void Add(const PixelRect& rect);
    void Clear() { _rects.clear(); }
    bool IsEmpty() const { return _rects.empty(); }
    const std::vector<PixelRect>& Rects() const { return _rects; }
    // The pixels covered, overlaps counted once per rectangle (rectangles never overlap after Add).
    long long Area() const;
    PixelRect Bounds() const;

private:
    std::vector<PixelRect> _rects;
};

} // namespace Engine::UI
