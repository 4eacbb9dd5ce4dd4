// Paints every game screen and popup offscreen at 390 x 844 in both themes and saves them as PNG
// (build/screenshots/game-*.png) for looking at; checks at a few points what a player would see.
#include "tests/support/Screenshot.h"

#include "Code/UI/Popups/ProgressPopupParameters.h"
#include "Engine/Core/PlayerPrefs.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;
using Tests::Screenshot;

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
    // Saves the screen as game-<name>.
    Screenshot Shot(const std::string& name) { return Screenshot(document, "game-" + name, GetParam().Dark); }
    // The colour in the shot at the middle of the element, a little below its top edge.
    Engine::UI::Color AtCentreOf(const Screenshot& shot, const std::string& element) {
        auto* e = Find(element);
        EXPECT_NE(e, nullptr) << element;
        auto r = e ? e->WorldBound() : Engine::UI::Rect{};
        return shot.At(r.X + r.Width / 2, r.Y + 4);
    }
    void ExpectThemedBackground(Engine::UI::Color c) {
        if (GetParam().Dark)
            EXPECT_LT(Screenshot::Brightness(c), 60);
        else
            EXPECT_GT(Screenshot::Brightness(c), 200);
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
    auto shot = Shot("main-fresh");
    ExpectThemedBackground(shot.At(5, 300));
    ExpectHoney(AtCentreOf(shot, "KeyboardCenter"));
}

TEST_P(ScreenshotTest, MainScreenTypingARejection) {
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "planet"});
    Submit("pelt");
    Frame();
    Tap("ClearButton");
    Type("plant"); // a valid word: enter fills with honey
    Advance(0.3);
    auto shot = Shot("main-typing");
    auto enter = AtCentreOf(shot, "EnterButton");
    ExpectHoney(enter);
    auto message = AtCentreOf(shot, "MessageLabel");
    EXPECT_GT(message.R, 180); // the error look (a red dark enough for white text)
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
    ExpectHoney(AtCentreOf(Shot("main-praise"), "MessageLabel"));
}

TEST_P(ScreenshotTest, Hints) {
    BootThemed({"plan", "lane", "planet"});
    Tap("HintButton");
    Settle();
    ExpectThemedBackground(Shot("hints").At(5, 5));
}

TEST_P(ScreenshotTest, YesterdaysKey) {
    BootThemed({});
    Tap("YesterdaysKeyButton");
    Settle();
    auto dimmed = Shot("yesterdays-key").At(10, 10);
    EXPECT_LT(Screenshot::Brightness(dimmed), 150); // the screen beneath is dimmed
}

TEST_P(ScreenshotTest, WelcomeBack) {
    BootThemed({"plan", "clap"}, true);
    ASSERT_EQ(TopPopup(), "WelcomeBackPopup");
    Shot("welcome-back");
}

TEST_P(ScreenshotTest, NewPuzzle) {
    SeedDay(Tomorrow, TomorrowsPuzzle());
    BootThemed({"plan"});
    CrossIntoTomorrow();
    ASSERT_EQ(TopPopup(), "NewPuzzlePopup");
    Shot("new-puzzle");
}

TEST_P(ScreenshotTest, Ranks) {
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "planet", "plant"});
    Tap("FoundProgress");
    Settle();
    ASSERT_EQ(TopPopup(), "ProgressPopup");
    auto shot = Shot("ranks");
    auto badge = [&](int level) {
        auto r = Find("level_" + std::to_string(level))->ChildAt(0).WorldBound();
        return shot.At(r.X + r.Width / 2, r.Y + r.Height / 2);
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
