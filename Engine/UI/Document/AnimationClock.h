#pragma once

#include "Engine/UI/Animation/ValueAnimation.h"

#include <memory>
#include <vector>

namespace Engine::UI {

class ElementHost;

// Steps the value animations of one document's elements with its frames. It holds them weakly: an
// animation lives with its element, and one whose element left the document is dropped until the
// element comes back (which registers it again).
class AnimationClock {
public:
    explicit AnimationClock(const ElementHost& host) : _host(host) {}

    void Register(const std::shared_ptr<ValueAnimation>& animation);
    // Advances every running animation by deltaMs; returns how many it stepped. A step may start
    // animations (stepped from the next frame) or destroy elements.
    int Step(float deltaMs);

private:
    const ElementHost& _host;
    std::vector<std::weak_ptr<ValueAnimation>> _animations;
};

} // namespace Engine::UI
