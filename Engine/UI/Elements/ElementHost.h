#pragma once

#include <memory>

namespace Engine::UI {

class FontLibrary;
class ValueAnimation;
struct SelectorFeatures;

// What an element asks of the document it belongs to. UIDocument is the host; elements see only this,
// so the tree never reaches up into the document.
class ElementHost {
public:
    virtual FontLibrary& Fonts() = 0;
    virtual void RequestRepaint() = 0;
    // Brings styles and layout up to date now (ScrollView::ScrollTo needs the layout).
    virtual void ResolvePending() = 0;
    // Steps a started animation with the frames.
    virtual void RegisterAnimation(const std::shared_ptr<ValueAnimation>& animation) = 0;
    // What the selectors of the document's sheets test; an element's own sheet adds to it.
    virtual SelectorFeatures& SelectorsTested() = 0;
    // What every font size is multiplied by (the player's text size).
    virtual float TextScale() const = 0;

protected:
    ~ElementHost() = default;
};

} // namespace Engine::UI
