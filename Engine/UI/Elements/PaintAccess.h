#pragma once

#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

// The painting passes' one way into an element: its own paint (content and overlay, which only an
// element type knows), and the record of what it painted last with the mark that its paint changed.
class PaintAccess {
public:
    using Record = VisualElement::PaintRecord;

    static void PaintContent(const VisualElement& e, PaintContext& context) { e.PaintContent(context); }
    static void PaintOverlay(const VisualElement& e, PaintContext& context) { e.PaintOverlay(context); }

    static const Record& Painted(const VisualElement& e) { return e._painted; }
    static bool PaintChanged(const VisualElement& e) { return e._paintDirty; }
    // What it paints now; its paint is current.
    static void SetPainted(VisualElement& e, const Record& now) {
        e._painted = now;
        e._paintDirty = false;
    }
    // It paints nothing now (not displayed, or clipped out).
    static void ForgetPainted(VisualElement& e) { e._painted = {}; }
};

} // namespace Engine::UI
