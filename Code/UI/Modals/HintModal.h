#pragma once
// HintModal: the full screen of hints, one per word still to be found (the word without its last letter),
// with how many words are found. Built when shown; the close button (on a desktop also Escape) goes back to
// the main screen; the tools button opens the grid and beginnings of the words still to find.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Elements/KeyBinding.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/ScreenPresence.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Modals {

class HintModal : public Library::Modals::ModalBase {
public:
    static constexpr const char* FoundWordCount = "FoundWordCount";
    static constexpr const char* CloseButton = "CloseButton";
    static constexpr const char* RemainingContainer = "RemainingContainer";
    static constexpr const char* HintToolsButton = "HintToolsButton";
    static constexpr const char* HintClass = "hint";

    // From OnAdded to OnRemoved; the UI manager does not greet a player over the hints.
    static bool IsOnScreen() { return Library::ScreenPresence::IsOnScreen(ScreenName); }
    static constexpr const char* ScreenName = "HintModal";

protected:
    void OnAdded() override;
    void OnRemoved() override;
    const char* PresenceName() const override { return ScreenName; }

private:
    void SetRemainingWords();
    void OnCloseClicked();
    void OnHintToolsClicked();

    Engine::UI::ElementRef<Engine::UI::Label> _foundWordCount;
    Engine::UI::ElementRef<Engine::UI::Button> _closeButton;
    Engine::UI::ElementRef<> _remainingContainer;
    Library::Elements::ClickBindings _bindings;
    Library::Elements::KeyBinding _escape;
};

} // namespace Code::UI::Modals
