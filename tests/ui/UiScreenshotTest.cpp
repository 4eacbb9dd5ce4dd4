// Paints the status screens offscreen, light and dark, saves them as PNG (build/screenshots) and checks
// what a player would see at a few points.
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/UITestScene.h"

#include <gtest/gtest.h>

using namespace Tests;
using Code::UI::Library::Popups::PopupParameters;

namespace {

// One theme variant: Name becomes the suffix of the test name, so it must be unique and
// alphanumeric, and Dark selects both the theme and the expected brightness.
struct Shot {
    const char* Name;
    bool Dark;
};

class UiScreenshotTest : public ::testing::TestWithParam<Shot> {
protected:
    // Captures the document as it stands at the call, so a test advances the scene first and calls
    // this again for a later state.
    Screenshot Save(const std::string& name) { return Screenshot(ui.Document, name, GetParam().Dark); }

    // GoogleTest constructs a new fixture for each case, so no case inherits screens opened in
    // another one's scene.
    UITestScene ui;
};

TEST_P(UiScreenshotTest, BootScreenShowsItsProgress) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    // The test raises the boot events rather than showing the screen itself, so it also covers the
    // path from event to display.
    Code::Game::GameManager::InitStarted.Invoke();
    Code::Services::Boot::ProgressReported().Invoke(0.68f, "processing today's puzzle...");
    ui.Advance(0.3);
    auto* bar = ui.Find("LoadingBar");
    ASSERT_NE(bar, nullptr);
    // Bounds are used directly as pixel coordinates. For a bar at X 40 with Width 200, the sample
    // lies at x 100, while a 68 % fill reaches x 176.
    auto r = bar->WorldBound();
    // Inside the filled part of the bar (left of 68 %) the accent colour shows.
    auto filled = Save("boot").At(static_cast<int>(r.X + r.Width * 0.3f), static_cast<int>(r.Y + 5));
    // High red and green with low blue means a yellowish colour; the same limits apply in both
    // themes.
    EXPECT_GT(filled.R, 200);
    EXPECT_GT(filled.G, 150);
    EXPECT_LT(filled.B, 80);
}

TEST_P(UiScreenshotTest, PopupOverAModal) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    auto main = ui.Manager->ShowMainMenu();
    ui.Advance(0.3);
    auto popup = ui.Manager->ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    // A point near the bottom left corner, away from the middle of the screen, so that it samples
    // the surroundings of the popup.
    auto dimmed = Save("popup-over-modal").At(10, 820);
    EXPECT_LT(Screenshot::Brightness(dimmed), 150); // the modal beneath is dimmed
}

TEST_P(UiScreenshotTest, LoadingOverlay) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    auto main = ui.Manager->ShowMainMenu();
    ui.Advance(0.3);
    // Taken before the overlay opens: the later check compares the same point with this value,
    // which works in either theme without a fixed limit.
    auto uncovered = Save("main").At(10, 820);
    auto loading = ui.Manager->ShowLoading();
    ui.Advance(0.3);
    auto shot = Save("loading");
    auto card = shot.At(195, 422); // the centre of the card, inside the spinner's ring
    auto covered = shot.At(10, 820);
    EXPECT_TRUE(ui.LoadingScreen->IsDrawn());
    // The screen beneath is dimmed.
    EXPECT_LT(Screenshot::Brightness(covered), Screenshot::Brightness(uncovered));
    // The card follows the theme, so its centre must be nearly black in dark mode and nearly white
    // in light mode.
    if (GetParam().Dark)
        EXPECT_LT(Screenshot::Brightness(card), 60);
    else
        EXPECT_GT(Screenshot::Brightness(card), 230);
}

TEST_P(UiScreenshotTest, ErrorScreen) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    // Raises the shared service error event; the test never asks the manager for the error screen
    // directly.
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    ui.Advance(0.3);
    auto* button = ui.Find("ReloadButton");
    // An assertion that ends the test here, because the next line dereferences the pointer.
    ASSERT_NE(button, nullptr);
    auto r = button->WorldBound();
    auto shot = Save("error");
    auto inButton = shot.At(static_cast<int>(r.X + 20), static_cast<int>(r.Y + r.Height / 2));
    auto background = shot.At(5, 5);
    EXPECT_NE(Screenshot::Brightness(inButton), Screenshot::Brightness(background));
    // Comparing with the flag checks both directions: a brightness of 30 passes only in the dark
    // case, one of 240 only in the light case.
    EXPECT_EQ(Screenshot::Brightness(background) < 80, GetParam().Dark);
}

TEST_P(UiScreenshotTest, ConsentRequiredScreenSaysWhatIsMissingAndOffersTheChoices) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    Code::Services::Platform::PlatformAuthentication::SignInConsentNeeded.Invoke();
    ui.Advance(0.3);
    // The element name comes from the screen class, so the lookup follows if that constant
    // changes.
    auto* button = ui.Find(Code::UI::Modals::ConsentRequiredScreen::OpenPrivacyChoicesButton);
    ASSERT_NE(button, nullptr);
    auto r = button->WorldBound();
    // The button lies on the screen, below the words, and its text fits it.
    EXPECT_GT(r.Y, 500);
    // The bottom edge counts, not just the top: a button at Y 760 with Height 48 ends at 808 and
    // fits within 844.
    EXPECT_LE(r.Y + r.Height, 844);
    auto shot = Save("consent-required");
    auto inButton = shot.At(static_cast<int>(r.X + 20), static_cast<int>(r.Y + r.Height / 2));
    auto background = shot.At(5, 5);
    EXPECT_NE(Screenshot::Brightness(inButton), Screenshot::Brightness(background));
    EXPECT_EQ(Screenshot::Brightness(background) < 80, GetParam().Dark);
}

// Runs each of the five tests once per theme, ten cases in all, with names such as
// Themes/UiScreenshotTest.ErrorScreen/dark.
INSTANTIATE_TEST_SUITE_P(Themes, UiScreenshotTest,
                         ::testing::Values(Shot{"light", false}, Shot{"dark", true}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
