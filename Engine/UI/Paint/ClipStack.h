#pragma once

#include "Engine/UI/Base/Geometry.h"

#include <optional>
#include <vector>

namespace Engine::UI {

// The device-pixel clip of a painter that snaps clips to the nearest pixel edges: a damage region
// under every clip (a partial repaint), and clips that each intersect with the one below.
class ClipStack {
public:
    void SetDamage(std::optional<PixelRect> region);
    const std::optional<PixelRect>& Damage() const { return _damage; }
    // deviceBounds: the clip's rectangle in device pixels.
    void Push(const Rect& deviceBounds);
    void Pop();
    // What clips now; nothing: the whole target.
    const PixelRect* Top() const;
    // True when nothing inside deviceBounds can show; target: the whole target.
    bool IsClippedOut(const Rect& deviceBounds, const PixelRect& target) const;

private:
    std::vector<PixelRect> _clips;
    std::optional<PixelRect> _damage;
};

} // namespace Engine::UI
