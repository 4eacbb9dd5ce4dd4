#pragma once
// The game's UI for the privacy tests, headless on a virtual clock: the real root template, status
// screens, terms and help popups and UI manager, with the consent client drawing on the same document.
// Taps go where a finger would: at an element's centre, and only if nothing covers it there.
#include "Code/UI/Error.h"
#include "Code/UI/Loading.h"
#include "Code/UI/Modals/ConsentRequiredScreen.h"
#include "Code/UI/Modals/InitModal.h"
#include "Code/UI/Popups/HelpPopup.h"
#include "Code/UI/Popups/TermsPopup.h"
#include "Code/UI/UIManager.h"
#include "tests/support/HeadlessUI.h"

#include <string>

namespace Tests {

// The template ids of the consent services in TestRuntime::PrivacyJson.
namespace ConsentTemplates {
inline constexpr const char* SignIn = "hK3mP9-xA";
inline constexpr const char* Attribution = "Rt_7wQ2nB";
} // namespace ConsentTemplates

class PrivacyScene : public HeadlessUI {
public:
    explicit PrivacyScene(const std::string& profileJson = TestRuntime::DefaultProfileJson);

    bool IsShown(const std::string& name) { return Find(name) != nullptr; }
    // Taps the element's centre, then runs a frame; throws when it is missing or covered.
    void Tap(const std::string& name);
    void TapAt(float x, float y);

    Code::UI::Popups::TermsPopup* Terms = nullptr;
    Code::UI::Popups::HelpPopup* Help = nullptr;
    Code::UI::Error* ErrorScreen = nullptr;
    Code::UI::Modals::ConsentRequiredScreen* ConsentRequired = nullptr;
    Code::UI::UIManager* Manager = nullptr;
};

// The default test profile with its legal pages, and the given JSON text as its consent section.
std::string ProfileWithConsent(const std::string& consentJson);

} // namespace Tests
