// What the change of day does to the popups that are open, and the day-change popups' buttons under
// quick taps.
#include "Code/UI/Library/Popups/PopupBase.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;

namespace {

Puzzle YesterdaysPuzzle() {
    return Puzzle{"yday", "a", Words{"b", "c", "d", "e", "f", "g"}, Words{"bead", "cafe", "faced"}};
}

class DayChangeTest : public GameScreens {};

// Each popup that describes the day, open when the clock passes 05:00 UTC: the announcement covers it,
// and continuing leads to the new puzzle, not back to the old day's figures.
struct OpenPopupCase {
    const char* Popup;
    bool AllFound;        // the day complete (the completionist popup opens by itself)
    const char* OpenedBy; // tapped after the boot, or null
};

class PopupOpenAtDayChange : public DayChangeTest, public ::testing::WithParamInterface<OpenPopupCase> {};

TEST_P(PopupOpenAtDayChange, IsNotUncoveredOverTheNewPuzzle) {
    const auto& c = GetParam();
    SeedDay(Tomorrow, TomorrowsPuzzle());
    auto puzzle = FortyPointPuzzle();
    Boot(puzzle, c.AllFound ? *puzzle.ValidWords : Words{"plan"});
    if (c.OpenedBy) {
        Tap(c.OpenedBy);
        Settle();
    }
    ASSERT_EQ(TopPopup(), c.Popup);
    CrossIntoTomorrow();
    Settle();
    ASSERT_EQ(TopPopup(), "NewPuzzlePopup");
    Tap("ContinueButton");
    Settle();
    // What comes back (a greeting counted anew) is never a popup with the old day's figures.
    EXPECT_NE(TopPopup(), c.Popup);
    for (auto* popup : Manager().PopupStack())
        EXPECT_FALSE(popup->DescribesTheDay());
    if (TopPopup() == "WelcomeBackPopup") {
        EXPECT_EQ(TextOf("FoundWordCount"), "0 / 2");
    }
    CloseAllPopups();
    EXPECT_EQ(TextOf("KeyboardCenter"), "O");
    EXPECT_EQ(Find("level_12"), nullptr);
    EXPECT_TRUE(Shares().empty());
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupOpenAtDayChange,
                         ::testing::Values(OpenPopupCase{"CompletionistPopup", true, nullptr},
                                           OpenPopupCase{"ProgressPopup", false, "FoundProgress"}),
                         [](const auto& tested) {
                             return std::string(tested.param.Popup) +
                                    (tested.param.AllFound ? "AllFound" : "");
                         });

TEST_F(DayChangeTest, CompletionistShareAfterFiveNamesTheDayThatWasCompleted) {
    auto puzzle = FortyPointPuzzle();
    Boot(puzzle, *puzzle.ValidWords);
    ASSERT_EQ(TopPopup(), "CompletionistPopup");
    // Past 05:00 UTC, before the day check has noticed: the popup still describes yesterday's game.
    rt.Runtime().SetUtc(Engine::ParseUtc(std::string(Tomorrow) + "T05:00:01Z"));
    Frame();
    Tap("ShareButton");
    ASSERT_EQ(Shares().size(), 1u);
    EXPECT_NE(Shares()[0].find("on Tessary on 2024-03-01 puzzle."), std::string::npos) << Shares()[0];
}

TEST_F(DayChangeTest, WelcomeBackBeneathTheAnnouncementIsRecounted) {
    // The greeting counts when it is drawn, so it may come back: with the new day's figures.
    SeedDay(Tomorrow, TomorrowsPuzzle());
    Boot(FortyPointPuzzle(), {"plan"}, true);
    ASSERT_EQ(TopPopup(), "WelcomeBackPopup");
    CrossIntoTomorrow();
    Settle();
    EXPECT_EQ(TopPopup(), "NewPuzzlePopup");
    Tap("ContinueButton");
    Settle();
    EXPECT_EQ(TopPopup(), "WelcomeBackPopup"); // uncovered, recounted for the new day
    EXPECT_EQ(TextOf("FoundWordCount"), "0 / 2");
}

// Two taps in quick succession, during the first one's fade-out: yesterday's key opens once, and one
// close returns to the game.
struct DoubleTapCase {
    const char* Popup;
    const char* First;
    const char* Second;
    const char* Expected;
};

class QuickTaps : public DayChangeTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(QuickTaps, OpenYesterdaysKeyAtMostOnce) {
    const auto& c = GetParam();
    SeedDay(Yesterday, YesterdaysPuzzle());
    SeedDay(Tomorrow, TomorrowsPuzzle());
    Boot(FortyPointPuzzle(), {"plan"}, true);
    if (std::string(c.Popup) == "NewPuzzlePopup") {
        Tap("ContinueButton");
        Settle();
        CrossIntoTomorrow();
        Settle();
    }
    ASSERT_EQ(TopPopup(), c.Popup);
    Tap(c.First);
    Advance(0.05); // within the 150 ms fade-out
    Tap(c.Second);
    Settle();
    EXPECT_EQ(TopPopup(), c.Expected);
    EXPECT_EQ(Manager().PopupStack().size(), std::string(c.Expected).empty() ? 0u : 1u);
    if (!std::string(c.Expected).empty()) {
        Tap("Close");
        Settle();
        EXPECT_EQ(TopPopup(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QuickTaps,
    ::testing::Values(
        DoubleTapCase{"WelcomeBackPopup", "YesterdayButton", "YesterdayButton", "YesterdaysKeyPopup"},
        DoubleTapCase{"NewPuzzlePopup", "YesterdayButton", "YesterdayButton", "YesterdaysKeyPopup"},
        DoubleTapCase{"WelcomeBackPopup", "ContinueButton", "YesterdayButton", ""}),
    [](const auto& tested) {
        return std::string(tested.param.Popup) + tested.param.First + tested.param.Second;
    });

} // namespace
