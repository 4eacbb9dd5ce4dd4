#pragma once
// The game's UI for the privacy tests, headless on a virtual clock: the real root template, status
// screens, terms and help popups and UI manager, with the consent client drawing on the same document.
// Taps go where a finger would: at an element's centre, and only if nothing covers it there.
#include "Code/UI/Error.h"
#include "Code/UI/Loading.h"
#include "Code/UI/Modals/InitModal.h"
#include "Code/UI/Popups/HelpPopup.h"
#include "Code/UI/Popups/TermsPopup.h"
#include "Code/UI/UIManager.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "tests/support/TestRuntime.h"

#include <string>

namespace Tests {

class PrivacyScene {
public:
    explicit PrivacyScene(const std::string& profileJson = TestRuntime::DefaultProfileJson);

    void Frame() { rt.Runtime().Step(); }
    void Advance(double seconds) { rt.Runtime().Advance(seconds); }
    // The first displayed element of that name, or null.
    Engine::UI::VisualElement* Find(const std::string& name);
    bool IsShown(const std::string& name) { return Find(name) != nullptr; }
    // Taps the element's centre, then runs a frame; throws when it is missing or covered.
    void Tap(const std::string& name);
    void TapAt(float x, float y);

    TestRuntime rt;
    Engine::UI::UIDocument Document;
    Engine::UI::UIAssets Assets;
    Code::UI::Popups::TermsPopup* Terms = nullptr;
    Code::UI::Popups::HelpPopup* Help = nullptr;
    Code::UI::Error* ErrorScreen = nullptr;
    Code::UI::UIManager* Manager = nullptr;
};

// A profile whose consent section is the given JSON text.
std::string ProfileWithConsent(const std::string& consentJson);

} // namespace Tests
