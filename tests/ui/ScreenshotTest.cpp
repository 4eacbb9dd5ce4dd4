// Paints the status screens offscreen, light and dark, saves them as PNG (build/screenshots) and checks
// what a player would see at a few points.
#include "Code/Game/GameManager.h"
#include "Code/Services/Boot.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "tests/ui/UITestScene.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace Tests;
using Code::UI::Library::Popups::PopupParameters;

namespace {

// One theme to run the tests in; Name becomes the suffix of the test's name, Dark picks the mode
// and the file name.
struct Shot {
    const char* Name;
    bool Dark;
};

class ScreenshotTest : public ::testing::TestWithParam<Shot> {
protected:
    // Paints the document as it stands, writes the PNG and returns the colour at the probe point.
    // Update(0) passes no time, so a caller must first advance past the fades it wants finished.
    // The probe is in document units while the canvas is painted at scale 2, so the point (10,
    // 820) is read at pixel (20, 1640).
    Engine::UI::Color Save(const std::string& name, int probeX, int probeY) {
        ui.Document.Update(0);
        Engine::UI::OffscreenCanvas canvas(ui.Document.ViewportSize(), 2.0f, ui.Document.Fonts());
        ui.Document.Paint(canvas.GetPainter());
        std::filesystem::create_directories(TESSARY_SCREENSHOT_DIR);
        // The theme is part of the path, so the light and dark runs of one test keep separate
        // pictures, such as boot-light.png and boot-dark.png.
        canvas.SavePng(std::filesystem::path(TESSARY_SCREENSHOT_DIR) /
                       (name + (GetParam().Dark ? "-dark" : "-light") + ".png"));
        return canvas.PixelAt(probeX * 2, probeY * 2);
    }
    // Plain mean of the three channels, rounded down by the integer division; hue plays no part in
    // it.
    static int Brightness(Engine::UI::Color c) { return (c.R + c.G + c.B) / 3; }

    UITestScene ui;
};

TEST_P(ScreenshotTest, BootScreenShowsItsProgress) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    // This has to come first: it draws the boot screen whose bar takes the progress below.
    Code::Game::GameManager::InitStarted.Invoke();
    Code::Services::Boot::ProgressReported().Invoke(0.68f, "processing today's puzzle...");
    ui.Advance(0.3);
    auto* bar = ui.Find("LoadingBar");
    ASSERT_NE(bar, nullptr);
    auto r = bar->WorldBound();
    // Inside the filled part of the bar (left of 68 %) the accent colour shows.
    auto filled = Save("boot", static_cast<int>(r.X + r.Width * 0.3f), static_cast<int>(r.Y + 5));
    EXPECT_GT(filled.R, 200);
    EXPECT_GT(filled.G, 150);
    EXPECT_LT(filled.B, 80);
}

TEST_P(ScreenshotTest, PopupOverAModal) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    auto main = ui.Manager->ShowMainMenu();
    ui.Advance(0.3);
    auto popup = ui.Manager->ShowPopup("SamplePopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    auto dimmed = Save("popup-over-modal", 10, 820);
    EXPECT_LT(Brightness(dimmed), 150); // the modal beneath is dimmed
}

TEST_P(ScreenshotTest, LoadingOverlay) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    auto main = ui.Manager->ShowMainMenu();
    ui.Advance(0.3);
    // The same point is read before and after the overlay appears, so the comparison holds in both
    // themes without a fixed limit.
    auto uncovered = Save("main", 10, 820);
    auto loading = ui.Manager->ShowLoading();
    ui.Advance(0.3);
    auto card = Save("loading", 195, 422); // the centre of the card, inside the spinner's ring
    auto covered = Save("loading", 10, 820);
    EXPECT_TRUE(ui.LoadingScreen->IsDrawn());
    EXPECT_LT(Brightness(covered), Brightness(uncovered)); // the screen beneath is dimmed
    if (GetParam().Dark)
        EXPECT_LT(Brightness(card), 60);
    else
        EXPECT_GT(Brightness(card), 230);
}

TEST_P(ScreenshotTest, ErrorScreen) {
    ui.Manager->SetDarkMode(GetParam().Dark);
    Code::Services::ServiceBase::Error.Invoke("error in service.");
    ui.Advance(0.3);
    auto* button = ui.Find("ReloadButton");
    ASSERT_NE(button, nullptr);
    auto r = button->WorldBound();
    auto inButton = Save("error", static_cast<int>(r.X + 20), static_cast<int>(r.Y + r.Height / 2));
    auto background = Save("error", 5, 5);
    EXPECT_NE(Brightness(inButton), Brightness(background));
    // Compares two truths: the background must be below 80 in the dark theme and at least 80 in
    // the light one.
    EXPECT_EQ(Brightness(background) < 80, GetParam().Dark);
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotTest, ::testing::Values(Shot{"light", false}, Shot{"dark", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
