#pragma once
// TermsPopup: asks the player to accept the terms of service and the privacy policy while the boot
// waits for it. No close button, and a tap on its background does nothing: only the confirm button
// closes it (once the acceptance is stored). The terms and privacy labels open their pages. An
// acceptance that cannot be stored leaves the popup open with a line that says so.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Popups/PopupBase.h"
#include "Engine/UI/Elements/Button.h"
#include "Engine/UI/Elements/Label.h"
#include "Engine/UI/Elements/Manipulator.h"

namespace Code::UI::Popups {

class TermsPopup : public Library::Popups::PopupBase {
public:
    static constexpr const char* ConfirmButton = "ConfirmButton";
    static constexpr const char* TermsLabel = "TermsLabel";
    static constexpr const char* PrivacyLabel = "PrivacyLabel";
    static constexpr const char* LastUpdatedLabel = "LastUpdatedLabel";
    static constexpr const char* ErrorLabel = "TermsErrorLabel";
    static constexpr const char* SaveFailedText =
        "Couldn't save your answer on this device. Free some storage space, then tap the button again.";

    TermsPopup();

protected:
    void OnAdded() override;
    void OnRemoved() override;
    // TermsAccepted is process-wide: a popup destroyed while drawn must not be called on it.
    void OnDestroy() override;

private:
    void OnClicked();

    Engine::UI::Clickable _termsClickable, _privacyClickable;
    Library::Elements::ClickBindings _bindings; // after the manipulators it detaches
    Engine::ListenerToken _acceptedToken = 0;
    Engine::UI::ElementRef<Engine::UI::Label> _errorLine;
};

} // namespace Code::UI::Popups
