// Paints every game screen and popup offscreen at 390 x 844 in both themes and saves them as PNG
// (build/screenshots/game-*.png) for looking at; checks at a few points what a player would see.
#include "tests/support/Screenshot.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Parameters/ProgressPopupParameters.h"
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
        Words{"word", "sword", "words", "mood", "doom", "room", "worm", "dorm", "rumor", "worms", "odor"}};
}

class ScreenshotTest : public GameScreens, public ::testing::WithParamInterface<Theme> {
protected:
    void BootThemed(const Words& found, bool keepGreeting = false) {
        SeedDay(Yesterday, YesterdaysPuzzle(), {"word", "sword", "room", "worms"});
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
    // A popup's main button: ink on the light card, honey on the dark one.
    void ExpectPrimaryButton(Engine::UI::Color c) {
        if (GetParam().Dark)
            ExpectHoney(c);
        else
            EXPECT_LT(Screenshot::Brightness(c), 80);
    }
    // The popup's layer dims the screen beneath it.
    static void ExpectDimmed(const Screenshot& shot) {
        EXPECT_LT(Screenshot::Brightness(shot.At(10, 10)), 150);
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
    auto shot = Shot("welcome-back");
    ExpectDimmed(shot);
    EXPECT_EQ(TextOf("FoundWordCount"), "2 / " + std::to_string(FortyPointPuzzle().ValidWords->size()));
}

TEST_P(ScreenshotTest, NewPuzzle) {
    SeedDay(Tomorrow, TomorrowsPuzzle());
    BootThemed({"plan"});
    CrossIntoTomorrow();
    ASSERT_EQ(TopPopup(), "NewPuzzlePopup");
    auto shot = Shot("new-puzzle");
    ExpectDimmed(shot);
    ExpectPrimaryButton(AtCentreOf(shot, "ContinueButton"));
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
    auto shot = Shot("completionist");
    ExpectDimmed(shot);
    ExpectPrimaryButton(AtCentreOf(shot, "ShareButton"));
}

TEST_P(ScreenshotTest, Settings) {
    BootThemed({"plan"});
    Tap("SettingsButton");
    Settle();
    ASSERT_EQ(TopPopup(), "SettingsPopup");
    ExpectDimmed(Shot("settings"));
    EXPECT_NE(Find("ClearCachesButton"), nullptr); // a test build
}

TEST_P(ScreenshotTest, YesterdaysKeyWithoutPlay) {
    Engine::PlayerPrefs::SetInt("tavik.settings.DarkMode", GetParam().Dark ? 1 : 0);
    Boot(FortyPointPuzzle());
    Tap("YesterdaysKeyButton");
    Settle();
    ASSERT_EQ(TopPopup(), "YesterdaysKeyPopup");
    ExpectDimmed(Shot("yesterdays-key-none"));
    EXPECT_EQ(TextOf("PuzzleDescriptionLabel"), "You didn't play yesterday.");
    EXPECT_EQ(TextOf("FoundWordCountLabel"), "Play today to get tomorrow's key!");
    EXPECT_EQ(Find("ValidWordsContainer"), nullptr) << "no list of answers for a day not played";
}

TEST_P(ScreenshotTest, StatisticsAfterAMonth) {
    // The 29 days before today, each with its own puzzle and a rank that climbs and falls; four missed.
    const Words words = *FortyPointPuzzle().ValidWords;
    const auto start = Engine::ParseUtc(std::string(Today) + "T00:00:00Z");
    for (int back = 29; back >= 1; --back) {
        if (back == 20 || back == 12 || back == 11 || back == 4)
            continue;
        const auto day = Engine::FormatDate(start - std::chrono::hours(24) * back);
        const auto found =
            static_cast<std::ptrdiff_t>(2 + static_cast<size_t>(back * 5) % (words.size() - 1));
        SeedDay(day, FortyPointPuzzle("m" + day), Words(words.begin(), words.begin() + found));
    }
    BootThemed({"plan", "clap", "pant", "tape", "lane", "neat", "planet"});
    Tap("StatsButton");
    Settle();
    ASSERT_EQ(TopPopup(), "StatsPopup");
    auto shot = Shot("statistics");
    EXPECT_EQ(TextOf("StatsCurrentStreak"), "4");
    ExpectHoney(AtCentreOf(shot, "StatsBar30")); // today's bar, in the theme's honey

    // With the largest text, and then on a small screen too, the record scrolls and the share stays in
    // reach.
    Manager().SetTextSize(150);
    Settle();
    Shot("statistics-150");
    document.SetViewportSize({360, 640});
    Settle();
    Shot("statistics-150-small");
    Tap("StatsShareButton");
    EXPECT_EQ(Shares().size(), 1u);
}

TEST_P(ScreenshotTest, HintToolsBothTabs) {
    BootThemed({"plan", "planet", "tape"});
    Tap("HintButton");
    Settle();
    Tap("HintToolsButton");
    Settle();
    ASSERT_EQ(ActiveModal(), "HintToolsModal");
    auto grid = Shot("hint-grid");
    ExpectHoney(AtCentreOf(grid, "HintGridTotal"));
    Tap("HintBeginningsTabButton");
    Settle();
    auto beginnings = Shot("hint-beginnings");
    ExpectHoney(AtCentreOf(beginnings, "HintBeginningsTabButton"));
    auto& puzzle = *Code::Services::Puzzle::PuzzleService::Instance();
    for (const auto& word : puzzle.GetRemainingWords())
        rt.Finish(puzzle.SubmitWord(word));
    Settle();
    ExpectHoney(AtCentreOf(Shot("hint-praise"), "HintBeginningsPraise"));
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotTest,
                         ::testing::Values(Theme{"light", false}, Theme{"dark", true}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
