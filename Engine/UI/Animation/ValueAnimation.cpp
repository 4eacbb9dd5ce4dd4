/*
 * Turns elapsed time into an eased value and passes it to a step callback. The clock calls Advance
 * with each frame's delta; progress is capped at 1, and the last step releases the animation from
 * its owner before it reports completion. Handles reach the animation through a weak pointer, so
 * their calls do nothing once it has expired.
 */
#include "Engine/UI/Animation/ValueAnimation.h"

#include <algorithm>

namespace Engine::UI {

float ApplyEasing(Easing easing, float t) {
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::InQuad:
        return t * t;
    case Easing::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Easing::InOutQuad:
        // The halves meet: t = 0.5 takes the second branch and gives 1 - 2 * 0.25 = 0.5.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Easing::OutCubic:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case Easing::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    }
    return t;
}

ValueAnimation::ValueAnimation(VisualElement& element, AnimationOwner& owner, float from, float to,
                               int durationMs, StepCallback onStep)
    : _element(&element), _owner(&owner), _from(from), _to(to), _durationMs(std::max(0, durationMs)),
      _onStep(std::move(onStep)) {}

void ValueAnimation::Stop() {
    if (!_running)
        return;
    _running = false;
    if (_owner)
        _owner->ReleaseAnimation(*this);
}

void ValueAnimation::Advance(float deltaMs) {
    if (!_running || !_element)
        return;
    _elapsedMs += deltaMs;
    // A zero duration ends on the first step without a division by zero; 150 ms of 200 gives t =
    // 0.75.
    float t = _durationMs == 0 ? 1.0f : std::min(1.0f, _elapsedMs / static_cast<float>(_durationMs));
    bool done = t >= 1.0f;
    float value = done ? _to : _from + (_to - _from) * ApplyEasing(_easing, t);
    // Cleared before the callback, so that a Stop from inside it returns early instead of
    // releasing the animation first.
    if (done)
        _running = false;
    if (_onStep)
        _onStep(*_element, value);
    if (!done)
        return;
    // The owner may drop its reference here; the clock's shared pointer keeps this object alive
    // for the completion call.
    if (_owner)
        _owner->ReleaseAnimation(*this);
    if (_onCompleted)
        _onCompleted();
}

bool AnimationHandle::IsRunning() const {
    auto a = _animation.lock();
    return a && a->IsRunning();
}

void AnimationHandle::Stop() {
    if (auto a = _animation.lock())
        a->Stop();
}

AnimationHandle& AnimationHandle::OnCompleted(std::function<void()> onCompleted) {
    if (auto a = _animation.lock())
        a->SetOnCompleted(std::move(onCompleted));
    return *this;
}

AnimationHandle& AnimationHandle::WithEasing(Easing easing) {
    if (auto a = _animation.lock())
        a->SetEasing(easing);
    return *this;
}

} // namespace Engine::UI
