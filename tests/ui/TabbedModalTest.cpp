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
    UITestScene ui;
};

TEST_F(TabbedModalTest, FirstTabShowsWithTheActiveClassOnItsButtonOnly) {
    Draw();
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageToday);
    EXPECT_TRUE(ui.PageToday->IsDrawn());
    EXPECT_TRUE(ui.PageToday->Instance()->HasClass("contentWrapper"));
    EXPECT_TRUE(ui.Find("TabToday")->HasClass("active"));
    EXPECT_FALSE(ui.Find("TabRanks")->HasClass("active"));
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
    EXPECT_EQ(ui.PageToday->Removed, 1);
    auto* pages = ui.Find("TabPages");
    EXPECT_EQ(pages->ChildCount(), 1u);
    EXPECT_FLOAT_EQ(pages->ResolvedStyle().Opacity, 1.0f);
}

TEST_F(TabbedModalTest, ChoosingTheShownTabDoesNothing) {
    Draw();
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
    EXPECT_TRUE(ui.rt.Log().Contains("unknown content id: nowhere"));
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageToday);
}

TEST_F(TabbedModalTest, OneTapRunsOneSwitchAfterARedraw) {
    Draw();
    auto gone = ui.Tabs->Destroy();
    ui.Advance(0.4);
    Draw();
    int before = ui.PageRanks->Added;
    ui.TapCentreOf("TabRanks");
    ui.Advance(0.5);
    EXPECT_EQ(ui.PageRanks->Added, before + 1);
    EXPECT_EQ(ui.Tabs->ActiveTab(), ui.PageRanks);
}

} // namespace
