#pragma once
// CompletionistPopup: congratulates the player on finding every word of the day and offers to share it.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Engine/UI/Elements/Label.h"

#include <string>

namespace Code::UI::Popups {

class CompletionistPopup : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* ShareButton = "ShareButton";
    // Where the desktop says that the share went to the clipboard.
    static constexpr const char* ShareNoteLabel = "ShareNote";

    // The main screen's share text for a complete puzzle: title "The Completionist" at 100%, with the
    // game day ("yyyy-MM-dd").
    static std::string ShareText(const std::string& date);

    bool DescribesTheDay() const override { return true; }

protected:
    void OnAdded() override;

private:
    void OnShareButtonClicked();

    Engine::UI::ElementRef<Engine::UI::Button> _shareButton;
    Engine::UI::ElementRef<Engine::UI::Label> _shareNote;
    // The game day the popup congratulates on, taken when it is drawn: a share after 05:00 UTC still
    // names the day that was completed.
    std::string _day;
};

} // namespace Code::UI::Popups
