#pragma once

#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Input/KeyEvent.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

class ElementHost;
class VisualElement;

// Key routing for one document: Tab and Shift+Tab move the focus over what a tap could reach now, in
// reading order; Enter and Space press the focused element while it can still be tapped; every other
// key, and those two without a focus, go to the key listeners, newest first, until one takes it.
class KeyRouter {
public:
    static constexpr const char* FocusedClass = "focused";

    // press: how the document presses an element (as a tap at its centre would).
    KeyRouter(VisualElement& root, ElementHost& host, std::function<void(VisualElement&)> press);

    void KeyDown(const KeyEvent& key);

    VisualElement* Focused() const { return _focused.Get(); }
    VisualElement* MoveFocus(bool forward);
    void ClearFocus();
    // Buttons and elements with a click manipulator that a tap could reach now, in reading order.
    std::vector<VisualElement*> FocusOrder();

    int AddListener(std::function<bool(const KeyEvent&)> listener);
    void RemoveListener(int token);

private:
    // Asks the listeners, newest first; one that fails took the key (it is logged).
    void Offer(const KeyEvent& key);

    VisualElement& _root;
    ElementHost& _host;
    std::function<void(VisualElement&)> _press;
    ElementRef<VisualElement> _focused;

    struct Listener {
        int Token = 0;
        std::function<bool(const KeyEvent&)> OnKey;
        bool Removed = false;
    };
    std::vector<std::shared_ptr<Listener>> _listeners;
    int _nextToken = 1;
};

} // namespace Engine::UI
