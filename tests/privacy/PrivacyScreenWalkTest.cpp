// The screens around the game, walked in both themes, at the player's text sizes and on a small phone:
// the boot screen, the terms popup, the consent layers, the loading overlay and the critical error
// screen. Nothing on top of anything else, no text cut off, every button big enough, every text readable
// against what lies behind it; the lowest contrast of each is printed ("contrast: ...").
#include "Code/Game/GameManager.h"
#include "Code/Services/ServiceBase.h"
#include "Engine/Core/Detached.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentManager.h"
#include "tests/privacy/PrivacyScene.h"
#include "tests/support/LayoutChecks.h"
#include "tests/support/Screenshot.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <iostream>

using Code::UI::Library::Popups::PopupParameters;
using Sdk::Consent::ConsentDialog;
using Sdk::Consent::ConsentManager;

namespace {

struct Look {
    const char* Name;
    bool Dark;
    float TextScale;
    float Width, Height;
    bool Shots = false; // saves each screen as a PNG
};

class PrivacyScreenWalk : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override {
        ui.Document.SetViewportSize({GetParam().Width, GetParam().Height});
        ui.Manager->SetDarkMode(GetParam().Dark);
        ui.Manager->SetTextSize(static_cast<int>(GetParam().TextScale * 100));
    }
    void Check(const std::string& screen) {
        ui.Advance(1.0);
        const std::string where = screen + " (" + GetParam().Name + ")";
        auto review = Tests::ReviewScreen(ui.Document);
        for (const auto& f : review.Problems)
            ADD_FAILURE() << where << ": " << f;
        ASSERT_FALSE(review.Lowest.Element.empty()) << where << ": no text";
        if (GetParam().Shots) { // for looking at: build/screenshots/walk-<look>-<screen>-<theme>.png
            std::string file = std::string("walk-") + GetParam().Name + "-" + screen;
            std::replace_if(
                file.begin(), file.end(),
                [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
            Tests::Screenshot(ui.Document, file, GetParam().Dark);
        }
        std::cout << "contrast: " << GetParam().Name << " | " << screen << " | " << review.Lowest.Ratio
                  << ":1 (needs " << review.Lowest.Needed << ") | " << review.Lowest.Element << "\n";
    }

    Tests::PrivacyScene ui;
};

TEST_P(PrivacyScreenWalk, EveryScreenHoldsUp) {
    Code::Game::GameManager::InitStarted.Invoke();
    Check("boot screen");
    Engine::RunDetached(*ui.Manager,
                        ui.Manager->ShowPopup("TermsPopup", std::make_shared<PopupParameters>()));
    Check("terms");
    ConsentManager::Initialize(nullptr, nullptr);
    ui.Frame();
    ConsentManager::ShowFirstLayer({}, nullptr);
    Check("consent, first layer");
    ui.Tap(ConsentDialog::MoreOptionsButton);
    Check("consent, second layer");
    ui.Tap(ConsentDialog::SaveButton);
    ASSERT_FALSE(ui.IsShown(ConsentDialog::SettingsName));
    Engine::RunDetached(*ui.Manager, ui.Manager->ShowLoading());
    Check("loading");
    Code::Services::ServiceBase::Error.Invoke("boom");
    Check("critical error");
}

INSTANTIATE_TEST_SUITE_P(Looks, PrivacyScreenWalk,
                         ::testing::Values(Look{"light-100-390x844", false, 1.0f, 390, 844},
                                           Look{"dark-100-390x844", true, 1.0f, 390, 844},
                                           Look{"light-150-390x844", false, 1.5f, 390, 844},
                                           Look{"dark-150-390x844", true, 1.5f, 390, 844, true},
                                           Look{"light-150-360x640", false, 1.5f, 360, 640, true},
                                           Look{"dark-150-360x640", true, 1.5f, 360, 640}),
                         [](const auto& tested) {
                             std::string name = tested.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
