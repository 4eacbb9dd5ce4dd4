/*
 * Finds the element under a point and carries an event along its chain of ancestors. HitTest takes
 * the point down the tree, converting it to each element's own space on the way. Dispatch fixes
 * the path before the first callback runs and holds it through references, because a callback may
 * destroy elements still to be visited.
 */
#include "Engine/UI/Document/EventPath.h"

#include "Engine/Core/Guarded.h"
#include "Engine/UI/Elements/DocumentAccess.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "Engine/UI/Elements/TreePainter.h"

#include <vector>

namespace Engine::UI {

VisualElement* HitTest(VisualElement& e, Point p) {
    const ComputedStyle& s = e.ResolvedStyle();
    if (s.Display == DisplayMode::None)
        return nullptr;
    Point local = LocalTransform(e).Inverse().Apply(p);
    bool inside = ContainsLocalPoint(e, local);
    // A clipping element hides its children outside its bounds; without clipping, a child that
    // sticks out can still be hit.
    if (s.Overflow == OverflowMode::Hidden && !inside)
        return nullptr;
    for (std::size_t i = e.HierarchyChildCount(); i-- > 0;)
        if (VisualElement* hit = HitTest(e.HierarchyChildAt(i), local))
            return hit;
    // Tested after the children and for this element alone, so a visible child of a hidden or
    // ignored parent can still be hit.
    if (inside && e.GetPickingMode() == PickingMode::Position && s.Visibility == VisibilityMode::Visible)
        return &e;
    return nullptr;
}

CentreHit HitAtCentre(VisualElement& root, const VisualElement& element) {
    Rect bound = element.WorldBound();
    CentreHit at{{bound.X + bound.Width / 2, bound.Y + bound.Height / 2}};
    at.Hit = HitTest(root, at.Centre);
    // A hit on a descendant counts, such as a label inside a button; a sibling lying on top does
    // not.
    at.Reaches = at.Hit && (at.Hit == &element || element.IsAncestorOf(*at.Hit));
    return at;
}

ScrollView* EnclosingScrollView(VisualElement* element) {
    for (VisualElement* e = element; e; e = e->Parent())
        if (auto* view = dynamic_cast<ScrollView*>(e))
            return view;
    return nullptr;
}

void Dispatch(EventType type, VisualElement* target, Point position, int pointerId) {
    if (!target)
        return;
    std::vector<ElementRef<VisualElement>> path;
    for (VisualElement* e = target; e; e = e->Parent())
        path.push_back(e->Ref());
    ElementRef<VisualElement> targetRef = path.front();
    PointerEvent event;
    event.Type = type;
    event.Position = position;
    event.PointerId = pointerId;
    event.Target = target;
    auto deliver = [&](ElementRef<VisualElement>& ref, Phase phase) {
        VisualElement* e = ref.Get();
        if (!e)
            return false;
        // A failing handler is logged and counts as having handled the event: nothing else acts on it.
        if (!RunGuarded([&] { DocumentAccess::Deliver(*e, event, phase); }))
            return true;
        if (!targetRef)
            event.Target = nullptr; // a callback destroyed it
        return event.IsPropagationStopped();
    };
    // The target closes the way down and opens the way up, so it is delivered to in both phases.
    // An element destroyed meanwhile is passed over and the rest still get the event.
    for (std::size_t i = path.size(); i-- > 0;)
        if (deliver(path[i], Phase::TrickleDown))
            return;
    for (auto& ref : path)
        if (deliver(ref, Phase::BubbleUp))
            return;
}

} // namespace Engine::UI
