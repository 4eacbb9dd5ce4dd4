// The settings popup: the build line, the dark-mode switch, the consent settings behind a 3 s overlay,
// the legal pages and the cache button of test builds.
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/PlayerPrefs.h"
#include "tests/screens/GameScreens.h"

using namespace Tests::Screens;

namespace {

// Boots the game on a small puzzle, opens the settings from the main screen's button and checks
// what the controls change outside the popup: the root's style class and the stored preference,
// the loading overlay, the opened pages and the cache files. Boot has to come before OpenSettings,
// which taps a button of the main screen. A second, parameterised fixture boots under a named
// environment instead and looks only at whether the cache button exists.
class SettingsPopupTest : public GameScreens {
protected:
    void OpenSettings() {
        Tap("SettingsButton");
        Settle();
        ASSERT_EQ(TopPopup(), "SettingsPopup");
    }
    bool RootIsDark() { return Manager().Root()->HasClass("dark"); }
};

TEST_F(SettingsPopupTest, VersionLineDescribesTheBuild) {
    Boot(FortyPointPuzzle());
    OpenSettings();
    EXPECT_EQ(TextOf("VersionLabel"), "Version: " + Engine::Application::Version() + "-" +
                                          Engine::Application::BuildNumber() + " (Android) - test");
}

// Each tap has to switch the root's class at once, with no frame in between, and also reach the
// stored preferences: the reload before each read keeps a value held only in memory from passing.
// The second tap shows that 0 is written over the stored 1.
TEST_F(SettingsPopupTest, DarkModeSwitchesTheWholeUiAndIsStored) {
    Boot(FortyPointPuzzle());
    OpenSettings();
    ASSERT_FALSE(RootIsDark());
    Tap("DarkModeButton");
    EXPECT_TRUE(RootIsDark());
    Engine::PlayerPrefs::Reload(); // what the next start reads
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("tavik.settings.DarkMode"), 1);
    Tap("DarkModeButton");
    EXPECT_FALSE(RootIsDark());
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("tavik.settings.DarkMode"), 0);
    EXPECT_EQ(TopPopup(), "SettingsPopup");
}

TEST_F(SettingsPopupTest, PrivacySettingsCoverTheAppForThreeSecondsOncePerTap) {
    Boot(FortyPointPuzzle());
    OpenSettings();
    Tap("PrivacyButton");
    auto& privacy = *Find("PrivacyButton");
    auto r = privacy.WorldBound();
    document.PointerDown({r.X + 10, r.Y + 10}); // a second quick tap lands on the overlay
    document.PointerUp({r.X + 10, r.Y + 10});
    Frame();
    EXPECT_EQ(Manager().RequestedLoadingCount(), 1);
    // The two waits bracket the three seconds: still covered at 2.9, free at 3.1. Had the second
    // tap made a request of its own, the count would already have been 2 above.
    Advance(2.9);
    EXPECT_EQ(Manager().RequestedLoadingCount(), 1);
    Advance(0.2);
    EXPECT_EQ(Manager().RequestedLoadingCount(), 0);
    Settle();
    size_t dialogs = 0; // the detailed consent settings, above the game: once for two taps
    for (auto* b : document.Root().QueryAll<Engine::UI::VisualElement>("ConsentCloseButton"))
        dialogs += b->IsDisplayed() ? 1u : 0u;
    EXPECT_EQ(dialogs, 1u);
    Tap("ConsentCloseButton");
    Settle();
    Tap("PrivacyButton"); // after the overlay has gone the button works again
    EXPECT_EQ(Manager().RequestedLoadingCount(), 1);
}

TEST_F(SettingsPopupTest, LegalLinksOpenTheirPages) {
    std::vector<std::string> opened;
    Engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    Boot(FortyPointPuzzle());
    OpenSettings();
    Tap("TermsLabel");
    Tap("PrivacyLabel");
    // The handler captures the local vector by reference, so it is removed before the vector goes
    // out of scope.
    Engine::Application::SetOpenURLHandler(nullptr);
    EXPECT_EQ(opened, (Words{"https://tessary.test/terms", "https://tessary.test/privacy"}));
}

TEST_F(SettingsPopupTest, ClearingCachesKeepsThePopupAndTheGameAsTheyAre) {
    Boot(FortyPointPuzzle(), {"plan"});
    OpenSettings();
    Tap("ClearCachesButton");
    Settle();
    EXPECT_EQ(TopPopup(), "SettingsPopup");
    for (const char* folder : {"/found-words", "/puzzle-cache", "/selection-cache"})
        EXPECT_FALSE(Engine::Files::Exists(rt.DataPath() + folder + "/forty.json")) << folder;
    Tap("Close");
    Settle();
    // The files are gone by now, so the letter and the found word must come from the state the
    // running game still holds.
    EXPECT_EQ(TextOf("KeyboardCenter"), "A");
    EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(), Words{"plan"});
}

struct Build {
    const char* Environment;
    bool ClearCachesShown;
};

class ClearCachesButtonTest : public GameScreens, public ::testing::WithParamInterface<Build> {
protected:
    // The environment is needed while the base class is being built. GetParam is static in
    // GoogleTest and its value is set before the fixture is constructed, so it can be read this
    // early.
    ClearCachesButtonTest() : GameScreens(Profile(GetParam().Environment)) {}
};

TEST_P(ClearCachesButtonTest, OnlyOutsideProduction) {
    Boot(FortyPointPuzzle());
    Tap("SettingsButton");
    Settle();
    EXPECT_EQ(Find("ClearCachesButton") != nullptr, GetParam().ClearCachesShown);
}

// The environment doubles as the test name's suffix, so a new entry needs a unique one made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Builds, ClearCachesButtonTest,
                         ::testing::Values(Build{"production", false}, Build{"development", true}),
                         [](const auto& tested) { return std::string(tested.param.Environment); });

} // namespace
