#include "Engine/UI/Elements/Manipulator.h"

#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

Manipulator::~Manipulator() {
    if (_target)
        _target->RemoveManipulator(*this);
}

void Manipulator::Listen(EventType type, std::function<void(PointerEvent&)> callback, Phase phase) {
    if (_target)
        _tokens.push_back(_target->RegisterCallback(type, std::move(callback), phase));
}

void Manipulator::Attach(VisualElement& target) {
    _target = &target;
    OnAttached(target);
}

void Manipulator::Detach() {
    if (!_target)
        return;
    for (CallbackToken token : _tokens)
        _target->UnregisterCallback(token);
    _tokens.clear();
    _target = nullptr;
}

void Manipulator::ForgetTarget() {
    _target = nullptr;
    _tokens.clear();
}

Clickable::Clickable(std::function<void()> onClick) {
    if (onClick)
        Clicked.Add(std::move(onClick));
}

void Clickable::OnAttached(VisualElement&) {
    Listen(EventType::Click, [this](PointerEvent&) { Clicked.Invoke(); });
}

} // namespace Engine::UI
