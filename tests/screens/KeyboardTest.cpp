// Desktop play: keys press the game's buttons as a tap would.
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/UI/Modals/MenuModal.h"
#include "Engine/Core/Application.h"
#include "tests/screens/GameScreens.h"

#include <algorithm>

using namespace Tests::Screens;
using Code::UI::Modals::MenuModal;
using Engine::UI::KeyEvent;

namespace {

// Sends key events straight to the document, where GameScreens would tap. Word reads the typed
// word from the main modal itself while Tiles reads the display, so a test can check that the two
// agree.
class KeyboardTest : public GameScreens {
protected:
    // repeat marks the further events of a key that is held down.
    void Key(const std::string& key, bool repeat = false) {
        document.KeyDown(KeyEvent{key, repeat});
        Frame();
    }
    std::string Word() { return Screen<MenuModal>("MainModal").Word(); }
};

struct Keys {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* Name;
    std::vector<KeyEvent> Presses;
    const char* Typed;
};

class KeySequenceTest : public KeyboardTest, public ::testing::WithParamInterface<Keys> {};

TEST_P(KeySequenceTest, TypesWhatTheKeysShow) {
    Boot(FortyPointPuzzle());
    for (const auto& k : GetParam().Presses)
        Key(k.Key, k.Repeat);
    EXPECT_EQ(Word(), GetParam().Typed);
    // One tile for each typed letter, so an ignored key must not leave an empty tile behind.
    EXPECT_EQ(Tiles().size(), std::string(GetParam().Typed).size());
}

// In the held backspace case, "PLA" loses a letter to the first press and another to the repeat,
// leaving "P". A held letter key does the opposite and adds nothing on repeat.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeySequenceTest,
    ::testing::Values(
        Keys{"LettersOfThePuzzle", {{"p"}, {"l"}, {"a"}, {"n"}}, "PLAN"},
        Keys{"OtherLettersDoNothing", {{"p"}, {"z"}, {"q"}, {"a"}}, "PA"},
        Keys{"BackspaceErases", {{"p"}, {"l"}, {"Backspace"}}, "P"},
        Keys{"HeldBackspaceGoesOn", {{"p"}, {"l"}, {"a"}, {"Backspace"}, {"Backspace", true}}, "P"},
        Keys{"HeldLetterTypesOnce", {{"p"}, {"p", true}, {"p", true}}, "P"},
        Keys{"OtherKeysDoNothing", {{"p"}, {"Tab"}, {"F1"}, {"Escape"}}, "P"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(KeyboardTest, EnterSubmitsAndTheKeyLooksPressedForAMoment) {
    Boot(FortyPointPuzzle());
    for (const char* k : {"p", "l", "a", "n"})
        Key(k);
    // Sent without Key, which would step a frame: the pressed look is checked before time moves.
    document.KeyDown(KeyEvent{"Enter"});
    EXPECT_TRUE(Find("EnterButton")->IsActive());
    Advance(0.2);
    EXPECT_FALSE(Find("EnterButton")->IsActive());
    EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(), Words{"plan"});
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(KeyboardTest, SpaceShufflesWithTheTapsFeel) {
    Boot(FortyPointPuzzle());
    const auto before = HapticCount();
    for (int i = 0; i < 4; ++i)
        Key("Space");
    EXPECT_EQ(HapticCount(), before + 4); // each press felt like a tap
    // Sorted because the order after a shuffle is not known. What must hold is that the six outer
    // letters are all there, none lost or doubled.
    Words letters = KeyLetters();
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, (Words{"C", "E", "L", "N", "P", "T"}));
}

TEST_F(KeyboardTest, EscapeClosesTheTopClosablePopupAndTheHints) {
    Boot(FortyPointPuzzle());
    Tap("SettingsButton");
    Settle();
    ASSERT_EQ(TopPopup(), "SettingsPopup");
    Key("p"); // the popup covers the game: no letter goes through
    EXPECT_EQ(Word(), "");
    // Escape has to close the popup first; the hints are opened only afterwards, and closing them
    // leads back to the main modal.
    Key("Escape");
    Settle();
    EXPECT_EQ(TopPopup(), "");
    Tap("HintButton");
    Settle();
    ASSERT_EQ(ActiveModal(), "HintModal");
    Key("Escape");
    Settle();
    EXPECT_EQ(ActiveModal(), "MainModal");
}

TEST_F(KeyboardTest, ShareOnTheDesktopLandsOnTheClipboard) {
    Boot(FortyPointPuzzle(), {"plan"});
    Tap("ShareButton");
    // "plan" earns 1 of 40 points, 2.5%, which the message shows as 2%. The link follows the text
    // after a space.
    EXPECT_EQ(Engine::Application::ClipboardText(), "I have achieved the title Dynamic (2%) on Tessary on "
                                                    "2024-03-01 puzzle. Can you beat me? Download now! "
                                                    "https://tessary.test/get");
}

} // namespace
