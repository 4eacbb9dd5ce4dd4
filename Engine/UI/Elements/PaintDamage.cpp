#include "Engine/UI/Elements/PaintDamage.h"

#include "Engine/UI/Elements/PaintAccess.h"
#include "Engine/UI/Elements/TreePainter.h"

namespace Engine::UI {

void PaintDamage::Collect(VisualElement& root) {
    Visit(root, 1.0f);
}

void PaintDamage::Forget(VisualElement& e) {
    if (const auto& was = PaintAccess::Painted(e); was.Valid) {
        _damage.Add(was.Bound);
        PaintAccess::ForgetPainted(e);
    }
    for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
        Forget(e.HierarchyChildAt(i));
}

// Walks as TreePainter::PaintElement does: the same elements are skipped, with the same transforms and clips.
void PaintDamage::Visit(VisualElement& e, float parentOpacity) {
    std::optional<float> opacity = EnterPaint(_bounds, e, parentOpacity);
    if (!opacity) {
        Forget(e);
        return;
    }
    const ComputedStyle& s = e.ResolvedStyle();
    Rect box{0, 0, e.Layout().Width, e.Layout().Height};
    bool visible = s.Visibility == VisibilityMode::Visible;
    PaintAccess::Record now{
        {},  _bounds.CurrentTransform(), _bounds.CurrentClip(), {box.Width, box.Height}, *opacity, visible,
        true};
    const PaintAccess::Record& was = PaintAccess::Painted(e);
    if (PaintAccess::PaintChanged(e) || !was.Valid || !(was.World == now.World) || !(was.Clip == now.Clip) ||
        !(was.BoxSize == now.BoxSize) || was.Opacity != now.Opacity || was.Visible != now.Visible) {
        _bounds.Begin();
        TreePainter(_bounds, _fonts).PaintSelf(e, *opacity);
        now.Bound = _bounds.Recorded();
        if (was.Valid)
            _damage.Add(was.Bound);
        _damage.Add(now.Bound);
        PaintAccess::SetPainted(e, now);
    }
    VisitChildren(_bounds, e, [&](VisualElement& child) { Visit(child, *opacity); });
    _bounds.PopTransform();
}

} // namespace Engine::UI
