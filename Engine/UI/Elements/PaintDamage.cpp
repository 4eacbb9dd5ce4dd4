#include "Engine/UI/Elements/PaintDamage.h"

#include "Engine/UI/Elements/TreePainter.h"
#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

void PaintDamage::Collect(VisualElement& root) {
    Visit(root, 1.0f);
}

void PaintDamage::Forget(VisualElement& e) {
    if (e._painted.Valid) {
        _damage.Add(e._painted.Bound);
        e._painted = {};
    }
    for (auto& child : e._children)
        Forget(*child);
}

// Mirrors TreePainter::PaintElement: the same elements are skipped, with the same transforms and clips.
void PaintDamage::Visit(VisualElement& e, float parentOpacity) {
    const ComputedStyle& s = e._computed;
    float opacity = parentOpacity * s.Opacity;
    if (s.Display == DisplayMode::None || opacity <= 0.001f) {
        Forget(e);
        return;
    }
    Rect box{0, 0, e._layout.Width, e._layout.Height};
    _bounds.PushTransform(LocalTransform(e));
    bool clips = s.Overflow == OverflowMode::Hidden;
    if (_bounds.IsClippedOut(PaintExtent(s, box)) && (clips || e._children.empty())) {
        _bounds.PopTransform();
        Forget(e);
        return;
    }
    bool visible = s.Visibility == VisibilityMode::Visible;
    VisualElement::PaintRecord now{
        {},  _bounds.CurrentTransform(), _bounds.CurrentClip(), {box.Width, box.Height}, opacity, visible,
        true};
    const VisualElement::PaintRecord& was = e._painted;
    if (e._paintDirty || !was.Valid || !(was.World == now.World) || !(was.Clip == now.Clip) ||
        !(was.BoxSize == now.BoxSize) || was.Opacity != now.Opacity || was.Visible != now.Visible) {
        _bounds.Begin();
        TreePainter(_bounds, _fonts).PaintSelf(e, opacity);
        now.Bound = _bounds.Recorded();
        if (was.Valid)
            _damage.Add(was.Bound);
        _damage.Add(now.Bound);
        e._painted = now;
        e._paintDirty = false;
    }
    if (clips)
        _bounds.PushClip(
            box.Inset(s.BorderLeftWidth, s.BorderTopWidth, s.BorderRightWidth, s.BorderBottomWidth));
    for (auto& child : e._children)
        Visit(*child, opacity);
    if (clips)
        _bounds.PopClip();
    _bounds.PopTransform();
}

} // namespace Engine::UI
