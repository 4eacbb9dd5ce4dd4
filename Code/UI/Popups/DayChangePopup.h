#pragma once
// What the welcome-back and new-puzzle popups share: a continue button that closes the popup, and a
// yesterday button, shown only while yesterday's selection is on the device, that closes the popup
// first and then opens yesterday's key.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"

namespace Code::UI::Popups {

class DayChangePopup : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* ContinueButton = "ContinueButton";
    static constexpr const char* YesterdayButton = "YesterdayButton";

protected:
    void OnAdded() override;

private:
    Engine::Task<void> OnYesterdayButtonClicked();

    Engine::UI::ElementRef<Engine::UI::Button> _continueButton;
    Engine::UI::ElementRef<Engine::UI::Button> _yesterdayButton;
};

} // namespace Code::UI::Popups
