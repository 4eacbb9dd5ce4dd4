// The player's text size and reduced motion in Settings, kept like dark mode; and the keyboard focus on
// the game's screens with its ring.
#include "Code/Services/Settings/SettingsService.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/PlayerPrefs.h"
#include "tests/screens/GameScreens.h"
#include "tests/support/LayoutChecks.h"
#include "tests/support/Screenshot.h"

#include <algorithm>
#include <iostream>

using namespace Tests::Screens;
using Code::Services::Settings::SettingsService;
using Code::UI::Modals::MenuModal;
using Engine::UI::KeyEvent;
using Engine::UI::UIDocument;

namespace {

// Changes preferences through the Settings popup, then checks both the live document and what was
// stored.
class PlayerPreferencesTest : public GameScreens {
protected:
    // An ASSERT in a helper leaves the helper only; the calling test runs on with the failure
    // recorded.
    void OpenSettings() {
        Tap("SettingsButton");
        Settle();
        ASSERT_EQ(TopPopup(), "SettingsPopup");
    }
    // The default of -1 tells a key that was never stored from a stored 0, which matters for
    // reduced motion, where 0 is a choice of its own.
    int Stored(const char* key) {
        Engine::PlayerPrefs::Reload(); // what the next start reads
        return Engine::PlayerPrefs::GetInt(key, -1);
    }
};

TEST_F(PlayerPreferencesTest, TextSizeCyclesIsStoredAndScalesTheWholeUi) {
    Boot(FortyPointPuzzle());
    OpenSettings();
    EXPECT_EQ(TextOf("TextSizeButton"), "Text size: 100%");
    EXPECT_EQ(document.TextScale(), 1.0f);
    // Starting at 100, three taps go through the larger sizes and wrap round to 100. Label,
    // document and stored value are compared after each tap, so none of them may lag behind.
    for (int expected : {125, 150, 100}) {
        Tap("TextSizeButton");
        EXPECT_EQ(TextOf("TextSizeButton"), "Text size: " + std::to_string(expected) + "%");
        EXPECT_FLOAT_EQ(document.TextScale(), static_cast<float>(expected) / 100.0f);
        EXPECT_EQ(Stored(SettingsService::TextSizeKey), expected);
    }
    // Changing the size leaves the popup open, so the player can go on tapping.
    EXPECT_EQ(TopPopup(), "SettingsPopup");
}

// A stored percentage and the scale the document should start with.
struct StoredSize {
    int Stored;
    float Scale;
};
class StoredTextSize : public PlayerPreferencesTest, public ::testing::WithParamInterface<StoredSize> {};

// The preference is written before the boot, because the start is what has to read it.
TEST_P(StoredTextSize, AppliesFromTheStartAndOddValuesReadAsNormal) {
    Engine::PlayerPrefs::SetInt(SettingsService::TextSizeKey, GetParam().Stored);
    Boot(FortyPointPuzzle());
    EXPECT_FLOAT_EQ(document.TextScale(), GetParam().Scale);
}

// 140 lies between two offered sizes and isn't moved to the nearer one; like 0 it gives the normal
// scale of 1.0.
INSTANTIATE_TEST_SUITE_P(Values, StoredTextSize,
                         ::testing::Values(StoredSize{150, 1.5f}, StoredSize{125, 1.25f},
                                           StoredSize{140, 1.0f}, StoredSize{0, 1.0f}));

TEST_F(PlayerPreferencesTest, ReducedMotionIsStoredAndFollowsTheSystemUntilChosen) {
    Engine::Application::SetSystemPrefersReducedMotion(true);
    Boot(FortyPointPuzzle());
    // The system's answer is withdrawn as soon as the game is up, which keeps it out of later
    // tests. The document still has reduced motion on afterwards, so the answer was taken during
    // the boot.
    Engine::Application::SetSystemPrefersReducedMotion(std::nullopt);
    EXPECT_TRUE(document.ReducedMotion()) << "never chosen: as the system asks";
    OpenSettings();
    EXPECT_EQ(TextOf("ReducedMotionButton"), "Reduced motion: On");
    // The first tap turns the value taken from the system into a choice of the player's own, here
    // the opposite one.
    Tap("ReducedMotionButton");
    EXPECT_FALSE(document.ReducedMotion());
    EXPECT_EQ(TextOf("ReducedMotionButton"), "Reduced motion: Off");
    // An explicit 0, not a missing key, which would read as -1.
    EXPECT_EQ(Stored(SettingsService::ReducedMotionKey), 0);
}

// With neither a stored choice nor an answer from the system, motion stays on.
TEST_F(PlayerPreferencesTest, ReducedMotionIsOffWhereTheSystemSaysNothing) {
    Boot(FortyPointPuzzle());
    EXPECT_FALSE(document.ReducedMotion());
}

// Fades land at once, while the order of events and the timings the game counts on stay.
TEST_F(PlayerPreferencesTest, ReducedMotionKeepsTheTimingsTheGameDependsOn) {
    // Set before the boot, so the whole run has reduced motion.
    Engine::PlayerPrefs::SetInt(SettingsService::ReducedMotionKey, 1);
    Boot(FortyPointPuzzle());
    Tap("HelpButton");
    Frame();
    auto* help = Find("Close");
    ASSERT_NE(help, nullptr);
    // The fade is on the element two levels above the close button, so its opacity is the one to
    // read. After a single frame a fade would still be below 1.
    EXPECT_EQ(help->Parent()->Parent()->ResolvedStyle().Opacity, 1.0f) << "drawn at once, no fade";
    Tap("Close");
    Frame();
    EXPECT_EQ(TopPopup(), "HelpPopup") << "the close still takes its 150 ms";
    // With the frame before it this is more than the 150 ms, so the popup must be gone.
    Advance(0.2);
    EXPECT_EQ(TopPopup(), "");

    Submit("pelt"); // rejected
    EXPECT_TRUE(HasClass("MessageLabel", "visible"));
    // The message's three seconds hold here too: up at 2.9, gone at 3.1.
    Advance(2.9);
    EXPECT_TRUE(HasClass("MessageLabel", "visible"));
    Advance(0.2);
    EXPECT_FALSE(HasClass("MessageLabel", "visible"));
}

// Drives the screens by key presses and follows the focus by element name.
class FocusTest : public GameScreens {
protected:
    // A frame follows each key, so its effect is in place before the next key or check.
    void Key(const std::string& key) {
        document.KeyDown(KeyEvent{key});
        Frame();
    }
    // Gives an empty string when nothing has the focus, so callers can compare names without a
    // null check.
    std::string FocusedName() { return document.Focused() ? document.Focused()->Name() : ""; }
    // Stops after 40 presses, so a name that Tab can't reach ends in a failure and not in an
    // endless loop.
    void FocusOn(const std::string& name) {
        for (int i = 0; i < 40 && FocusedName() != name; ++i)
            Key("Tab");
        ASSERT_EQ(FocusedName(), name);
    }
    // Collects names until the first one comes round again, or for 40 presses. The closing press
    // has already moved the focus back to the first element, so the next Tab goes to the second
    // one.
    std::vector<std::string> TabThrough() {
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i) {
            Key("Tab");
            if (!names.empty() && FocusedName() == names.front())
                break;
            names.push_back(FocusedName());
        }
        return names;
    }
    // The focused element must carry the focus class, and its ring must show no fault and reach a
    // ratio of at least 3. The printed line lets the ratios be compared across themes, also when
    // the test passes.
    void ExpectVisibleRing(const std::string& where, bool dark) {
        auto* e = document.Focused();
        ASSERT_NE(e, nullptr) << where;
        ASSERT_TRUE(e->HasClass(UIDocument::FocusedClass));
        auto ring = Tests::CheckFocusRing(document, *e);
        EXPECT_EQ(ring.Fault, "") << where << " " << Tests::Describe(*e);
        EXPECT_GE(ring.Ratio, 3.0) << where << " " << Tests::Describe(*e);
        std::cout << "ring: " << (dark ? "dark" : "light") << " | " << where << " | " << e->Name() << " | "
                  << ring.Ratio << "\n";
    }
};

