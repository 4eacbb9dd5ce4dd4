#pragma once
// ClosablePopupBase: a popup that closes from its "Close" button or from a click on its background.
// Clicks on the popup's own controls do not close it: its root is a sibling of the background.
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Engine/UI/Elements/Button.h"

namespace Code::UI::Library::Popups {

class ClosablePopupBase : public PopupBase {
public:
    static constexpr const char* CloseButtonId = "Close";

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnClose(Engine::UI::PointerEvent& event);
    void OnCloseClicked();

    Engine::UI::ElementRef<Engine::UI::Button> _closeButton;
    Engine::UI::ElementRef<> _closeBackground;
    Engine::UI::CallbackToken _closeClickedToken = 0;
    Engine::UI::CallbackToken _backgroundToken = 0;
};

} // namespace Code::UI::Library::Popups
