#pragma once
// ClosablePopupBase: a popup that closes from its "Close" button or from a click on its background.
// Clicks on the popup's own controls do not close it: its root is a sibling of the background. On a
// desktop Escape presses the close button of the popup on top (only the top popup is drawn).
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Elements/KeyBinding.h"
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Engine/UI/Elements/Button.h"

namespace Code::UI::Library::Popups {

class ClosablePopupBase : public PopupBase {
public:
    static constexpr const char* CloseButtonId = "Close";

protected:
    void OnAdded() override;
    void OnRemoved() override;
    // The handlers on the current copy's buttons, the close button's among them; OnRemoved detaches
    // them all. Buttons only: a manipulator of the derived screen dies before these bindings do.
    Elements::ClickBindings& Bindings() { return _bindings; }

private:
    Engine::UI::ElementRef<> _closeBackground;
    Engine::UI::CallbackToken _backgroundToken = 0;
    Elements::ClickBindings _bindings;
    Elements::KeyBinding _escape;
};

} // namespace Code::UI::Library::Popups
