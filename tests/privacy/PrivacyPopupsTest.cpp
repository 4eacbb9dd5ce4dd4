// The terms and help popups as the player meets them, through the UI manager.
#include "Code/Services/ToSPP/TermsService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/UI/Elements/Label.h"
#include "tests/privacy/PrivacyScene.h"

#include <filesystem>
#include <gtest/gtest.h>

using Code::Services::ToSPP::TermsService;
using Code::UI::Library::Popups::PopupParameters;
using Tests::PrivacyScene;

namespace {

// A tap on the popup's card itself, away from its controls.
void TapCardCorner(PrivacyScene& ui) {
    auto* card = ui.Find("Card");
    ASSERT_NE(card, nullptr);
    auto r = card->WorldBound();
    ui.TapAt(r.X + 12, r.Y + 12);
}

class TermsPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        terms = TermsService::Create();
        Engine::Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
        // The boot step asks for the popup, as at a first start.
        init = terms->InitializeService();
        ui.Advance(0.3);
    }

    PrivacyScene ui;
    TermsService* terms = nullptr;
    Engine::Task<void> init;
    std::vector<std::string> opened;
};

TEST_F(TermsPopupTest, NeedingAcceptanceShowsItWithTheDateOfTheTexts) {
    ASSERT_TRUE(ui.Terms->IsDrawn());
    ASSERT_EQ(ui.Manager->PopupStack().size(), 1u);
    auto* date = ui.Document.Root().Q<Engine::UI::Label>(Code::UI::Popups::TermsPopup::LastUpdatedLabel);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Text(), "Last updated on: 2023-11-15");
}

TEST_F(TermsPopupTest, TapsBesideItLeaveItOpen) {
    ui.TapAt(10, 10);
    ui.TapAt(195, 830);
    TapCardCorner(ui);
    ui.Advance(0.5);
    EXPECT_TRUE(ui.Terms->IsDrawn());
    EXPECT_FALSE(init.IsCompleted());
    EXPECT_TRUE(opened.empty());
}

TEST_F(TermsPopupTest, TheLabelsOpenTheirPagesAndLeaveItOpen) {
    ui.Tap(Code::UI::Popups::TermsPopup::TermsLabel);
    ui.Tap(Code::UI::Popups::TermsPopup::PrivacyLabel);
    ui.Advance(0.5);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://tessary.test/terms/", "https://tessary.test/privacy/"}));
    EXPECT_TRUE(ui.Terms->IsDrawn());
    // The player comes back and confirms.
    ui.Tap(Code::UI::Popups::TermsPopup::ConfirmButton);
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Terms->IsDrawn());
    EXPECT_TRUE(init.IsCompleted());
}

TEST_F(TermsPopupTest, OnlyTheConfirmButtonClosesIt) {
    ui.Tap(Code::UI::Popups::TermsPopup::ConfirmButton);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(TermsService::VersionKey), 1);
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Terms->IsDrawn());
    EXPECT_TRUE(ui.Manager->PopupStack().empty());
    EXPECT_FALSE(ui.IsShown("Card"));
    EXPECT_TRUE(init.IsCompleted());
    // Closed for good: accepting again (as a second tap would) shows and closes nothing.
    terms->AcceptTerms();
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Terms->IsDrawn());
}

TEST_F(TermsPopupTest, AnAcceptanceThatCannotBeSavedSaysSoKeepsThePopupAndHoldsTheBoot) {
    ASSERT_EQ(Engine::PlayerPrefs::GetInt(TermsService::VersionKey), 0); // the preferences are read
    // prefs.json cannot be replaced: a folder stands where it goes.
    const auto prefs = std::filesystem::path(ui.rt.DataPath()) / "prefs.json";
    std::filesystem::remove(prefs);
    std::filesystem::create_directories(prefs / "in-the-way");
    auto* line = ui.Document.Root().Q<Engine::UI::Label>(Code::UI::Popups::TermsPopup::ErrorLabel);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsDisplayed());

    ui.Tap(Code::UI::Popups::TermsPopup::ConfirmButton);
    ui.Advance(0.5);
    EXPECT_TRUE(ui.Terms->IsDrawn());
    EXPECT_TRUE(line->IsDisplayed());
    EXPECT_EQ(line->Text(), Code::UI::Popups::TermsPopup::SaveFailedText);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(TermsService::VersionKey), 0) << "nothing counts unless written";
    EXPECT_FALSE(init.IsCompleted());
    bool logged = false; // with the path that could not be written
    for (const auto& l : ui.rt.Log().Lines(Engine::LogLevel::Error))
        logged |= l.rfind("error accepting terms: ", 0) == 0 && l.find("prefs.json") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(ui.ErrorScreen->IsDrawn());

    // Room again: the next tap stores it and the boot goes on.
    std::filesystem::remove_all(prefs);
    ui.Tap(Code::UI::Popups::TermsPopup::ConfirmButton);
    ui.Advance(0.5);
    EXPECT_FALSE(ui.Terms->IsDrawn());
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(TermsService::VersionKey), 1);
}

class HelpPopupTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpPopupTest, ClosesByItsButtonAndByTheDimmedBackground) {
    PrivacyScene ui;
    auto shown = ui.Manager->ShowPopup("HelpPopup", std::make_shared<PopupParameters>());
    ui.Advance(0.3);
    ASSERT_TRUE(ui.Help->IsDrawn());
    TapCardCorner(ui); // the card itself does not close it
    ui.Advance(0.3);
    ASSERT_TRUE(ui.Help->IsDrawn());
    if (std::string(GetParam()) == "Button")
        ui.Tap("Close");
    else
        ui.TapAt(10, 10);
    ui.Advance(0.3);
    EXPECT_FALSE(ui.Help->IsDrawn());
    EXPECT_TRUE(ui.Manager->PopupStack().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpPopupTest, ::testing::Values("Button", "Background"),
                         [](const auto& tested) { return std::string(tested.param); });

} // namespace
