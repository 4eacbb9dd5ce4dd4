/*
 * Routes key presses to focus movement, the focused element or the registered listeners. Tab keys
 * move the focus; Enter and Space press the focused element while it can still be reached, and
 * other keys go to the listeners, newest first, until one takes them. The focus order is worked
 * out afresh from the tree on each use, so nothing has to be updated when elements move or vanish.
 * The focus itself is a reference plus a class on the element, and the two are changed together.
 */
#include "Engine/UI/Document/KeyRouter.h"

#include "Engine/Core/Guarded.h"
#include "Engine/UI/Document/EventPath.h"
#include "Engine/UI/Elements/DocumentAccess.h"
#include "Engine/UI/Elements/ScrollView.h"

#include <algorithm>

namespace Engine::UI {

KeyRouter::KeyRouter(VisualElement& root, ElementHost& host, std::function<void(VisualElement&)> press)
    : _root(root), _host(host), _press(std::move(press)) {}

void KeyRouter::KeyDown(const KeyEvent& key) {
    if (key.Key == "Tab" || key.Key == "Shift+Tab") {
        MoveFocus(key.Key == "Tab");
        return;
    }
    if ((key.Key == "Enter" || key.Key == "Space") && _focused) {
        VisualElement* focused = _focused.Get();
        auto order = FocusOrder();
        if (std::find(order.begin(), order.end(), focused) != order.end()) {
            // A held key presses once; its repeats end here too and do not reach the listeners.
            if (!key.Repeat)
                _press(*focused);
            return;
        }
        ClearFocus(); // covered or gone: the key means what it means without a focus
    }
    Offer(key);
}

void KeyRouter::Offer(const KeyEvent& key) {
    // The copied shared pointers keep each entry alive during the walk, even one that a listener
    // removes.
    auto listeners = _listeners; // listeners may add or remove listeners
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        if ((*it)->Removed)
            continue;
        bool taken = true; // a listener that fails took the key: it is logged, and no one else acts on it
        RunGuarded([&] { taken = (*it)->OnKey(key); });
        if (taken)
            return;
    }
}

int KeyRouter::AddListener(std::function<bool(const KeyEvent&)> listener) {
    auto entry = std::make_shared<Listener>();
    entry->Token = _nextToken++;
    entry->OnKey = std::move(listener);
    _listeners.push_back(std::move(entry));
    return _listeners.back()->Token;
}

void KeyRouter::RemoveListener(int token) {
    std::erase_if(_listeners, [&](const std::shared_ptr<Listener>& e) {
        if (e->Token != token)
            return false;
        // The entry may still be in the copy that Offer is walking; the flag makes it skip the
        // entry there.
        e->Removed = true;
        return true;
    });
}

namespace {
// Reading order: rows from the top (a box whose centre lies within a row's first box joins that row),
// each from the left.
std::vector<VisualElement*> InReadingOrder(const std::vector<VisualElement*>& found) {
    std::vector<std::pair<VisualElement*, Rect>> boxes;
    for (auto* e : found)
        boxes.emplace_back(e, e->WorldBound());
    std::stable_sort(boxes.begin(), boxes.end(), [](auto& a, auto& b) { return a.second.Y < b.second.Y; });
    std::vector<VisualElement*> order;
    for (std::size_t i = 0; i < boxes.size();) {
        const Rect& first = boxes[i].second;
        std::size_t end = i + 1;
        while (end < boxes.size()) {
            float centre = boxes[end].second.Y + boxes[end].second.Height / 2;
            // With a first box from Y 0 to 40, a box centred at 30 joins the row and one centred
            // at 45 starts the next. The comparison stays with the first box, so a row does not
            // grow downwards as boxes join.
            if (centre > first.Bottom())
                break;
            ++end;
        }
        std::stable_sort(boxes.begin() + static_cast<std::ptrdiff_t>(i),
                         boxes.begin() + static_cast<std::ptrdiff_t>(end),
                         [](auto& a, auto& b) { return a.second.X < b.second.X; });
        for (std::size_t k = i; k < end; ++k)
            order.push_back(boxes[k].first);
        i = end;
    }
    return order;
}
} // namespace

std::vector<VisualElement*> KeyRouter::FocusOrder() {
    // Comes before the walk because the hit tests below need current styles and layout.
    _host.ResolvePending();
    std::vector<VisualElement*> found;
    std::function<void(VisualElement&)> walk = [&](VisualElement& e) {
        const ComputedStyle& s = e.ResolvedStyle();
        // Leaves out the whole subtree, whereas the picking and visibility tests below rule out
        // only the element itself.
        if (s.Display == DisplayMode::None || s.Opacity <= 0)
            return;
        bool tappable = e.TypeName() == "Button" || DocumentAccess::HasManipulators(e);
        // The hit test also drops elements that are covered or clipped at their centre.
        if (tappable && e.GetPickingMode() == PickingMode::Position &&
            s.Visibility == VisibilityMode::Visible && HitAtCentre(_root, e).Reaches)
            found.push_back(&e);
        for (std::size_t i = 0; i < e.HierarchyChildCount(); ++i)
            walk(e.HierarchyChildAt(i));
    };
    walk(_root);
    return InReadingOrder(found);
}

VisualElement* KeyRouter::MoveFocus(bool forward) {
    auto order = FocusOrder();
    VisualElement* current = _focused.Get();
    if (current)
        current->RemoveClass(FocusedClass);
    if (order.empty()) {
        _focused.Reset();
        return nullptr;
    }
    auto at = std::find(order.begin(), order.end(), current);
    std::size_t next;
    // Without a focus, or with one no longer in the order, Tab starts at the first element and
    // Shift+Tab at the last.
    if (at == order.end())
        next = forward ? 0 : order.size() - 1;
    else {
        auto index = static_cast<std::size_t>(at - order.begin());
        // The size is added before 1 is taken away so that the unsigned index cannot wrap below
        // zero: from 0 of 4, going back gives 3 % 4 = 3.
        next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    }
    VisualElement* target = order[next];
    target->AddClass(FocusedClass);
    _focused = target->Ref();
    // The search starts at the parent, so a focused scroll view is not asked to scroll to itself.
    if (ScrollView* view = EnclosingScrollView(target->Parent()))
        view->ScrollTo(*target);
    return target;
}

void KeyRouter::ClearFocus() {
    if (auto* e = _focused.Get())
        e->RemoveClass(FocusedClass);
    _focused.Reset();
}

} // namespace Engine::UI
