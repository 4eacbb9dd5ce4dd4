#pragma once
// FullscreenElement: a screen that covers the whole layer; its root carries the class "fullscreen".
#include "Code/UI/Library/Elements/UIElement.h"

namespace Code::UI::Library::Elements {

class FullscreenElement : public UIElement {
public:
    static constexpr const char* FullscreenClass = "fullscreen";
    void Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent) override;
};

} // namespace Code::UI::Library::Elements
