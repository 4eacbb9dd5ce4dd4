#pragma once
// WelcomeBackPopup: greets a player back to a puzzle already started, with how many of the day's words
// are found ("12 / 47", counted when the popup is drawn).
#include "Code/UI/Library/ScreenPresence.h"
#include "Code/UI/Popups/DayChangePopup.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Popups {

class WelcomeBackPopup : public DayChangePopup {
public:
    static constexpr const char* FoundWordCountLabel = "FoundWordCount";

    // From the start of OnAdded to the start of OnRemoved; the UI manager asks before greeting again.
    static bool IsOnScreen() { return Library::ScreenPresence::IsOnScreen(ScreenName); }
    static constexpr const char* ScreenName = "WelcomeBackPopup";

protected:
    void OnAdded() override;
    const char* PresenceName() const override { return ScreenName; }

private:
    Engine::UI::ElementRef<Engine::UI::Label> _foundWordCount;
};

} // namespace Code::UI::Popups
