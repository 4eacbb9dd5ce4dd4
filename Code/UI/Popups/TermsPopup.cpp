#include "Code/UI/Popups/TermsPopup.h"

#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"

namespace Code::UI::Popups {

using Services::ToSPP::TermsService;

namespace {
template <class T> T& Find(Engine::UI::VisualElement& in, const char* name) {
    auto* e = in.Q<T>(name);
    if (!e)
        throw Engine::Error(std::string("terms popup template has no element named ") + name + ".");
    return *e;
}
} // namespace

TermsPopup::TermsPopup()
    : _termsClickable([] { Engine::Application::OpenURL(TermsService::TermsURL()); }),
      _privacyClickable([] { Engine::Application::OpenURL(TermsService::PrivacyURL()); }) {}

void TermsPopup::OnAdded() {
    auto& confirm = Find<Engine::UI::Button>(*Instance(), ConfirmButton);
    auto& terms = Find<Engine::UI::Label>(*Instance(), TermsLabel);
    auto& privacy = Find<Engine::UI::Label>(*Instance(), PrivacyLabel);
    auto& lastUpdated = Find<Engine::UI::Label>(*Instance(), LastUpdatedLabel);
    _confirmButton = Library::Elements::ElementRefOf(&confirm);
    _termsLabel = Library::Elements::ElementRefOf(&terms);
    _privacyLabel = Library::Elements::ElementRefOf(&privacy);
    _lastUpdatedLabel = Library::Elements::ElementRefOf(&lastUpdated);

    lastUpdated.SetText(std::string("Last updated on: ") + TermsService::LastUpdated);
    _acceptedToken = TermsService::TermsAccepted.Add([this] { Close(); });
    terms.AddManipulator(_termsClickable);
    privacy.AddManipulator(_privacyClickable);
    _confirmToken = confirm.Clicked.Add([this] { OnClicked(); });
}

void TermsPopup::OnRemoved() {
    if (auto* confirm = _confirmButton.Get())
        confirm->Clicked.Remove(_confirmToken);
    if (auto* terms = _termsLabel.Get())
        terms->RemoveManipulator(_termsClickable);
    if (auto* privacy = _privacyLabel.Get())
        privacy->RemoveManipulator(_privacyClickable);
    // Not in the listed steps of OnRemoved, but a removed popup must not close itself again.
    TermsService::TermsAccepted.Remove(_acceptedToken);
}

void TermsPopup::OnDestroy() {
    TermsService::TermsAccepted.Remove(_acceptedToken);
}

void TermsPopup::OnClicked() {
    TermsService::Instance()->AcceptTerms();
}

void TermsPopup::Close() {
    Engine::RunDetached(*this, Destroy());
}

} // namespace Code::UI::Popups
