/*
 * Leads the player from this screen to the privacy choices, and shows an error line when no dialog
 * came up. OnAdded finds the line and binds the button; OnRemoved releases the click.
 */
#include "Code/UI/Modals/ConsentRequiredScreen.h"

#include "Code/Services/CMP/CmpService.h"
#include "Sdk/Consent/ConsentManager.h"

namespace Code::UI::Modals {

using Library::Elements::Require;

void ConsentRequiredScreen::OnAdded() {
    auto& open =
        Require<Engine::UI::Button>(*Instance(), OpenPrivacyChoicesButton, "consent required screen");
    _errorLine =
        Engine::UI::MakeRef(Require<Engine::UI::Label>(*Instance(), ErrorLabel, "consent required screen"));
    _bindings.Bind(open, [this] { OnOpenPrivacyChoices(); });
}

void ConsentRequiredScreen::OnRemoved() {
    _bindings.UnbindAll();
}

void ConsentRequiredScreen::OnOpenPrivacyChoices() {
    // The dialog must be open by the time this call returns: the check below runs at once and
    // takes a closed dialog for a failure.
    if (auto* cmp = Services::CMP::CmpService::Instance())
        cmp->ShowPrivacySettings();
    // The choices are this screen's only way on: when they cannot be drawn, the player learns what helps.
    if (Sdk::Consent::ConsentManager::IsDialogOpen())
        return;
    if (auto* line = _errorLine.Get()) {
        line->SetText(CannotShowChoicesText);
        line->Style().SetDisplay(Engine::UI::DisplayMode::Flex);
    }
}

} // namespace Code::UI::Modals
