#include "Code/UI/Modals/ConsentRequiredScreen.h"

#include "Code/Services/CMP/CmpService.h"

namespace Code::UI::Modals {

using Library::Elements::Require;

void ConsentRequiredScreen::OnAdded() {
    auto& open =
        Require<Engine::UI::Button>(*Instance(), OpenPrivacyChoicesButton, "consent required screen");
    _bindings.Bind(open, [this] { OnOpenPrivacyChoices(); });
}

void ConsentRequiredScreen::OnRemoved() {
    _bindings.UnbindAll();
}

void ConsentRequiredScreen::OnOpenPrivacyChoices() {
    if (auto* cmp = Services::CMP::CmpService::Instance())
        cmp->ShowPrivacySettings();
}

} // namespace Code::UI::Modals
