#pragma once

#include "Engine/UI/Base/DamageRegion.h"
#include "Engine/UI/Paint/BoundsPainter.h"

namespace Engine::UI {

class VisualElement;

// Finds the pixels whose paint changed since the last walk: an element restyled, its text or other
// own paint changed (it was marked for repaint), or it moved, was resized, faded, re-clipped, shown or
// hidden. For each such element both where it painted before and where it paints now are damaged.
// Elements taken out of the tree hand in their old pixels themselves (ElementHost::AddDamage). Each
// element keeps what it painted last, so unchanged elements cost a comparison.
class PaintDamage {
public:
    PaintDamage(BoundsPainter& bounds, FontLibrary& fonts, DamageRegion& damage)
        : _bounds(bounds), _fonts(fonts), _damage(damage) {}

    void Collect(VisualElement& root);

private:
    void Visit(VisualElement& e, float parentOpacity);
    // Not painted any more (hidden, faded out, clipped away): its old pixels are damaged.
    void Forget(VisualElement& e);

    BoundsPainter& _bounds;
    FontLibrary& _fonts;
    DamageRegion& _damage;
};

} // namespace Engine::UI
