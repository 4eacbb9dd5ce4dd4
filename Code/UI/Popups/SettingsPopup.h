#pragma once
// SettingsPopup: the build's description, the dark-mode switch, the text size (100 %, 125 %, 150 %) and
// reduced-motion switches, the consent settings, links to the
// terms and privacy pages and, outside production, a button that deletes the local caches. Shown with
// a SettingsPopupParameters.
#include "Code/UI/Library/Elements/ElementLookup.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Engine/UI/Elements/Label.h"

#include <string>

namespace Code::UI::Popups {

class SettingsPopup : public Library::Popups::ClosablePopupBase {
public:
    static constexpr const char* VersionLabel = "VersionLabel";
    static constexpr const char* PrivacyButton = "PrivacyButton";
    static constexpr const char* DarkModeButton = "DarkModeButton";
    static constexpr const char* ClearCachesButton = "ClearCachesButton";
    static constexpr const char* TermsLabel = "TermsLabel";
    static constexpr const char* PrivacyLabel = "PrivacyLabel";
    static constexpr const char* TextSizeButton = "TextSizeButton";
    static constexpr const char* ReducedMotionButton = "ReducedMotionButton";
    // The two buttons say what is set now: "Text size: 125%", "Reduced motion: On".
    static std::string TextSizeText(int percent);
    static std::string ReducedMotionText(bool reduced);
    // How long the loading overlay covers the app after the consent settings are asked for.
    static constexpr int PrivacyLoadingMilliseconds = 3000;

    SettingsPopup();

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    Engine::Task<void> OnPrivacyClicked();
    void OnDarkModeClicked();
    void OnTextSizeClicked();
    void OnReducedMotionClicked();
    void ShowPreferences();
    void OnClearCachesClicked();
    void BindPrivacyButton();

    Engine::UI::ElementRef<Engine::UI::Label> _versionLabel, _termsLabel, _privacyLabel;
    Engine::UI::ElementRef<Engine::UI::Button> _privacyButton, _clearCachesButton, _darkModeButton;
    Engine::UI::ElementRef<Engine::UI::Button> _textSizeButton, _reducedMotionButton;
    Engine::UI::Clickable _termsClickable, _privacyClickable;
    Library::Elements::ClickBindings _bindings; // after the manipulators it detaches
};

} // namespace Code::UI::Popups
