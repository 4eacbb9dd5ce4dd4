#pragma once

#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Input/UIEvent.h"

namespace Engine::UI {

class ScrollView;
class VisualElement;

// Where pointer input lands in a tree, and the way its events travel.

// The topmost element under position (root's coordinates): children before their parent, later siblings
// before earlier ones; not displayed subtrees, hidden elements and picking Ignore are skipped, clipping
// and transforms applied. Null when none. The tree's styles and layout must be current.
VisualElement* HitTest(VisualElement& root, Point position);

// Where a tap at the centre of element's world rectangle lands: the centre, the element there, and
// whether that is element or inside it, so that nothing covers it.
struct CentreHit {
    Point Centre;
    VisualElement* Hit = nullptr;
    bool Reaches = false;
};
CentreHit HitAtCentre(VisualElement& root, const VisualElement& element);

// The innermost scroll view holding element (itself included); null when none.
ScrollView* EnclosingScrollView(VisualElement* element);

// Runs the callbacks for an event at target: trickling down from the root, then bubbling up, until one
// stops the propagation. Callbacks may change or destroy the tree (then the event's Target turns null).
// A failing callback is logged and ends the delivery.
void Dispatch(EventType type, VisualElement* target, Point position, int pointerId);

} // namespace Engine::UI
