/*
 * Keeps whole-pixel clips, each already cut by what lay under it, so the top one alone decides
 * what shows. With no clip pushed the damage region takes that place. Damage enters a clip only
 * during Push, so SetDamage must come before the pushes it should limit.
 */
#include "Engine/UI/Paint/ClipStack.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {
int Round(float v) {
    return static_cast<int>(std::lround(v));
}
Rect ToRect(const PixelRect& r) {
    return {static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Width),
            static_cast<float>(r.Height)};
}
} // namespace

void ClipStack::SetDamage(std::optional<PixelRect> region) {
    if (region)
        _damage = PixelRect{region->X, region->Y, std::max(0, region->Width), std::max(0, region->Height)};
    else
        _damage.reset();
}

void ClipStack::Push(const Rect& deviceBounds) {
    PixelRect c{Round(deviceBounds.X), Round(deviceBounds.Y), 0, 0};
    // Rounds the edges, not the size, so neighbouring clips share an edge: X 0.4 and width 1.2
    // give edges 0 and 2, hence width 2.
    c.Width = Round(deviceBounds.Right()) - c.X;
    c.Height = Round(deviceBounds.Bottom()) - c.Y;
    if (const PixelRect* top = Top()) {
        int x0 = std::max(c.X, top->X), y0 = std::max(c.Y, top->Y);
        int x1 = std::min(c.Right(), top->Right()), y1 = std::min(c.Bottom(), top->Bottom());
        // Clips that do not overlap become an empty entry, which IsClippedOut treats as hiding
        // everything.
        c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    _clips.push_back(c);
}

void ClipStack::Pop() {
    if (!_clips.empty())
        _clips.pop_back();
}

const PixelRect* ClipStack::Top() const {
    if (!_clips.empty())
        return &_clips.back();
    return _damage ? &*_damage : nullptr;
}

bool ClipStack::IsClippedOut(const Rect& deviceBounds, const PixelRect& target) const {
    const PixelRect* c = Top();
    if (!c)
        return !deviceBounds.Intersects(ToRect(target));
    if (c->Width <= 0 || c->Height <= 0)
        return true;
    return !deviceBounds.Intersects(ToRect(*c));
}

} // namespace Engine::UI
