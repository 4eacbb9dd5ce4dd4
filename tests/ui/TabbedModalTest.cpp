/*
 * Drives a tabbed modal with three pages by taps and simulated time, and checks which button
 * carries the active class, which page is drawn and how often it was added and removed. A tap
 * moves the class at once, while the page swap waits until the page area has faded out. The tests
 * therefore look 0.05 s after a tap, within the fade, and again once it has ended. Draw has to run
 * before a tap, as it puts the buttons into the modal container.
 */
#include "Engine/Core/Error.h"
#include "tests/ui/UITestScene.h"

#include <gtest/gtest.h>

using namespace Tests;

namespace {

class TabbedModalTest : public ::testing::Test {
protected:
    void Draw() {
        ui.Tabs->Draw(*ui.Manager, ui.Container(Code::UI::UIManager::ModalContainer));
        ui.Advance(0.4);
    }
    // Collects the names in a fixed order, so a test can compare the whole list and also catch a
    // second button left active.
    std::vector<std::string> ActiveButtons() {
        std::vector<std::string> active;
        for (const char* name : {"TabToday", "TabRanks", "TabHelp"})
            if (ui.Find(name)->HasClass("active"))
                active.push_back(name);
        return active;
    }
    UITestScene ui;
};

TEST_F(TabbedModalTest, FirstTabShowsWithTheActiveClassOnItsButtonOnly) {
    Draw();
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageToday);
    EXPECT_TRUE(ui.PageToday->IsDrawn());
    EXPECT_TRUE(ui.PageToday->Instance()->HasClass("contentWrapper"));
    EXPECT_EQ(ActiveButtons(), std::vector<std::string>{"TabToday"});
}

TEST_F(TabbedModalTest, SwitchMovesTheClassAtOnceAndThePageAfterTheFade) {
    Draw();
    ui.TapCentreOf("TabRanks");
    EXPECT_TRUE(ui.Find("TabRanks")->HasClass("active"));
    EXPECT_FALSE(ui.Find("TabToday")->HasClass("active"));
    ui.Advance(0.05);
    EXPECT_TRUE(ui.PageToday->IsDrawn()); // the old page shows while the area fades out
    ui.Advance(0.4);
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageRanks);
    EXPECT_TRUE(ui.PageRanks->IsDrawn());
    EXPECT_FALSE(ui.PageToday->IsDrawn());
    // The old page has to be taken down, not just hidden behind the new one.
    EXPECT_EQ(ui.PageToday->Removed, 1);
    auto* pages = ui.Find("TabPages");
    EXPECT_EQ(pages->ChildCount(), 1u);
    EXPECT_FLOAT_EQ(pages->ResolvedStyle().Opacity, 1.0f);
}

TEST_F(TabbedModalTest, SecondTabChosenDuringASwitchAddsAndRemovesEveryPageOnce) {
    Draw();
    ui.TapCentreOf("TabRanks");
    ui.Advance(0.05); // the page area is fading out
    ui.TapCentreOf("TabHelp");
    EXPECT_EQ(ActiveButtons(), std::vector<std::string>{"TabHelp"});
    ui.Advance(0.5);
    EXPECT_EQ(ActiveButtons(), std::vector<std::string>{"TabHelp"});
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageHelp);
    // An addition must be matched by a removal unless the page is still drawn: Help gives 1 = 0 +
    // 1, Today 1 = 1 + 0. For Ranks it holds whether it was skipped or drawn briefly.
    for (auto* page : {ui.PageToday, ui.PageRanks, ui.PageHelp})
        EXPECT_EQ(page->Added, page->Removed + (page->IsDrawn() ? 1 : 0)) << page->Id();
    EXPECT_TRUE(ui.PageHelp->IsDrawn());
    EXPECT_EQ(ui.PageToday->Removed, 1);
    auto* pages = ui.Find("TabPages");
    ASSERT_EQ(pages->ChildCount(), 1u);
    EXPECT_EQ(&pages->ChildAt(0), ui.PageHelp->Instance());

    // And back to the shown page during the next switch's fade: it is drawn anew, its old copy removed.
    ui.TapCentreOf("TabRanks");
    ui.Advance(0.05);
    ui.TapCentreOf("TabHelp");
    ui.Advance(0.5);
    EXPECT_EQ(ActiveButtons(), std::vector<std::string>{"TabHelp"});
    // One addition from the first switch and one from coming back.
    EXPECT_EQ(ui.PageHelp->Added, 2);
    for (auto* page : {ui.PageToday, ui.PageRanks, ui.PageHelp})
        EXPECT_EQ(page->Added, page->Removed + (page->IsDrawn() ? 1 : 0)) << page->Id();
    EXPECT_EQ(pages->ChildCount(), 1u);
}

TEST_F(TabbedModalTest, ChoosingTheShownTabDoesNothing) {
    Draw();
    // Emptied here so that a line found below can only stem from the tap or the time after it.
    ui.rt.Log().Clear();
    ui.TapCentreOf("TabToday");
    ui.Advance(0.4);
    EXPECT_EQ(ui.PageToday->Added, 1);
    EXPECT_EQ(ui.PageToday->Removed, 0);
    EXPECT_TRUE(ui.rt.Log().Lines().empty());
}

TEST_F(TabbedModalTest, UnknownIdIsLoggedAndChangesNothing) {
    Draw();
    auto t = ui.Tabs->ShowTab("nowhere");
    // Checked without advancing time, so the message must be written during the call itself.
    EXPECT_TRUE(ui.rt.Log().Contains("unknown content id: nowhere"));
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageToday);
}

TEST_F(TabbedModalTest, OneTapRunsOneSwitchAfterARedraw) {
    Draw();
    auto gone = ui.Tabs->Destroy();
    ui.Advance(0.4);
    Draw();
    // The count is taken after the redraw. A tap handler surviving from the first drawing could
    // start a second switch, which the exact before + 1 would reveal.
    int before = ui.PageRanks->Added;
    ui.TapCentreOf("TabRanks");
    ui.Advance(0.5);
    EXPECT_EQ(ui.PageRanks->Added, before + 1);
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageRanks);
}

TEST_F(TabbedModalTest, WithoutTabsTheModalShowsNoPageAndLogsNothing) {
    ui.Tabs->SetTabs({});
    Draw();
    EXPECT_EQ(ui.Tabs->ActiveTab(), nullptr);
    EXPECT_EQ(ui.Find("TabPages")->ChildCount(), 0u);
    EXPECT_TRUE(ActiveButtons().empty());
    EXPECT_TRUE(ui.rt.Log().Lines().empty());
}

TEST_F(TabbedModalTest, TwoTabsWithOneIdFailAtTheSecond) {
    ui.PageRanks->SetId("today");
    try {
        ui.Tabs->Draw(*ui.Manager, ui.Container(Code::UI::UIManager::ModalContainer));
        // Records the failure without leaving the test, so the checks below still run.
        ADD_FAILURE() << "drawn with a duplicate id";
    } catch (const Engine::Error& e) {
        EXPECT_STREQ(e.what(), "two tabs share the id today");
    }
    ui.Advance(0.4);
    // The first tab's id is valid, yet its page must not appear either: the duplicate has to stop
    // the drawing before a page is added.
    EXPECT_EQ(ui.PageToday->Added, 0);
    EXPECT_EQ(ui.PageRanks->Added, 0);
}

} // namespace
