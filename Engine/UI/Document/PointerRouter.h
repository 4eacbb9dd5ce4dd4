#pragma once

#include "Engine/UI/Base/Geometry.h"
#include "Engine/UI/Elements/ElementRef.h"

#include <vector>

namespace Engine::UI {

class ElementHost;
class VisualElement;

// The pointer's state machine for one document: hover, the press and its :active look, the drag of a
// scroll view, and the click a press and release make. One pointer at a time: another is ignored while
// one is pressed. It also keeps the :active look a key press shows (ShowPressed), since both press the
// same elements and may share ancestors.
//
// The document finds the target (a hit test on a current tree) and hands it in.
class PointerRouter {
public:
    // How far a press may travel over a scroll view before it becomes a drag instead of a click.
    static constexpr float DragThreshold = 8.0f;

    explicit PointerRouter(const ElementHost& host) : _host(host) {}

    // False for a second pointer while one is pressed.
    bool Accepts(int pointerId) const { return _activePointer < 0 || pointerId == _activePointer; }
    void Down(Point position, int pointerId, VisualElement* target);
    void Move(Point position, int pointerId, VisualElement* target);
    void Up(Point position, int pointerId, VisualElement* target);
    void Cancel(int pointerId);
    // Nothing is hovered.
    void Leave() { SetHover(nullptr); }

    // Shows element :active for lookMs of frame time (a key pressed it).
    void ShowPressed(VisualElement& element, float lookMs);
    void StepPressedLooks(float deltaMs);

private:
    void SetHover(VisualElement* target);
    static void SetActive(VisualElement* pressed, bool on);
    // After a press ends: :active again on what the pointer or a key still holds (they may share ancestors).
    void ReapplyActive();
    void EndPress();

    const ElementHost& _host;
    std::vector<ElementRef<VisualElement>> _hoverChain;
    ElementRef<VisualElement> _pressed;
    int _activePointer = -1;
    Point _pressPosition;
    Point _lastPointer;
    ElementRef<VisualElement> _dragScroll; // the ScrollView a press may drag
    bool _dragging = false;
    bool _pointerActive = false; // the pressed element shows :active (the pointer is still over it)

    struct PressedLook {
        ElementRef<VisualElement> Element;
        std::vector<ElementRef<VisualElement>> Chain; // it and its ancestors, let go even if it is destroyed
        float RemainingMs = 0;
    };
    std::vector<PressedLook> _pressedLooks;
};

} // namespace Engine::UI
