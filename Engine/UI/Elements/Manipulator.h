#pragma once

#include "Engine/UI/Elements/ElementBehaviour.h"
#include "Engine/UI/Input/UIEvent.h"

#include <functional>
#include <vector>

namespace Engine::UI {

class VisualElement;

// Behaviour attached to one element at a time (VisualElement::AddManipulator). The manipulator is
// owned elsewhere and may outlive or predate its targets: destroying either side detaches it.
class Manipulator : public ElementBehaviour {
public:
    virtual ~Manipulator();
    Manipulator(const Manipulator&) = delete;
    Manipulator& operator=(const Manipulator&) = delete;

    VisualElement* Target() const { return _target; }

protected:
    Manipulator() = default;

    // Called when attached; register the callbacks with Listen (they are removed on detach).
    virtual void OnAttached(VisualElement& target) = 0;
    void Listen(EventType type, std::function<void(PointerEvent&)> callback, Phase phase = Phase::BubbleUp);

private:
    // The element attaches and detaches it, keeping its list of manipulators.
    VisualElement* AttachedTo() const override { return _target; }
    void Attach(VisualElement& target) override;
    void Detach() override;
    void ForgetTarget() override;

    VisualElement* _target = nullptr;
    std::vector<CallbackToken> _tokens;
};

// Turns a click on its target (pointer down and up on it) into Clicked.
class Clickable final : public Manipulator {
public:
    Clickable() = default;
    explicit Clickable(std::function<void()> onClick);
    ~Clickable() override = default;

    Event<> Clicked;

protected:
    void OnAttached(VisualElement& target) override;
};

} // namespace Engine::UI
