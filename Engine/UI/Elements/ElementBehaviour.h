#pragma once
// ElementBehaviour: the element's side of a behaviour attached to it (a Manipulator). The element
// attaches it, lets it go, and tells it when the element dies; it needs to know nothing more of it.
namespace Engine::UI {

class VisualElement;

class ElementBehaviour {
protected:
    virtual ~ElementBehaviour() = default;

private:
    friend class VisualElement;
    // The element it is on; null when on none.
    virtual VisualElement* AttachedTo() const = 0;
    virtual void Attach(VisualElement& target) = 0;
    virtual void Detach() = 0;
    // Its element is being destroyed: forget it and the callbacks it holds there, unregistering none.
    virtual void ForgetTarget() = 0;
};

} // namespace Engine::UI
