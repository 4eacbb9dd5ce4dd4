#pragma once

#include "Engine/Core/Event.h"
#include "Engine/UI/Base/Geometry.h"

#include <cstdint>

namespace Engine::UI {

class VisualElement;

// Identifies one registered callback (pointer callbacks of elements, Event listeners); unique within
// the process, never 0.
using CallbackToken = ListenerToken;

enum class EventType : std::uint8_t { PointerDown, PointerMove, PointerUp, Click };

// When a registered callback runs: TrickleDown runs from the root down to the target;
// BubbleUp (the normal phase) runs at the target and then up to the root.
enum class Phase : std::uint8_t { BubbleUp, TrickleDown };

// One pointer event on its way through the tree. Positions are logical pixels of the document.
struct PointerEvent {
    EventType Type = EventType::Click;
    Point Position;
    int PointerId = 0;
    VisualElement* Target = nullptr;        // the element under the pointer (for Click: the clicked one)
    VisualElement* CurrentTarget = nullptr; // the element whose callback is running
    Phase CurrentPhase = Phase::TrickleDown;

    // No further element receives the event; the current element's other callbacks still run.
    void StopPropagation() { _stopped = true; }
    bool IsPropagationStopped() const { return _stopped; }

private:
    bool _stopped = false;
};

} // namespace Engine::UI
