/*
 * Drives the settings popup: it looks up the elements, shows the stored preferences and binds a
 * handler to each button. The text size and reduced motion handlers follow one path: write the
 * setting, read it back, pass it to the UI manager, then redraw the captions through
 * ShowPreferences. The privacy button is unbound while the loading overlay is up and bound again
 * afterwards. OnRemoved releases what OnAdded bound.
 */
#include "Code/UI/Popups/SettingsPopup.h"

#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Popups {

using Engine::UI::Button;
using Engine::UI::Label;
using Library::Elements::RequireRef;
using Services::ToSPP::TermsService;

// The two clickables capture nothing, so they can be made before the popup has any elements;
// OnAdded attaches them to their labels.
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
    _textSizeButton = RequireRef<Button>(root, TextSizeButton, "settings popup");
    _reducedMotionButton = RequireRef<Button>(root, ReducedMotionButton, "settings popup");
    // Has to follow the lookups above: ShowPreferences skips a button whose reference is still
    // empty.
    ShowPreferences();

    _bindings.Attach(*_termsLabel, _termsClickable);
    _bindings.Attach(*_privacyLabel, _privacyClickable);
    auto& environment = *Services::Environment::EnvironmentService::Instance();
    // The button is only ever switched on here. In production the template's own display value
    // stands, so the template decides whether it is hidden there.
    if (!environment.IsProduction())
        _clearCachesButton->Style().SetDisplay(Engine::UI::DisplayMode::Flex);
    _versionLabel->SetText("Version: " + environment.GetBuildPointer());

    BindPrivacyButton();
    _bindings.Bind(*_darkModeButton, [this] { OnDarkModeClicked(); });
    _bindings.Bind(*_clearCachesButton, [this] { OnClearCachesClicked(); });
    _bindings.Bind(*_textSizeButton, [this] { OnTextSizeClicked(); });
    _bindings.Bind(*_reducedMotionButton, [this] { OnReducedMotionClicked(); });
}

std::string SettingsPopup::TextSizeText(int percent) {
    return "Text size: " + std::to_string(percent) + "%";
}

std::string SettingsPopup::ReducedMotionText(bool reduced) {
    return std::string("Reduced motion: ") + (reduced ? "On" : "Off");
}

// Runs on drawing and after each change of text size or motion. It asks the service each time and
// keeps no copy, so the captions follow what the service holds.
void SettingsPopup::ShowPreferences() {
    auto& settings = Services::Settings::SettingsService::Require();
    if (auto* button = _textSizeButton.Get())
        button->SetText(TextSizeText(settings.GetTextSize()));
    if (auto* button = _reducedMotionButton.Get())
        button->SetText(ReducedMotionText(settings.IsReducedMotion()));
}

void SettingsPopup::OnTextSizeClicked() {
    using Services::Settings::SettingsService;
    auto& settings = SettingsService::Require();
    settings.SetTextSize(SettingsService::NextTextSize(settings.GetTextSize()));
    // Read back from the service instead of reusing the requested value, so the interface and the
    // caption show the same size.
    GetUIManager()->SetTextSize(settings.GetTextSize());
    ShowPreferences();
}

void SettingsPopup::OnReducedMotionClicked() {
    auto& settings = Services::Settings::SettingsService::Require();
    settings.SetReducedMotion(!settings.IsReducedMotion());
    GetUIManager()->SetReducedMotion(settings.IsReducedMotion());
    ShowPreferences();
}

void SettingsPopup::OnRemoved() {
    // Also covers a privacy handler that was bound again after OnAdded.
    _bindings.UnbindAll();
    ClosablePopupBase::OnRemoved();
}

// Separate from OnAdded because OnPrivacyClicked uses it too, once its wait is over.
void SettingsPopup::BindPrivacyButton() {
    if (auto* button = _privacyButton.Get())
        _bindings.Bind(*button, [this] { Engine::RunDetached(*this, OnPrivacyClicked()); });
}

Engine::Task<void> SettingsPopup::OnPrivacyClicked() {
    // Further taps do nothing until the overlay has gone again.
    if (auto* button = _privacyButton.Get())
        _bindings.Unbind(*button);
    // Remembers which element was clicked, for the comparison after the wait.
    auto button = _privacyButton;
    RequestLoading();
    Services::CMP::CmpService::Instance()->ShowPrivacySettings();
    // A fixed wait of 3000 ms, three seconds: the overlay does not depend on when the player
    // finishes with the consent settings.
    co_await Engine::Delay(PrivacyLoadingMilliseconds);
    CompleteLoading();
    // Binds again only if the clicked button still exists and is still the popup's current one. If
    // the popup was drawn again meanwhile, OnAdded has already bound the new button, and binding
    // here would add a second handler to it.
    if (button && button == _privacyButton)
        BindPrivacyButton();
}

void SettingsPopup::OnDarkModeClicked() {
    auto& settings = Services::Settings::SettingsService::Require();
    // Worked out once and used for both the save and the screen. The save runs detached, so the
    // look changes without waiting for its result.
    const bool dark = !settings.IsDarkMode();
    Engine::RunDetached(*this, settings.SetDarkMode(dark)); // a failed save is logged with its path
    GetUIManager()->SetDarkMode(dark);
}

void SettingsPopup::OnClearCachesClicked() {
    // Each of the three services has a cache of its own, so each is cleared separately.
    Services::Puzzle::PuzzleService::Instance()->ClearCache();
    Services::PuzzleStorage::PuzzleStorageService::Instance()->ClearCache();
    Services::PuzzleSelection::PuzzleSelectionService::Instance()->ClearCache();
}

} // namespace Code::UI::Popups
