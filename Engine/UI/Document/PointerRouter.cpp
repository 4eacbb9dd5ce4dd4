/*
 * Turns each pointer event and its target into hover and active pseudo-states, scrolling and
 * dispatched events. Down records the press, Move either drags the enclosing scroll view or
 * updates the pressed look, and Up ends the press before it dispatches PointerUp and perhaps
 * Click. Elements are held between events as ElementRefs, which go null when an element dies.
 * Active is set on whole ancestor chains, so switching one chain off can clear ancestors that
 * another press still holds; ReapplyActive puts those back.
 */
#include "Engine/UI/Document/PointerRouter.h"

#include "Engine/UI/Document/EventPath.h"
#include "Engine/UI/Elements/DocumentAccess.h"
#include "Engine/UI/Elements/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

void PointerRouter::SetHover(VisualElement* target) {
    std::vector<VisualElement*> chain;
    for (VisualElement* e = target; e; e = e->Parent())
        chain.push_back(e);
    // Only elements outside the new chain lose hover: moving from one child to its sibling leaves
    // their parent hovered throughout.
    for (auto& ref : _hoverChain)
        if (VisualElement* e = ref.Get(); e && std::find(chain.begin(), chain.end(), e) == chain.end())
            DocumentAccess::SetPseudoState(*e, PseudoHover, false);
    _hoverChain.clear();
    for (VisualElement* e : chain) {
        DocumentAccess::SetPseudoState(*e, PseudoHover, true);
        _hoverChain.push_back(e->Ref());
    }
}

void PointerRouter::SetActive(VisualElement* pressed, bool on) {
    for (VisualElement* e = pressed; e; e = e->Parent())
        DocumentAccess::SetPseudoState(*e, PseudoActive, on);
}

void PointerRouter::Down(Point position, int pointerId, VisualElement* target) {
    _activePointer = pointerId;
    _pressPosition = _lastPointer = position;
    _dragging = false;
    _pressed = target ? target->Ref() : ElementRef<VisualElement>();
    ScrollView* view = EnclosingScrollView(target);
    _dragScroll = view ? view->Ref() : ElementRef<VisualElement>();
    SetHover(target);
    SetActive(target, true);
    _pointerActive = target != nullptr;
    Dispatch(EventType::PointerDown, target, position, pointerId);
}

void PointerRouter::Move(Point position, int pointerId, VisualElement* target) {
    if (_activePointer >= 0) {
        auto* view = static_cast<ScrollView*>(_dragScroll.Get());
        if (!_dragging && view) {
            float dx = std::fabs(position.X - _pressPosition.X),
                  dy = std::fabs(position.Y - _pressPosition.Y);
            ScrollView::Mode mode = view->GetMode();
            float along = mode == ScrollView::Mode::Vertical     ? dy
                          : mode == ScrollView::Mode::Horizontal ? dx
                                                                 : std::max(dx, dy);
            // Only travel along the view's scroll axis counts, and it must exceed the threshold.
            // In a vertical view a press at y 100 is still a click at 108 and a drag at 109,
            // however far it moved sideways.
            if (along > DragThreshold) {
                _dragging = true;
                SetActive(_pressed.Get(), false);
                _pointerActive = false;
                ReapplyActive();
            }
        }
        if (_dragging && view) {
            // Scrolls against the pointer's movement since the last event, not since the press.
            // With a press at y 100 and moves to 94 and 90, the drag starts at 90 and scrolls by
            // 4.
            view->ScrollBy(_lastPointer.X - position.X, _lastPointer.Y - position.Y);
        } else if (VisualElement* pressed = _pressed.Get()) {
            // Leaving the pressed element's subtree drops the active look, and coming back
            // restores it; the press itself goes on.
            bool over = target && (target == pressed || pressed->IsAncestorOf(*target));
            if (over != _pointerActive) {
                SetActive(pressed, over);
                _pointerActive = over;
                ReapplyActive();
            }
        }
    }
    _lastPointer = position;
    SetHover(target);
    Dispatch(EventType::PointerMove, target, position, pointerId);
}

void PointerRouter::EndPress() {
    SetActive(_pressed.Get(), false);
    _pressed.Reset();
    _dragScroll.Reset();
    _dragging = false;
    _pointerActive = false;
    _activePointer = -1;
    // Runs last, once _pointerActive is false, so only the looks shown by keys return.
    ReapplyActive();
}

void PointerRouter::Up(Point position, int pointerId, VisualElement* target) {
    // Copied before EndPress resets them, because the click decision below needs them.
    ElementRef<VisualElement> pressedRef = _pressed;
    bool pressedHere = _activePointer >= 0;
    bool dragged = _dragging;
    EndPress();
    SetHover(target);
    ElementRef<VisualElement> targetRef = target ? target->Ref() : ElementRef<VisualElement>();
    Dispatch(EventType::PointerUp, target, position, pointerId);

    // Read again through the reference, since a PointerUp handler may have destroyed either
    // element.
    target = targetRef.Get();
    VisualElement* pressed = pressedRef.Get();
    if (!pressedHere || dragged || !target || !pressed || pressed->Document() != &_host)
        return;
    // The click goes to the innermost element that holds both where the press began and where it ended.
    VisualElement* common = pressed;
    // Climbs from the pressed element until it meets or contains the target. A press on one child
    // of a button released on another child clicks the button.
    while (common && common != target && !common->IsAncestorOf(*target))
        common = common->Parent();
    if (common)
        Dispatch(EventType::Click, common, position, pointerId);
}

void PointerRouter::Cancel(int pointerId) {
    if (_activePointer != pointerId)
        return;
    EndPress();
}

void PointerRouter::ReapplyActive() {
    if (_pointerActive)
        SetActive(_pressed.Get(), true);
    for (auto& look : _pressedLooks)
        SetActive(look.Element.Get(), true);
}

void PointerRouter::ShowPressed(VisualElement& element, float lookMs) {
    auto look = std::find_if(_pressedLooks.begin(), _pressedLooks.end(),
                             [&](const PressedLook& l) { return l.Element.Get() == &element; });
    // A repeated press restarts the time instead of adding a second entry for the element.
    if (look != _pressedLooks.end()) {
        look->RemainingMs = lookMs;
    } else {
        PressedLook added{element.Ref(), {}, lookMs};
        for (VisualElement* e = &element; e; e = e->Parent())
            added.Chain.push_back(e->Ref());
        _pressedLooks.push_back(std::move(added));
    }
    SetActive(&element, true);
}

void PointerRouter::StepPressedLooks(float deltaMs) {
    if (_pressedLooks.empty())
        return;
    std::vector<PressedLook> ended;
    std::erase_if(_pressedLooks, [&](PressedLook& look) {
        look.RemainingMs -= deltaMs;
        // A look ends when its time runs out or its element is gone: 100 ms with 60 ms frames ends
        // on the second step.
        if (look.Element && look.RemainingMs > 0)
            return false;
        ended.push_back(std::move(look));
        return true;
    });
    // Uses the chain recorded at the press, because a destroyed element has no parents left to
    // walk.
    for (auto& look : ended)
        for (auto& ref : look.Chain)
            if (VisualElement* e = ref.Get())
                DocumentAccess::SetPseudoState(*e, PseudoActive, false);
    if (!ended.empty())
        ReapplyActive();
}

} // namespace Engine::UI
