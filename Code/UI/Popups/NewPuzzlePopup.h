#pragma once
// NewPuzzlePopup: tells the player that a new day's puzzle has replaced the one on screen.
#include "Code/UI/Library/ScreenPresence.h"
#include "Code/UI/Popups/DayChangePopup.h"

namespace Code::UI::Popups {

class NewPuzzlePopup : public DayChangePopup {
public:
    // From the start of OnAdded to the start of OnRemoved; the UI manager asks before announcing again.
    static bool IsOnScreen() { return Library::ScreenPresence::IsOnScreen(ScreenName); }
    static constexpr const char* ScreenName = "NewPuzzlePopup";

protected:
    const char* PresenceName() const override { return ScreenName; }
};

} // namespace Code::UI::Popups
