#include "Engine/UI/Elements/Manipulator.h"

#include "Engine/UI/Elements/VisualElement.h"

#include <algorithm>

namespace Engine::UI {

Manipulator::~Manipulator() {
    Detach();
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
    auto& list = _target->_manipulators;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    _target = nullptr;
}

Clickable::Clickable(std::function<void()> onClick) {
    if (onClick)
        Clicked.Add(std::move(onClick));
}

void Clickable::OnAttached(VisualElement&) {
    Listen(EventType::Click, [this](PointerEvent&) { Clicked.Invoke(); });
}

} // namespace Engine::UI
