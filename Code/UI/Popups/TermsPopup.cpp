/*
 * Asks for acceptance of the terms and opens the two pages from their labels. The click handler
 * does not close the popup: it only calls AcceptTerms, and Close runs from the listener on
 * TermsAccepted, so an acceptance made elsewhere closes the popup too.
 */
#include "Code/UI/Popups/TermsPopup.h"

#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"

namespace Code::UI::Popups {

using Engine::UI::Button;
using Engine::UI::Label;
using Library::Elements::Require;
using Services::ToSPP::TermsService;

TermsPopup::TermsPopup()
    : _termsClickable([] { Engine::Application::OpenURL(TermsService::TermsURL()); }),
      _privacyClickable([] { Engine::Application::OpenURL(TermsService::PrivacyURL()); }) {}

void TermsPopup::OnAdded() {
    auto& confirm = Require<Button>(*Instance(), ConfirmButton, "terms popup");
    auto& terms = Require<Label>(*Instance(), TermsLabel, "terms popup");
    auto& privacy = Require<Label>(*Instance(), PrivacyLabel, "terms popup");
    auto& lastUpdated = Require<Label>(*Instance(), LastUpdatedLabel, "terms popup");
    // The only element kept as a member, because OnClicked needs it later; the others are used
    // only within this method.
    _errorLine = Engine::UI::MakeRef(Require<Label>(*Instance(), ErrorLabel, "terms popup"));

    lastUpdated.SetText(std::string("Last updated on: ") + TermsService::LastUpdated);
    _acceptedToken = TermsService::TermsAccepted.Add([this] { Close(); });
    _bindings.Attach(terms, _termsClickable);
    _bindings.Attach(privacy, _privacyClickable);
    _bindings.Bind(confirm, [this] { OnClicked(); });
}

void TermsPopup::OnRemoved() {
    _bindings.UnbindAll();
    // A removed popup must not close itself again when the terms are accepted later.
    TermsService::TermsAccepted.Remove(_acceptedToken);
}

void TermsPopup::OnDestroy() {
    PopupBase::OnDestroy();
    // Covers a popup that is destroyed without OnRemoved having run. When both run, the same token
    // is removed twice.
    TermsService::TermsAccepted.Remove(_acceptedToken);
}

void TermsPopup::OnClicked() {
    try {
        TermsService::Instance()->AcceptTerms();
    } catch (const std::exception& e) {
        // Not stored, so the boot still waits: the popup stays, and says why nothing happened.
        Engine::Debug::LogError("error accepting terms: " + Engine::DescribeError(e));
        // The confirm button stays bound, so the player can try again; another failure just sets
        // the same text.
        if (auto* line = _errorLine.Get()) {
            line->SetText(SaveFailedText);
            line->Style().SetDisplay(Engine::UI::DisplayMode::Flex);
        }
    }
}

} // namespace Code::UI::Popups
