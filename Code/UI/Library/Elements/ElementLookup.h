#pragma once
// What screens find in their template copy and bind to its buttons. A missing element is a template
// fault: Require (and RequireRef) names it. ClickBindings remembers every handler attached, so OnRemoved
// detaches them all in one call, also from elements that died meanwhile.
#include "Engine/Core/Error.h"
#include "Engine/Core/Event.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/Manipulator.h"
#include "Engine/UI/Elements/VisualElement.h"

#include <functional>
#include <string>
#include <vector>

namespace Code::UI::Library::Elements {

// The element named name (and of type T) below root; throws naming the screen when there is none.
template <class T = Engine::UI::VisualElement>
T& Require(Engine::UI::VisualElement& root, const std::string& name, const char* screen) {
    if (T* found = root.Q<T>(name))
        return *found;
    throw Engine::Error(std::string(screen) + " template has no element named " + name + ".");
}

// The same element, as a reference that turns null when it is destroyed.
template <class T = Engine::UI::VisualElement>
Engine::UI::ElementRef<T> RequireRef(Engine::UI::VisualElement& root, const std::string& name,
                                     const char* screen) {
    return Engine::UI::MakeRef(Require<T>(root, name, screen));
}

class ClickBindings {
public:
    ClickBindings() = default;
    ClickBindings(const ClickBindings&) = delete;
    ClickBindings& operator=(const ClickBindings&) = delete;
    ~ClickBindings() { UnbindAll(); }

    void Bind(Engine::UI::Button& button, std::function<void()> handler) {
        _buttons.push_back({Engine::UI::MakeRef(button), button.Clicked.Add(std::move(handler))});
    }
    // A manipulator owned by the screen (made once), attached to an element of the current copy.
    void Attach(Engine::UI::VisualElement& element, Engine::UI::Manipulator& manipulator) {
        element.AddManipulator(manipulator);
        _manipulators.push_back({element.Ref(), &manipulator});
    }
    void Unbind(Engine::UI::Button& button) {
        std::erase_if(_buttons, [&](const BoundButton& b) {
            if (b.Button.Get() != &button)
                return false;
            button.Clicked.Remove(b.Token);
            return true;
        });
    }
    void UnbindAll() {
        for (auto& b : _buttons)
            if (auto* button = b.Button.Get())
                button->Clicked.Remove(b.Token);
        for (auto& m : _manipulators)
            if (auto* element = m.Element.Get())
                element->RemoveManipulator(*m.Manipulator);
        _buttons.clear();
        _manipulators.clear();
    }

private:
    struct BoundButton {
        Engine::UI::ElementRef<Engine::UI::Button> Button;
        Engine::ListenerToken Token;
    };
    struct AttachedManipulator {
        Engine::UI::ElementRef<> Element;
        Engine::UI::Manipulator* Manipulator;
    };
    std::vector<BoundButton> _buttons;
    std::vector<AttachedManipulator> _manipulators;
};

} // namespace Code::UI::Library::Elements
