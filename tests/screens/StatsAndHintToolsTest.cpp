// The statistics popup opened from the main screen's top bar, and the hint tools' tabbed modal opened
// from the hint screen, played through the real screens with taps.
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Popups/StatsPopup.h"
#include "Engine/Core/Files.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;
using Code::Services::Puzzle::PuzzleService;
using Code::UI::Popups::StatsPopup;

namespace {

// Seeds earlier days or found words, boots the forty-point puzzle and compares the figures on
// screen with totals that can be worked out by hand. The first fixture follows the record from the
// stored days into the popup's numbers, its thirty bars and the shared text. The second opens the
// tools on top of the hint list, then submits words straight to the puzzle service and watches the
// open page follow. Seeding has to come before Boot, and Settle after a tap lets a popup or tab
// finish its change before it is read.
class StatsPopupTest : public GameScreens {
protected:
    // Two days before today played on this device: found words and cached puzzles, no record yet.
    void SeedTwoEarlierDays() {
        // "plan" is worth 1 point and "placent" 14, so this day stands at 15 of 40; "clap" leaves
        // the next one at 1 of 40. Both days lead up to today without a gap, which makes the
        // streak 3.
        SeedDay("2024-02-28", FortyPointPuzzle("feb28"), {"plan", "placent"});
        SeedDay(Yesterday, FortyPointPuzzle("feb29"), {"clap"});
    }
    // A missing element gives -1 rather than 0, so a bar that was never built cannot pass for a
    // gap of height 0.
    float HeightOf(const std::string& name) {
        auto* e = Find(name);
        return e ? e->WorldBound().Height : -1;
    }
};

TEST_F(StatsPopupTest, OpensFromTheTopBarWithTheRecordAndItsChart) {
    SeedTwoEarlierDays();
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape"}); // today 0.1: "Radiant"
    Tap("StatsButton");
    Settle();
    ASSERT_EQ(TopPopup(), "StatsPopup");
    EXPECT_EQ(TextOf("StatsPlayed"), "3");
    EXPECT_EQ(TextOf("StatsCurrentStreak"), "3");
    EXPECT_EQ(TextOf("StatsLongestStreak"), "3");
    // 2 + 1 + 4 words over the three days; the one pangram is "placent" from the first of them.
    EXPECT_EQ(TextOf("StatsWords"), "7");
    EXPECT_EQ(TextOf("StatsPangrams"), "1");
    EXPECT_EQ(TextOf("StatsBestRank"), "Quality"); // 02-28: 15 of 40

    // The last three bars, by rank: Quality over Radiant over Dynamic; the day before is a gap.
    const float quality = HeightOf(StatsPopup::BarName(27)), dynamic = HeightOf(StatsPopup::BarName(28)),
                radiant = HeightOf(StatsPopup::BarName(29));
    EXPECT_GT(quality, radiant);
    EXPECT_GT(radiant, dynamic);
    EXPECT_GT(dynamic, 0);
    EXPECT_TRUE(HasClass(StatsPopup::BarName(26), StatsPopup::GapClass));
    EXPECT_EQ(HeightOf(StatsPopup::BarName(26)), 0);
    EXPECT_TRUE(HasClass(StatsPopup::BarName(29), StatsPopup::TodayClass));

    Tap("Close");
    Settle();
    EXPECT_EQ(TopPopup(), "");
}

TEST_F(StatsPopupTest, ANewPlayerSeesNothingYetAndAFindShowsNextTime) {
    Boot(FortyPointPuzzle());
    Tap("StatsButton");
    Settle();
    EXPECT_EQ(TextOf("StatsPlayed"), "0");
    EXPECT_EQ(TextOf("StatsBestRank"), StatsPopup::NoRankText);
    // All thirty bars exist even without a record, each marked as a gap.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(HasClass(StatsPopup::BarName(i), StatsPopup::GapClass)) << i;
    document.PointerDown({195, 10}); // the dimmed background closes it like the other closable popups
    document.PointerUp({195, 10});
    Settle();
    ASSERT_EQ(TopPopup(), "");
    Submit("plant");
    Settle();
    Tap("StatsButton");
    Settle();
    EXPECT_EQ(TextOf("StatsPlayed"), "1");
    EXPECT_EQ(TextOf("StatsCurrentStreak"), "1");
    EXPECT_EQ(TextOf("StatsBestRank"), "Zestful"); // 5 of 40
    EXPECT_FALSE(HasClass(StatsPopup::BarName(29), StatsPopup::GapClass));
}

// Five words of 1 point make 5 of 40, or 12.5 %, which the text shows as 12. The main share is
// sent first and must come without the streak line although a streak of 3 exists; the popup's
// share repeats the same text and puts the line before the link.
TEST_F(StatsPopupTest, ItsShareAddsTheStreakAsASecondLineAndTheMainShareStaysAsItWas) {
    SeedTwoEarlierDays();
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape", "lane"}); // 0.125: "Zestful", 12 %
    const std::string mainText = "I have achieved the title Zestful (12%) on Tessary on 2024-03-01 puzzle. "
                                 "Can you beat me? Download now! ";
    Tap("ShareButton");
    Tap("StatsButton");
    Settle();
    Tap("StatsShareButton");
    EXPECT_EQ(Shares(),
              (std::vector<std::string>{
                  mainText + "|https://tessary.test/get",
                  mainText + "\nMy current streak on Tessary: 3 days in a row.|https://tessary.test/get"}));
    // One day takes the singular, a case the streak of 3 above doesn't reach.
    EXPECT_EQ(StatsPopup::StreakLine(1), "My current streak on Tessary: 1 day in a row.");
}

TEST_F(StatsPopupTest, ClearingTheCachesInSettingsKeepsTheRecord) {
    SeedTwoEarlierDays();
    Boot(FortyPointPuzzle(), {"plan"});
    Tap("SettingsButton");
    Settle();
    Tap("ClearCachesButton");
    Tap("Close");
    Settle();
    // With the found-words folder gone, the figures below can't be counted from its files again: 3
    // days and 2 + 1 + 1 words have to come from the record itself.
    EXPECT_FALSE(Engine::Files::DirectoryExists(rt.DataPath() + "/found-words"));
    Tap("StatsButton");
    Settle();
    EXPECT_EQ(TextOf("StatsPlayed"), "3");
    EXPECT_EQ(TextOf("StatsWords"), "4");
}

// --- hint tools ---------------------------------------------------------------------------------

class HintToolsModalTest : public GameScreens {
protected:
    void OpenTools() {
        Tap("HintButton");
        Settle();
        Tap("HintToolsButton");
        Settle();
        ASSERT_EQ(ActiveModal(), "HintToolsModal");
    }
    // No inline opacity counts as fully opaque, while -1 marks missing pages, so neither "equal to
    // 1" nor a fade can be mistaken for a page area that isn't there.
    float PagesOpacity() {
        auto* pages = Find("HintToolsPages");
        return pages ? pages->Style().Opacity().value_or(1) : -1;
    }
    size_t Count(const std::string& name) {
        return document.Root().QueryAll<Engine::UI::VisualElement>(name).size();
    }
};

TEST_F(HintToolsModalTest, SwitchesTabsByTheTabbedModalsRules) {
    Boot(FortyPointPuzzle(), {"plan"});
    OpenTools();
    // The first tab shows, its button alone marked.
    EXPECT_TRUE(HasClass("HintGridTabButton", "active"));
    EXPECT_FALSE(HasClass("HintBeginningsTabButton", "active"));
    // 14 valid words less the one found.
    EXPECT_EQ(TextOf("HintGridTotal"), "13");
    EXPECT_EQ(Find("HintBeginningsList"), nullptr);

    // Another tab: the buttons change at once, the old page stays through the 150 ms fade-out.
    Tap("HintBeginningsTabButton");
    EXPECT_FALSE(HasClass("HintGridTabButton", "active"));
    EXPECT_TRUE(HasClass("HintBeginningsTabButton", "active"));
    // Stops inside the 150 ms fade-out, when the old page must still exist but already be partly
    // transparent.
    Advance(0.1);
    EXPECT_NE(Find("HintGridTotal"), nullptr);
    EXPECT_LT(PagesOpacity(), 1.0f);
    Settle();
    EXPECT_EQ(Find("HintGridTotal"), nullptr);
    // "plane", "plant", "planet" and "placent" remain under PL; "plan" is already found.
    EXPECT_EQ(TextOf("HintBeginning-pl"), "PL ×4");
    EXPECT_EQ(PagesOpacity(), 1.0f);

    // The tab already shown: nothing at all.
    const auto logged = rt.Log().Lines().size();
    Tap("HintBeginningsTabButton");
    // Short on purpose: a fade started by mistake would still be under way here and show as an
    // opacity below 1, whereas a full Settle would let it finish unseen.
    Advance(0.05);
    EXPECT_EQ(PagesOpacity(), 1.0f);
    EXPECT_EQ(rt.Log().Lines().size(), logged);

    // Closed and drawn again: the first tab, and one tap runs one switch.
    Tap("CloseButton");
    Settle();
    EXPECT_EQ(ActiveModal(), "HintModal");
    Tap("HintToolsButton");
    Settle();
    EXPECT_TRUE(HasClass("HintGridTabButton", "active"));
    Tap("HintBeginningsTabButton");
    Settle();
    // Counting the elements, rather than finding one, shows up a tap handled twice, which could
    // leave two lists behind.
    EXPECT_EQ(Count("HintBeginningsList"), 1u);
    EXPECT_EQ(Count("HintGridTable"), 0u);
    EXPECT_EQ(rt.Log().Lines(Engine::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(HintToolsModalTest, BothPagesFollowTheWordsFoundAndPraiseACompletedPuzzle) {
    Boot(FortyPointPuzzle(), {"plan"});
    OpenTools();
    auto& puzzle = *PuzzleService::Instance();
    // The cell counts the words still to find that start with P and have five letters: "plane" and
    // "plant".
    EXPECT_EQ(TextOf("HintGridCell-p-5"), "2");
    rt.Finish(puzzle.SubmitWord("plant"));
    // Read without a Settle or a new tap, so the open page must have updated itself by the time
    // the submission finished.
    EXPECT_EQ(TextOf("HintGridCell-p-5"), "1");
    // Left under P are "pant", "pale", "peal", "plane", "planet" and "placent"; "plane" is the
    // only one with five letters.
    EXPECT_EQ(TextOf("HintGridRowTotal-p"), "6");
    EXPECT_EQ(TextOf("HintGridColumnTotal-5"), "1");
    EXPECT_EQ(TextOf("HintGridTotal"), "12");
    EXPECT_FALSE(Find("HintGridPraise")); // hidden while words remain
    Tap("HintBeginningsTabButton");
    Settle();
    EXPECT_EQ(TextOf("HintBeginning-pl"), "PL ×3");

    for (const auto& word : puzzle.GetRemainingWords())
        rt.Finish(puzzle.SubmitWord(word));
    EXPECT_EQ(Find("HintBeginning-pl"), nullptr);
    EXPECT_NE(Find("HintBeginningsPraise"), nullptr);
    Tap("HintGridTabButton");
    Settle();
    // The grid page was not on screen while the last words were found, so it must show the current
    // state when its tab is opened again.
    EXPECT_EQ(TextOf("HintGridTotal"), "0");
    EXPECT_EQ(Find("HintGridCell-p-4"), nullptr);
    EXPECT_EQ(TextOf("HintGridPraise"), "Every word found: nothing left to count. Brilliant!");
}

// Pausing and resuming within the same day must add no popup and leave the open modal in place.
// The two are checked apart, because TopPopup reports popups and ActiveModal reports modals.
TEST_F(HintToolsModalTest, AReturnOnTheSameDayDoesNotGreetThePlayerOverTheTools) {
    Boot(FortyPointPuzzle(), {"plan"});
    OpenTools();
    rt.Runtime().Pause();
    Frame();
    rt.Runtime().Resume();
    Frame();
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_EQ(ActiveModal(), "HintToolsModal");
}

TEST_F(HintToolsModalTest, TheHintListStaysAndEscapeLeadsBackToIt) {
    Boot(FortyPointPuzzle(), {"plan"});
    Tap("HintButton");
    Settle();
    EXPECT_EQ(TextOf("FoundWordCount"), "Found Words: 1 / 14");
    // One child for each word still to find, 14 - 1.
    EXPECT_EQ(Find("RemainingContainer")->ChildCount(), 13u);
    Tap("HintToolsButton");
    Settle();
    // Escape closes only the topmost modal, so the hint list beneath it becomes the active one
    // again.
    document.KeyDown({"Escape"});
    Settle();
    EXPECT_EQ(ActiveModal(), "HintModal");
}

} // namespace
