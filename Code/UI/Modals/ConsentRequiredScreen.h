#pragma once
// ConsentRequiredScreen: shown instead of the boot screen while the boot waits for the player's
// consent to the platform sign-in, without which there is no daily puzzle. It says so in plain words;
// its one button opens the detailed privacy choices, and a choice that grants the sign-in lets the
// boot go on (the UI manager then brings the boot screen back). Choices that cannot be drawn are said
// so on the screen, with what will help.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI::Modals {

class ConsentRequiredScreen : public Library::Modals::ModalBase {
public:
    static constexpr const char* OpenPrivacyChoicesButton = "OpenPrivacyChoicesButton";
    static constexpr const char* ErrorLabel = "ConsentRequiredErrorLabel";
    static constexpr const char* CannotShowChoicesText =
        "Your privacy choices can't be shown: a part of Tessary is missing or damaged. Reinstall Tessary "
        "to repair it.";

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnOpenPrivacyChoices();

    Library::Elements::ClickBindings _bindings;
    Engine::UI::ElementRef<Engine::UI::Label> _errorLine;
};

} // namespace Code::UI::Modals
