/*
 * Advances one host's animations by a frame's delta and drops those that ended, expired or left
 * the host. The mark each animation carries keeps it from being listed twice, and is cleared on
 * dropping so that it can register again.
 */
#include "Engine/UI/Document/AnimationClock.h"

#include "Engine/UI/Elements/VisualElement.h"

namespace Engine::UI {

void AnimationClock::Register(const std::shared_ptr<ValueAnimation>& animation) {
    if (animation->_registeredIn == this)
        return;
    animation->_registeredIn = this;
    _animations.push_back(animation);
}

int AnimationClock::Step(float deltaMs) {
    if (_animations.empty())
        return 0;
    int stepped = 0;
    // Callbacks may append while the loop runs; entries from count on are kept but not stepped in
    // this call.
    std::size_t count = _animations.size();
    std::vector<bool> keep(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<ValueAnimation> a = _animations[i].lock();
        if (!a)
            continue;
        if (!a->_running || !a->_element || a->_element->Document() != &_host) {
            // Another clock may have registered the animation since; its mark must then stay.
            if (a->_registeredIn == this)
                a->_registeredIn = nullptr;
            continue;
        }
        a->Advance(deltaMs); // may start animations (appended) or destroy elements
        ++stepped;
        if (a->_running && a->_element)
            keep[i] = true;
        else if (a->_registeredIn == this)
            a->_registeredIn = nullptr;
    }
    std::vector<std::weak_ptr<ValueAnimation>> next;
    next.reserve(_animations.size());
    for (std::size_t i = 0; i < _animations.size(); ++i)
        if (i >= count || keep[i])
            next.push_back(_animations[i]);
    _animations = std::move(next);
    return stepped;
}

} // namespace Engine::UI
