// Paints the terms and help popups and the consent dialogs offscreen, light and dark, saves them as PNG
// (build/screenshots) and checks what a player would see at a few points.
#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Configuration.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentManager.h"
#include "tests/privacy/PrivacyScene.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using Code::UI::Library::Popups::PopupParameters;
using Sdk::Consent::ConsentDialog;
using Sdk::Consent::ConsentManager;
using Tests::Screenshot;

namespace {

struct Theme {
    const char* Name;
    bool Dark;
};

// Runs each test once per theme. The theme is set in SetUp, before a popup or dialog is opened.
class PrivacyScreenshotTest : public ::testing::TestWithParam<Theme> {
protected:
    void SetUp() override { ui.Manager->SetDarkMode(GetParam().Dark); }
    Screenshot Save(const std::string& name) { return Screenshot(ui.Document, name, GetParam().Dark); }
    // A missing element fails the test but does not stop it: the caller goes on with a default
    // rectangle instead of a null pointer.
    Engine::UI::Rect Bound(const std::string& name) {
        auto* e = ui.Find(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? e->WorldBound() : Engine::UI::Rect{};
    }
    // The card is light in the light theme and dark in the dark one.
    void ExpectCardTheme(Engine::UI::Color c) {
        // The comparison must equal the theme flag, so one line covers both themes: a brightness
        // of 40 passes only in the dark one, 230 only in the light one.
        EXPECT_EQ(Screenshot::Brightness(c) < 100, GetParam().Dark) << Screenshot::Brightness(c);
    }
    void OpenConsent() {
        // Initialisation needs a frame to finish, so one is run before a test asks for a dialog.
        ConsentManager::Initialize(nullptr, nullptr);
        ui.Frame();
    }

    Tests::PrivacyScene ui;
};

TEST_P(PrivacyScreenshotTest, TermsPopup) {
    Code::Services::ToSPP::TermsService::Create();
    // Raising the event directly shows the popup without starting the boot step, so no task is
    // left waiting for an acceptance.
    Code::Services::ToSPP::TermsService::NeedsTermsAcceptance.Invoke();
    ui.Advance(0.3);
    auto card = Bound("Card");
    ExpectCardTheme(Save("terms-popup").At(card.X + 8, card.Y + card.Height / 2));
    auto confirm = Bound("ConfirmButton");
    EXPECT_GT(confirm.Y + confirm.Height, Bound("LastUpdatedLabel").Y); // the button comes last
    EXPECT_LE(card.Y + card.Height, 844);
}

TEST_P(PrivacyScreenshotTest, HelpPopup) {
    auto shown = ui.Manager->ShowPopup("HelpPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    auto card = Bound("Card");
    ExpectCardTheme(Save("help-popup").At(card.X + 8, card.Y + card.Height / 2));
    EXPECT_LE(card.Y + card.Height, 844);
}

TEST_P(PrivacyScreenshotTest, ConsentBanner) {
    OpenConsent();
    ConsentManager::ShowFirstLayer({}, nullptr);
    ui.Advance(0.3);
    auto banner = Bound(ConsentDialog::BannerName);
    // Centred on the screen.
    EXPECT_NEAR(banner.X + banner.Width / 2, 195, 1);
    // 422 is half of 844, the lowest edge the other tests allow a card, and one unit of slack
    // absorbs rounding.
    EXPECT_NEAR(banner.Y + banner.Height / 2, 422, 1);
    ExpectCardTheme(Save("consent-banner").At(banner.X + 6, banner.Y + banner.Height / 2));
}

TEST_P(PrivacyScreenshotTest, ConsentSecondLayer) {
    OpenConsent();
    ConsentManager::ShowFirstLayer({}, nullptr);
    ui.Tap(ConsentDialog::MoreOptionsButton);
    // One tap has to leave this toggle on for the colour check below, which relies on the service
    // being off while no answer is stored.
    ui.Tap(std::string(ConsentDialog::TogglePrefix) + "hK3mP9-xA");
    ui.Advance(0.3);
    auto settings = Bound(ConsentDialog::SettingsName);
    EXPECT_LE(settings.Y + settings.Height, 844);
    auto on = Bound(std::string(ConsentDialog::TogglePrefix) + "hK3mP9-xA");
    auto shot = Save("consent-settings");
    ExpectCardTheme(shot.At(settings.X + 6, settings.Y + settings.Height / 2));
    // A toggle that is on shows green at its left end (the knob has moved right).
    auto green = shot.At(on.X + 8, on.Y + on.Height / 2);
    // A grey pixel has equal channels and fails, whereas green 170 against red 60 passes with a
    // lead of 110.
    EXPECT_GT(green.G, green.R + 40);
}

TEST_P(PrivacyScreenshotTest, TrackingPrompt) {
    ui.rt.Log().Clear();
    // The fixture's scene was already built with the default profile, so the one that asks for
    // tracking is loaded over it, before the consent client is initialised.
    Engine::Configuration::LoadFromText(
        "test",
        Tests::ProfileWithConsent(
            R"({"askTrackingAuthorization":true,"services":[{"templateId":"hK3mP9-xA","name":"Player sign-in","purpose":"p"}]})"));
    OpenConsent();
    ConsentManager::RequestTrackingAuthorization(nullptr);
    ui.Advance(0.3);
    auto prompt = Bound(ConsentDialog::TrackingPromptName);
    ExpectCardTheme(Save("tracking-prompt").At(prompt.X + 6, prompt.Y + prompt.Height / 2));
}

INSTANTIATE_TEST_SUITE_P(Themes, PrivacyScreenshotTest,
                         ::testing::Values(Theme{"light", false}, Theme{"dark", true}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
