#pragma once
// NewPuzzlePopup: tells the player that a new day's puzzle has replaced the one on screen.
#include "Code/UI/Popups/DayChangePopup.h"

namespace Code::UI::Popups {

class NewPuzzlePopup : public DayChangePopup {
public:
    // From the start of OnAdded to the start of OnRemoved; the UI manager asks before announcing again.
    static bool IsOnScreen() { return _onScreen; }

protected:
    void OnAdded() override {
        _onScreen = true;
        DayChangePopup::OnAdded();
    }
    void OnRemoved() override {
        _onScreen = false;
        DayChangePopup::OnRemoved();
    }
    void OnDestroy() override { _onScreen = false; }

private:
    static inline bool _onScreen = false;
};

} // namespace Code::UI::Popups