TEST_F(FocusTest, TabWalksTheMainScreenInReadingOrder) {
    Boot(FortyPointPuzzle(), {"plan"});
    // "plan" is found at the start so that the rank bar takes part. The outer keys follow their
    // place on the screen, not their numbers: 1, 6, 2, then the centre, then 5, 3, 4.
    EXPECT_EQ(TabThrough(), (Words{"HelpButton", "StatsButton", "SettingsButton", "YesterdaysKeyButton",
                                   "HintButton", "ShareButton", "FoundProgress", "ClearButton",
                                   "KeyboardOuter1Label", "KeyboardOuter6Label", "KeyboardOuter2Label",
                                   "KeyboardCenter", "KeyboardOuter5Label", "KeyboardOuter3Label",
                                   "KeyboardOuter4Label", "EraseButton", "ShuffleButton", "EnterButton"}));
    // TabThrough ended on the help button, the first stop, so one step back wraps to the last.
    Key("Shift+Tab");
    EXPECT_EQ(FocusedName(), "EnterButton");
}

TEST_F(FocusTest, EnterPressesTheFocusedKeyAndLettersStillType) {
    Boot(FortyPointPuzzle());
    auto& menu = Screen<MenuModal>("MainModal");
    for (int i = 0; i < 20 && FocusedName() != "KeyboardCenter"; ++i)
        Key("Tab");
    ASSERT_EQ(FocusedName(), "KeyboardCenter");
    // Enter presses the focused key and doesn't submit the word; Space does the same, which makes
    // two A's.
    Key("Enter");
    Key("Space");
    EXPECT_EQ(menu.Word(), "AA");
    Key("p");
    Key("t");
    EXPECT_EQ(menu.Word(), "AAPT") << "letters go to the word whatever has the focus";
    EXPECT_EQ(FocusedName(), "KeyboardCenter");
}

