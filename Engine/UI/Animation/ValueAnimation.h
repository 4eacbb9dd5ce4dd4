#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine::UI {

class VisualElement;
class AnimationClock;

enum class Easing : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutCubic };

float ApplyEasing(Easing easing, float t);

// A value going from From to To over DurationMs, stepped once per frame by the document that holds its
// element (UIDocument::Update). Every step calls the step callback with the current value; the last
// step passes exactly To and then calls the completion callback. The element owns its animations: an
// animation dies with its element, and does not advance while the element is outside a document.
// An animation advances by the delta of every Update after it starts, including the Update of the
// frame in which it was started.
class ValueAnimation;

// Who holds an animation: its element, which lets go of it when the animation ends or is stopped.
class AnimationOwner {
public:
    virtual void ReleaseAnimation(const ValueAnimation& animation) = 0;

protected:
    ~AnimationOwner() = default;
};

class ValueAnimation {
public:
    using StepCallback = std::function<void(VisualElement&, float)>;

    // owner is element itself, seen as the holder of its animations.
    ValueAnimation(VisualElement& element, AnimationOwner& owner, float from, float to, int durationMs,
                   StepCallback onStep);

    float From() const { return _from; }
    float To() const { return _to; }
    int DurationMs() const { return _durationMs; }
    float ElapsedMs() const { return _elapsedMs; }
    bool IsRunning() const { return _running; }

    void SetEasing(Easing easing) { _easing = easing; }
    void SetOnCompleted(std::function<void()> onCompleted) { _onCompleted = std::move(onCompleted); }
    // Ends the animation where it is; the completion callback is not called.
    void Stop();

private:
    friend class AnimationClock;
    friend class VisualElement;

    // Advances by deltaMs and calls the callbacks; may destroy the element (it clears _element then).
    void Advance(float deltaMs);

    VisualElement* _element;
    AnimationOwner* _owner;
    float _from;
    float _to;
    int _durationMs;
    float _elapsedMs = 0;
    Easing _easing = Easing::Linear;
    bool _running = true;
    StepCallback _onStep;
    std::function<void()> _onCompleted;
    const AnimationClock* _registeredIn = nullptr;
};

// What VisualElement::Animate returns: a weak handle, safe to keep after the animation or its element
// has gone (then every call does nothing).
class AnimationHandle {
public:
    AnimationHandle() = default;
    explicit AnimationHandle(std::weak_ptr<ValueAnimation> animation) : _animation(std::move(animation)) {}

    bool IsRunning() const;
    void Stop();
    AnimationHandle& OnCompleted(std::function<void()> onCompleted);
    AnimationHandle& WithEasing(Easing easing);

private:
    std::weak_ptr<ValueAnimation> _animation;
};

} // namespace Engine::UI
