#include "Engine/UI/Base/DamageRegion.h"

namespace Engine::UI {

namespace {

// Two rectangles are painted as one when their union wastes little: overlapping, touching, or small
// neighbours (a letter and the caret beside it).
bool WorthMerging(const PixelRect& a, const PixelRect& b) {
    PixelRect u = a.Union(b);
    long long waste = u.Area() - a.Area() - b.Area() + a.Intersect(b).Area();
    return a.Intersects(b) || waste <= std::max<long long>(1024, u.Area() / 4);
}

} // namespace

void DamageRegion::Add(const PixelRect& rect) {
    if (rect.IsEmpty())
        return;
    PixelRect grown = rect;
    // A merged rectangle may now reach others: merge until nothing is worth merging.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = _rects.begin(); it != _rects.end(); ++it) {
            if (WorthMerging(*it, grown)) {
                grown = grown.Union(*it);
                _rects.erase(it);
                merged = true;
                break;
            }
        }
    }
    _rects.push_back(grown);
    if (_rects.size() > MaxRects) {
        PixelRect all = Bounds();
        _rects.assign(1, all);
    }
}

long long DamageRegion::Area() const {
    long long area = 0;
    for (const PixelRect& r : _rects)
        area += r.Area();
    return area;
}

PixelRect DamageRegion::Bounds() const {
    PixelRect all;
    for (const PixelRect& r : _rects)
        all = all.Union(r);
    return all;
}

} // namespace Engine::UI