TEST_F(FocusTest, APopupTakesTheFocusAndEscapeStillClosesIt) {
    Boot(FortyPointPuzzle());
    Key("Tab"); // the help button
    Key("Enter");
    Settle();
    ASSERT_EQ(TopPopup(), "HelpPopup");
    // With a single stop the second Tab returns to the same name, so the list has one entry.
    EXPECT_EQ(TabThrough(), (Words{"Close"})) << "only the popup's own buttons";
    Tap("Close");
    Settle();
    Tap("SettingsButton");
    Settle();
    auto order = TabThrough();
    EXPECT_EQ(order.front(), "Close");
    EXPECT_NE(std::find(order.begin(), order.end(), "TextSizeButton"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "TermsLabel"), order.end());
    // The main screen is still there beneath the popup, but its keys mustn't be reachable by Tab.
    EXPECT_EQ(std::find(order.begin(), order.end(), "KeyboardCenter"), order.end());
    Key("Escape");
    Settle();
    EXPECT_EQ(TopPopup(), "");
}

// The parameter is the theme: true for dark.
class FocusRing : public FocusTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FocusRing, StandsOutOnEveryButtonOfTheMainScreenAndAPopup) {
    Engine::PlayerPrefs::SetInt(SettingsService::DarkModeKey, GetParam() ? 1 : 0);
    Boot(FortyPointPuzzle(), {"plan"});
    Type("plan"); // the enter button in its honey look
    // TabThrough runs once, in the loop's first part, to count the stops. That many further
    // presses then visit each stop once, from the second round to the first.
    for (std::size_t i = 0, n = TabThrough().size(); i < n; ++i) {
        Key("Tab");
        ExpectVisibleRing("main screen", GetParam());
    }
    FocusOn("KeyboardCenter");
    Tests::Screenshot(document, "focus-honeycomb", GetParam()); // for looking at
    FocusOn("KeyboardOuter2Label");
    Tests::Screenshot(document, "focus-honeycomb-outer", GetParam());
    Tap("SettingsButton");
    Settle();
    // The popup has stops of its own, so they are counted afresh.
    for (std::size_t i = 0, n = TabThrough().size(); i < n; ++i) {
        Key("Tab");
        ExpectVisibleRing("settings", GetParam());
    }
    FocusOn("TextSizeButton");
    Tests::Screenshot(document, "focus-popup-button", GetParam());
    FocusOn("Close");
    Tests::Screenshot(document, "focus-popup-close", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Themes, FocusRing, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "dark" : "light"; });

} // namespace
