#pragma once

#include <memory>

namespace Engine::UI {

class VisualElement;

namespace Detail {
// Shared between an element and the references to it; the element clears it when it dies.
struct ElementAnchor {
    VisualElement* Element = nullptr;
};
} // namespace Detail

// A non-owning reference that becomes null when the element is destroyed. Copyable and cheap; use it
// for elements that may be removed while you still hold on (hover targets, scroll targets, fades).
template <class T = VisualElement> class ElementRef {
public:
    ElementRef() = default;
    explicit ElementRef(std::shared_ptr<Detail::ElementAnchor> anchor) : _anchor(std::move(anchor)) {}

    T* Get() const { return _anchor ? static_cast<T*>(_anchor->Element) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { _anchor.reset(); }
    const std::shared_ptr<Detail::ElementAnchor>& Anchor() const { return _anchor; }

    bool operator==(const ElementRef& o) const { return Get() == o.Get(); }

private:
    std::shared_ptr<Detail::ElementAnchor> _anchor;
};

} // namespace Engine::UI
