// Paints every game screen and popup offscreen at 390 x 844 in both themes and saves them as PNG
// (build/screenshots/game-*.png) for looking at; checks at a few points what a player would see.
#include "Code/UI/Popups/ProgressPopupParameters.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"
#include "tests/screens/GameScreens.h"

#include <filesystem>

using namespace Tests::Screens;

namespace {

struct Theme {
    const char* Name;
    bool Dark;
};

Puzzle YesterdaysPuzzle() {
    return Puzzle{
        "yday", "o", Words{"w", "r", "d", "s", "m", "u"},
        Words{"word", "sword", "words", "mood", "doom", "room", "worm", "dorm", "rumor", "drum", "odor"}};
}

class ScreenshotTest : public GameScreens, public ::testing::WithParamInterface<Theme> {
protected:
    void BootThemed(const Words& found, bool keepGreeting = false) {
        SeedDay(Yesterday, YesterdaysPuzzle(), {"word", "sword", "room", "drum"});
        Engine::PlayerPrefs::SetInt("tavik.settings.DarkMode", GetParam().Dark ? 1 : 0);
        Boot(FortyPointPuzzle(), found, keepGreeting);
    }
    // Saves the screen; returns the colour at (x, y) in logical pixels.
    Engine::UI::Color Shot(const std::string& name, float x = 1, float y = 1) {
        document.Update(0);
        Engine::UI::OffscreenCanvas canvas(document.ViewportSize(), 2.0f, document.Fonts());
        document.Paint(canvas.GetPainter());
        std::filesystem::create_directories(TESSARY_SCREENSHOT_DIR);
        canvas.SavePng(std::filesystem::path(TESSARY_SCREENSHOT_DIR) /
                       ("game-" + name + (GetParam().Dark ? "-dark" : "-light") + ".png"));
        return canvas.PixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
    Engine::UI::Color ShotAtCentreOf(const std::string& shot, const std::string& element) {
        auto* e = Find(element);
        EXPECT_NE(e, nullptr) << element;
        auto r = e ? e->WorldBound() : Engine::UI::Rect{};
        return Shot(shot, r.X + r.Width / 2, r.Y + 4);
    }
    static int Brightness(Engine::UI::Color c) { return (c.R + c.G + c.B) / 3; }
    void ExpectThemedBackground(Engine::UI::Color c) {
        if (GetParam().Dark)
            EXPECT_LT(Brightness(c), 60);
        else
            EXPECT_GT(Brightness(c), 200);
    }
    static void ExpectHoney(Engine::UI::Color c) {
        EXPECT_GT(c.R, 200);
        EXPECT_GT(c.G, 150);
        EXPECT_LT(c.B, 80);
    }
    void SettleFrames() {
        Advance(1.2); // fades, the bar's glide and the next-frame scrolls
    }
};

TEST_P(ScreenshotTest, MainScreenFresh) {
    BootThemed({});
    ExpectThemedBackground(Shot("main-fresh", 5, 300));
    ExpectHoney(ShotAtCentreOf("main-fresh", "KeyboardCenter"));
}

TEST_P(ScreenshotTest, MainScreenTypingARejection) {
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "planet"});
    Submit("pelt");
    Frame();
    Tap("ClearButton");
    Type("plant"); // a valid word: enter fills with honey
    Advance(0.3);
    auto enter = ShotAtCentreOf("main-typing", "EnterButton");
    ExpectHoney(enter);
    auto message = ShotAtCentreOf("main-typing", "MessageLabel");
    EXPECT_GT(message.R, 200); // the error look
    EXPECT_LT(message.G, 120);
}

TEST_P(ScreenshotTest, MainScreenPraiseAndRank) {
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale", "lean", "peal", "plane"});
    Submit("planet");
    SettleFrames();
    Submit("pla");
    Tap("ClearButton");
    Submit("plant");
    Advance(0.2);
    ExpectHoney(ShotAtCentreOf("main-praise", "MessageLabel"));
}

TEST_P(ScreenshotTest, Hints) {
    BootThemed({"plan", "lane", "planet"});
    Tap("HintButton");
    Settle();
    ExpectThemedBackground(Shot("hints", 5, 5));
}

TEST_P(ScreenshotTest, YesterdaysKey) {
    BootThemed({});
    Tap("YesterdaysKeyButton");
    Settle();
    auto dimmed = Shot("yesterdays-key", 10, 10);
    EXPECT_LT(Brightness(dimmed), 150); // the screen beneath is dimmed
}

TEST_P(ScreenshotTest, WelcomeBack) {
    BootThemed({"plan", "clap"}, true);
    ASSERT_EQ(TopPopup(), "WelcomeBackPopup");
    Shot("welcome-back");
}

TEST_P(ScreenshotTest, NewPuzzle) {
    SeedDay(Tomorrow, Puzzle{"next", "o", Words{"r", "m", "s", "d", "u", "w"}, Words{"word", "sword"}});
    BootThemed({"plan"});
    rt.Runtime().SetUtc(Engine::ParseUtc(std::string(Tomorrow) + "T05:00:01Z"));
    Advance(61);
    ASSERT_EQ(TopPopup(), "NewPuzzlePopup");
    Shot("new-puzzle");
}

TEST_P(ScreenshotTest, Ranks) {
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "planet", "plant"});
    Tap("FoundProgress");
    Settle();
    ASSERT_EQ(TopPopup(), "ProgressPopup");
    auto badge = [&](int level) {
        auto r = Find("level_" + std::to_string(level))->ChildAt(0).WorldBound();
        return Shot("ranks", r.X + r.Width / 2, r.Y + r.Height / 2);
    };
    ExpectHoney(badge(7)); // 17 of 40: Astute, level 7, is reached
    EXPECT_GT(badge(8).B, 40) << "the next rank is not marked";
}

TEST_P(ScreenshotTest, Completionist) {
    auto puzzle = FortyPointPuzzle();
    BootThemed(*puzzle.ValidWords);
    ASSERT_EQ(TopPopup(), "CompletionistPopup");
    Shot("completionist");
}

TEST_P(ScreenshotTest, Settings) {
    BootThemed({"plan"});
    Tap("SettingsButton");
    Settle();
    ASSERT_EQ(TopPopup(), "SettingsPopup");
    Shot("settings");
    EXPECT_NE(Find("ClearCachesButton"), nullptr); // a test build
}

TEST_P(ScreenshotTest, YesterdaysKeyWithoutPlay) {
    Engine::PlayerPrefs::SetInt("tavik.settings.DarkMode", GetParam().Dark ? 1 : 0);
    Boot(FortyPointPuzzle());
    Tap("YesterdaysKeyButton");
    Settle();
    Shot("yesterdays-key-none");
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotTest,
                         ::testing::Values(Theme{"light", false}, Theme{"dark", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
