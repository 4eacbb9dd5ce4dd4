#include "Code/UI/Popups/SettingsPopup.h"

#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Code/UI/UIManager.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Popups {

using Engine::UI::Button;
using Engine::UI::Label;
using Library::Elements::RequireRef;
using Services::ToSPP::TermsService;

SettingsPopup::SettingsPopup()
    : _termsClickable([] { Engine::Application::OpenURL(TermsService::TermsURL()); }),
      _privacyClickable([] { Engine::Application::OpenURL(TermsService::PrivacyURL()); }) {}

void SettingsPopup::OnAdded() {
    ClosablePopupBase::OnAdded();
    auto& root = *Instance();
    _versionLabel = RequireRef<Label>(root, VersionLabel, "settings popup");
    _privacyButton = RequireRef<Button>(root, PrivacyButton, "settings popup");
    _clearCachesButton = RequireRef<Button>(root, ClearCachesButton, "settings popup");
    _darkModeButton = RequireRef<Button>(root, DarkModeButton, "settings popup");
    _termsLabel = RequireRef<Label>(root, TermsLabel, "settings popup");
    _privacyLabel = RequireRef<Label>(root, PrivacyLabel, "settings popup");

    _bindings.Attach(*_termsLabel, _termsClickable);
    _bindings.Attach(*_privacyLabel, _privacyClickable);
    auto& environment = *Services::Environment::EnvironmentService::Instance();
    if (!environment.IsProduction())
        _clearCachesButton->Style().SetDisplay(Engine::UI::DisplayMode::Flex);
    _versionLabel->SetText("Version: " + environment.GetBuildPointer());

    BindPrivacyButton();
    _bindings.Bind(*_darkModeButton, [this] { OnDarkModeClicked(); });
    _bindings.Bind(*_clearCachesButton, [this] { OnClearCachesClicked(); });
}

void SettingsPopup::OnRemoved() {
    _bindings.UnbindAll();
    ClosablePopupBase::OnRemoved();
}

void SettingsPopup::BindPrivacyButton() {
    if (auto* button = _privacyButton.Get())
        _bindings.Bind(*button, [this] { Engine::RunDetached(*this, OnPrivacyClicked()); });
}

Engine::Task<void> SettingsPopup::OnPrivacyClicked() {
    // Further taps do nothing until the overlay has gone again.
    if (auto* button = _privacyButton.Get())
        _bindings.Unbind(*button);
    auto button = _privacyButton;
    RequestLoading();
    Services::CMP::CmpService::Instance()->ShowPrivacySettings();
    co_await Engine::Delay(PrivacyLoadingMilliseconds);
    CompleteLoading();
    if (button && button == _privacyButton)
        BindPrivacyButton();
}

void SettingsPopup::OnDarkModeClicked() {
    auto& settings = *Services::Settings::SettingsService::Instance();
    const bool dark = !settings.IsDarkMode();
    Engine::RunDetached(*this, settings.SetDarkMode(dark)); // a failed save is logged with its path
    GetUIManager()->SetDarkMode(dark);
}

void SettingsPopup::OnClearCachesClicked() {
    Services::Puzzle::PuzzleService::Instance()->ClearCache();
    Services::PuzzleStorage::PuzzleStorageService::Instance()->ClearCache();
    Services::PuzzleSelection::PuzzleSelectionService::Instance()->ClearCache();
}

} // namespace Code::UI::Popups
