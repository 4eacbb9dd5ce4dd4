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
#include "tests/support/ScreenWalk.h"

#include <gtest/gtest.h>

using Code::UI::Library::Popups::PopupParameters;
using Sdk::Consent::ConsentDialog;
using Sdk::Consent::ConsentManager;

namespace {

class PrivacyScreenWalk : public ::testing::TestWithParam<Tests::ScreenLook> {
protected:
    void SetUp() override {
        ui.Document.SetViewportSize({GetParam().Width, GetParam().Height});
        ui.Manager->SetDarkMode(GetParam().Dark);
        ui.Manager->SetTextSize(GetParam().TextSize);
    }
    void Check(const std::string& screen) {
        ui.Advance(1.0);
        Tests::CheckScreen(ui.Document, GetParam(), screen);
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

INSTANTIATE_TEST_SUITE_P(Looks, PrivacyScreenWalk, ::testing::ValuesIn(Tests::ScreenLooks()),
                         [](const auto& tested) { return Tests::LookTestName(tested.param); });

} // namespace
