// The day-change, progress, completionist and yesterday's-key popups and the hint screen, shown by the
// game's own flows.
#include "Code/UI/Modals/HintModal.h"
#include "Code/UI/Parameters/ProgressPopupParameters.h"
#include "Code/UI/Popups/NewPuzzlePopup.h"
#include "Code/UI/Popups/WelcomeBackPopup.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;
using Code::UI::Parameters::ProgressPopupParameters;
using Code::UI::Popups::NewPuzzlePopup;
using Code::UI::Popups::WelcomeBackPopup;
using Engine::UI::VisualElement;

namespace {

// Yesterday: centre a, outer letters in their stored (unsorted) order b, c, d, e, f, g.
Puzzle YesterdaysPuzzle() {
    // Each of the six words contains the centre letter a, and their order is neither alphabetical
    // nor by length, so a list that sorts them would be noticed.
    return Puzzle{"yday", "a", Words{"b", "c", "d", "e", "f", "g"},
                  Words{"bead", "cafe", "faced", "badge", "decaf", "gabbed"}};
}

// Opens the popups through the game's own buttons, starts and resumes, and reads them by element
// name.
class PopupsTest : public GameScreens {
protected:
    // Children that aren't text are skipped. A missing element gives an empty list as well, so a
    // test that expects no texts has to look up the element separately.
    Words ChildTexts(const std::string& name) {
        Words out;
        auto* e = Find(name);
        for (size_t i = 0; e && i < e->ChildCount(); ++i)
            if (auto* t = dynamic_cast<Engine::UI::TextElement*>(&e->ChildAt(i)))
                out.push_back(t->Text());
        return out;
    }
    // Sends the game to the background and back, with a frame after each step so that both changes
    // are seen, then waits for a popup that the return may open.
    void Resume() {
        rt.Runtime().Pause();
        Frame();
        rt.Runtime().Resume();
        Frame();
        Settle();
    }
};

// --- welcome back and new puzzle --------------------------------------------------------------------

TEST_F(PopupsTest, ReturningPlayerIsWelcomedWithTheFoundCount) {
    // The flag can be asked without a running game, and no earlier test may have left it set.
    EXPECT_FALSE(WelcomeBackPopup::IsOnScreen());
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant"}, true);
    EXPECT_EQ(TopPopup(), "WelcomeBackPopup");
    EXPECT_TRUE(WelcomeBackPopup::IsOnScreen());
    EXPECT_EQ(TextOf("FoundWordCount"), "3 / 14");
    EXPECT_EQ(Find("YesterdayButton"), nullptr); // no selection of yesterday on this device
    Tap("ContinueButton");
    // The flag follows what is visible, not the tap: it stays set until the popup has faded out.
    EXPECT_TRUE(WelcomeBackPopup::IsOnScreen()); // until its fade-out has ended
    Settle();
    EXPECT_FALSE(WelcomeBackPopup::IsOnScreen());
    EXPECT_EQ(TopPopup(), "");
}

TEST_F(PopupsTest, NewPlayerIsNotGreetedAndAResumeOnTheSameDayIs) {
    Boot(FortyPointPuzzle());
    EXPECT_EQ(TopPopup(), "");
    // Nothing has been found, yet the return on the same day greets, with a count of 0.
    Resume();
    EXPECT_EQ(TopPopup(), "WelcomeBackPopup");
    EXPECT_EQ(TextOf("FoundWordCount"), "0 / 14");
}

TEST_F(PopupsTest, ContinueCloseAndBackgroundAllCloseTheWelcome) {
    // The game boots once, in the first pass. The later passes bring the greeting back by a
    // resume, which also shows that closing it one way doesn't stop it from returning.
    for (const char* how : {"ContinueButton", "Close", "background"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "ContinueButton")
            Boot(FortyPointPuzzle(), {"plan"}, true);
        else
            Resume();
        ASSERT_EQ(TopPopup(), "WelcomeBackPopup");
        if (std::string(how) == "background") {
            document.PointerDown({195, 20}); // above the card: the dimmed background
            document.PointerUp({195, 20});
        } else {
            Tap(how);
        }
        Settle();
        EXPECT_EQ(TopPopup(), "");
        EXPECT_FALSE(WelcomeBackPopup::IsOnScreen());
    }
}

TEST_F(PopupsTest, YesterdayButtonClosesTheGreetingThenOpensYesterdaysKey) {
    SeedDay(Yesterday, YesterdaysPuzzle());
    Boot(FortyPointPuzzle(), {"plan"}, true);
    ASSERT_NE(Find("YesterdayButton"), nullptr);
    Tap("YesterdayButton");
    Settle();
    // A single popup on the stack: the greeting has gone and doesn't wait beneath yesterday's key.
    EXPECT_EQ(Manager().PopupStack().size(), 1u);
    EXPECT_EQ(TopPopup(), "YesterdaysKeyPopup");
    Tap("Close");
    Settle();
    EXPECT_EQ(TopPopup(), ""); // back to the game, not to the greeting
    EXPECT_EQ(ActiveModal(), "MainModal");
}

TEST_F(PopupsTest, NewDayAnnouncesTheNewPuzzleOnceAndTheGameShowsItsLetters) {
    // Tomorrow's puzzle is put in place before the start, ready for the change of day.
    SeedDay(Tomorrow, TomorrowsPuzzle());
    Boot(FortyPointPuzzle(), {"plan"});
    EXPECT_FALSE(NewPuzzlePopup::IsOnScreen());
    CrossIntoTomorrow();
    EXPECT_EQ(TopPopup(), "NewPuzzlePopup");
    EXPECT_TRUE(NewPuzzlePopup::IsOnScreen());
    EXPECT_NE(Find("YesterdayButton"), nullptr); // today's selection of before is yesterday's now
    Resume();                                    // the same day again: nothing stacks on the announcement
    // Still the announcement alone, although a resume on the same day would otherwise bring the
    // greeting.
    EXPECT_EQ(Manager().PopupStack().size(), 1u);
    Tap("ContinueButton");
    Settle();
    EXPECT_EQ(TextOf("KeyboardCenter"), "O");
}

TEST_F(PopupsTest, NoGreetingOverTheHints) {
    Boot(FortyPointPuzzle(), {"plan"});
    Tap("HintButton");
    Settle();
    ASSERT_TRUE(Code::UI::Modals::HintModal::IsOnScreen());
    // The same resume that greets on the main screen must bring nothing here.
    Resume();
    EXPECT_EQ(TopPopup(), "");
}

// --- hints ------------------------------------------------------------------------------------------

TEST_F(PopupsTest, HintScreenCountsTheFoundWordsAndHintsTheRestInOrder) {
    Boot(FortyPointPuzzle(), {"plan", "lane", "planet"});
    Tap("HintButton");
    Settle();
    EXPECT_EQ(ActiveModal(), "HintModal");
    EXPECT_EQ(TextOf("FoundWordCount"), "Found Words: 3 / 14");
    auto hints = ChildTexts("RemainingContainer");
    // 14 words less the 3 found leave 11 hints.
    ASSERT_EQ(hints.size(), 11u);
    // A hint is the word with its last letter replaced by a space and an underscore, so "placent"
    // at the end of the list becomes "placen _".
    EXPECT_EQ(hints.front(), "cla _"); // "clap", the first word not found
    EXPECT_EQ(hints.back(), "placen _");
    Tap("CloseButton");
    Settle();
    EXPECT_EQ(ActiveModal(), "MainModal");
}

TEST_F(PopupsTest, HintScreenOfACompletePuzzleIsEmpty) {
    auto puzzle = FortyPointPuzzle();
    // The whole word list is saved as found, so the puzzle is complete from the start.
    Boot(puzzle, *puzzle.ValidWords);
    CloseAllPopups(); // the completionist popup, then the greeting beneath it
    Tap("HintButton");
    Settle();
    EXPECT_TRUE(ChildTexts("RemainingContainer").empty());
    // Shows that the list above was empty because it has no hints, not because the container is
    // missing.
    EXPECT_NE(Find("RemainingContainer"), nullptr);
}

// --- yesterday's key --------------------------------------------------------------------------------

TEST_F(PopupsTest, YesterdaysKeyListsEveryWordAndMarksTheFoundOnes) {
    // Three of yesterday's six words are saved as found, so both kinds of row appear.
    SeedDay(Yesterday, YesterdaysPuzzle(), {"cafe", "badge", "gabbed"});
    Boot(FortyPointPuzzle());
    Tap("YesterdaysKeyButton");
    Settle();
    EXPECT_EQ(TextOf("PuzzleDescriptionLabel"),
              "Yesterday's puzzle had A in the center and B, C, D, E, F, G available.");
    EXPECT_EQ(TextOf("FoundWordCountLabel"), "You found 3 words out of 6 possible.");
    auto* list = Find("ValidWordsContainer");
    ASSERT_NE(list, nullptr);
    // One heading and six words. The loop below therefore starts at 1.
    ASSERT_EQ(list->ChildCount(), 7u);
    EXPECT_EQ(static_cast<Engine::UI::TextElement&>(list->ChildAt(0)).Text(),
              "Valid words in yesterday's puzzle were:");
    Words rows, found;
    for (size_t i = 1; i < list->ChildCount(); ++i) {
        auto& row = list->ChildAt(i);
        EXPECT_TRUE(row.HasClass("validWordLine"));
        rows.push_back(static_cast<Engine::UI::TextElement&>(row.ChildAt(0)).Text());
        if (row.HasClass("foundWord")) {
            found.push_back(rows.back());
            // A found row has a second child beside the word, without any style class of its own;
            // the other rows have the word alone.
            ASSERT_EQ(row.ChildCount(), 2u);
            EXPECT_TRUE(row.ChildAt(1).Classes().empty());
        } else {
            EXPECT_EQ(row.ChildCount(), 1u);
        }
    }
    // The rows keep the order of the puzzle's list, and found words stay in their places among the
    // others.
    EXPECT_EQ(rows, (Words{"BEAD", "CAFE", "FACED", "BADGE", "DECAF", "GABBED"}));
    EXPECT_EQ(found, (Words{"CAFE", "BADGE", "GABBED"}));
}

TEST_F(PopupsTest, YesterdaysKeyWithoutPlayYesterday) {
    // No day is seeded for yesterday, so there is no selection to show.
    Boot(FortyPointPuzzle());
    Tap("YesterdaysKeyButton");
    Settle();
    EXPECT_EQ(TextOf("PuzzleDescriptionLabel"), "You didn't play yesterday.");
    EXPECT_EQ(TextOf("FoundWordCountLabel"), "Play today to get tomorrow's key!");
    EXPECT_EQ(Find("ValidWordsContainer"), nullptr); // not displayed
}

// --- ranks and completion ---------------------------------------------------------------------------

struct Ladder {
    const char* Name;
    int Level;
};

class ProgressPopupTest : public PopupsTest, public ::testing::WithParamInterface<Ladder> {};

TEST_P(ProgressPopupTest, MarksEveryRankUpToTheLevelAndScrollsToIt) {
    Boot(FortyPointPuzzle());
    // Shown directly through the manager, because the level then comes from the parameter and not
    // from words found.
    auto showing =
        Manager().ShowPopup("ProgressPopup", std::make_shared<ProgressPopupParameters>(GetParam().Level));
    Settle();
    // There are 13 ranks, 0 to 12, and both sides are checked: at level 7 the ranks 0 to 7 are
    // marked and 8 to 12 are not.
    for (int n = 0; n <= 12; ++n)
        EXPECT_EQ(HasClass("level_" + std::to_string(n), "achieved"), n <= GetParam().Level) << n;
    auto* list = FindAs<Engine::UI::ScrollView>("ProgressContainer");
    // The reached rank must lie wholly inside the visible part of the list, top and bottom, with
    // half a pixel allowed for rounding. Settle comes first, so the scrolling has ended.
    auto view = list->Viewport().WorldBound();
    auto target = Find("level_" + std::to_string(GetParam().Level))->WorldBound();
    EXPECT_GE(target.Y, view.Y - 0.5f);
    EXPECT_LE(target.Y + target.Height, view.Y + view.Height + 0.5f);
    Tap("Close");
    Settle();
    EXPECT_TRUE(Manager().PopupStack().empty());
}

// Both ends of the ladder and a rank between them, so the scrolling is tried at the top, on the
// way and at the bottom.
INSTANTIATE_TEST_SUITE_P(Levels, ProgressPopupTest,
                         ::testing::Values(Ladder{"Newbie", 0}, Ladder{"Astute", 7},
                                           Ladder{"Completionist", 12}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(PopupsTest, TappingTheBarOpensTheRanksAtTheLevelReached) {
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape", "lane"}); // 0.125: Zestful, level 3
    Tap("FoundProgress");
    Settle();
    ASSERT_EQ(TopPopup(), "ProgressPopup");
    // Two neighbouring ranks are enough to fix the level: 3 is reached and 4 isn't.
    EXPECT_TRUE(HasClass("level_3", "achieved"));
    EXPECT_FALSE(HasClass("level_4", "achieved"));
}

TEST_F(PopupsTest, CompletionistSharesTheFixedTextWithTodaysDate) {
    auto puzzle = FortyPointPuzzle();
    Boot(puzzle, *puzzle.ValidWords);
    // The puzzle is complete at the start, so the popup is there without a word being submitted.
    ASSERT_EQ(TopPopup(), "CompletionistPopup");
    Tap("ShareButton");
    // The title reads "The Completionist" here, with an article that the ladder's own title
    // doesn't have.
    EXPECT_EQ(Shares(),
              Words{"I have achieved the title The Completionist (100%) on Tessary on 2024-03-01 puzzle. "
                    "Can you beat me? Download now! |https://tessary.test/get"});
    EXPECT_EQ(TextOf("ShareNote"), "Copied to the clipboard!");
    EXPECT_EQ(TopPopup(), "CompletionistPopup"); // sharing does not close it
}

} // namespace

namespace {

// Every button a player can tap, on every screen, is at least 44 × 44 logical pixels; so are the
// tappable rank bar and legal links.
class TouchTargetTest : public PopupsTest {
protected:
    // Gathers the displayed buttons of the whole document, so with a popup open the screen beneath
    // is measured too if it is still displayed. Tappable elements that aren't buttons have to be
    // named by the caller.
    void ExpectBigEnough(const std::string& screen, const std::vector<std::string>& alsoNamed = {}) {
        std::vector<VisualElement*> targets;
        for (auto* b : document.Root().QueryAll<Engine::UI::Button>())
            if (b->IsDisplayed())
                targets.push_back(b);
        for (const auto& name : alsoNamed)
            targets.push_back(Find(name));
        for (auto* t : targets) {
            // A name that finds nothing fails here, before its bounds are read.
            ASSERT_NE(t, nullptr);
            auto r = t->WorldBound();
            EXPECT_GE(r.Width, 44.0f)
                << screen << ": " << t->Name() << " " << static_cast<std::string>(t->TypeName());
            EXPECT_GE(r.Height, 44.0f) << screen << ": " << t->Name();
        }
    }
};

TEST_F(TouchTargetTest, EveryScreenAndPopup) {
    SeedDay(Yesterday, YesterdaysPuzzle(), {"cafe"});
    // A found word makes the rank bar usable, and yesterday's day gives its popup a word list.
    Boot(FortyPointPuzzle(), {"plan"}, true);
    ExpectBigEnough("welcome back");
    Tap("ContinueButton");
    Settle();
    ExpectBigEnough("main screen", {"FoundProgress"});
    // These three popups share the name of their close button, so one loop can open, measure and
    // close them.
    for (const char* opener : {"SettingsButton", "YesterdaysKeyButton", "FoundProgress"}) {
        Tap(opener);
        Settle();
        ExpectBigEnough(opener, std::string(opener) == "SettingsButton" ? Words{"TermsLabel", "PrivacyLabel"}
                                                                        : Words{});
        Tap("Close");
        Settle();
    }
    // The hint screen comes last, as it replaces the main screen that holds the buttons used
    // above.
    Tap("HintButton");
    Settle();
    ExpectBigEnough("hints");
}

} // namespace
