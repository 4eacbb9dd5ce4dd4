#pragma once
// HintToolsModal: the hint screen's tools, as tabs: a grid of the words still to find by first letter
// and length, and their two-letter beginnings. Opened from the hint screen; its close button (on a
// desktop also Escape) goes back there. The page in view follows every word found and every new day.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Elements/KeyBinding.h"
#include "Code/UI/Library/Modals/TabbedModalBase.h"
#include "Code/UI/Library/ScreenPresence.h"
#include "Engine/Core/Event.h"

namespace Code::UI::Modals {

class HintToolsModal : public Library::Modals::TabbedModalBase {
public:
    static constexpr const char* ScreenName = "HintToolsModal";
    static constexpr const char* CloseButton = "CloseButton";

    static bool IsOnScreen() { return Library::ScreenPresence::IsOnScreen(ScreenName); }

protected:
    void OnAdded() override;
    void OnRemoved() override;
    const char* PresenceName() const override { return ScreenName; }

private:
    void RefreshPage();
    void OnCloseClicked();

    Library::Elements::ClickBindings _bindings;
    Library::Elements::KeyBinding _escape;
    Engine::ListenerToken _wordFoundToken = 0, _puzzleChangedToken = 0;
};

} // namespace Code::UI::Modals
