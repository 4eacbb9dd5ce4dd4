#pragma once
// ConsentRequiredScreen: shown instead of the boot screen while the boot waits for the player's
// consent to the platform sign-in, without which there is no daily puzzle. It says so in plain words;
// its one button opens the detailed privacy choices, and a choice that grants the sign-in lets the
// boot go on (the UI manager then brings the boot screen back).
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Modals/ModalBase.h"

namespace Code::UI::Modals {

class ConsentRequiredScreen : public Library::Modals::ModalBase {
public:
    static constexpr const char* OpenPrivacyChoicesButton = "OpenPrivacyChoicesButton";

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnOpenPrivacyChoices();

    Library::Elements::ClickBindings _bindings;
};

} // namespace Code::UI::Modals
