// The main screen played through its keys: typing, the enter button's look, submissions and their
// messages, the shuffle, the found list, the rank bar and sharing.
#include "Code/UI/Modals/MenuModal.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/Puzzle/TitleLadder.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/UI/Elements/ProgressBar.h"
#include "Engine/UI/Elements/ScrollView.h"
#include "tests/screens/GameScreens.h"

#include <algorithm>
#include <functional>

using namespace Tests::Screens;
using Code::Services::Puzzle::PuzzleService;
using Code::Services::Puzzle::TitleLadder;
using Code::UI::Modals::MenuModal;
using Engine::UI::ProgressBar;

namespace {

// Reads the main screen as a player sees it, by element name and style class, so a renamed element
// or class shows up as a failure in these tests.
class MenuModalTest : public GameScreens {
protected:
    // Visibility is a style class of its own, apart from the label's text and look, which can
    // outlast it. Whether a message is up has to be asked here, not told from the text.
    bool MessageShown() { return HasClass("MessageLabel", "visible"); }
    // Needs a booted main screen, since the element is dereferenced as soon as it is looked up.
    ProgressBar& Bar() { return *FindAs<ProgressBar>("FoundProgress"); }
    // Lines come in the order they stand in the list. A missing list gives the same empty result
    // as an empty one, and the cast is unchecked, so the container's children have to be text
    // elements.
    Words FoundLines() {
        Words lines;
        auto* list = FindAs<Engine::UI::ScrollView>("FoundContainer");
        for (size_t i = 0; list && i < list->ChildCount(); ++i)
            lines.push_back(static_cast<Engine::UI::TextElement&>(list->ChildAt(i)).Text());
        return lines;
    }
};

TEST_F(MenuModalTest, KeysTypeTheirLettersAndOnlyCentreTilesAreMarked) {
    Boot(FortyPointPuzzle());
    EXPECT_EQ(TextOf("KeyboardCenter"), "A");
    EXPECT_EQ(KeyLetters(), (Words{"C", "E", "L", "N", "P", "T"})); // alphabetical before any shuffle
    Type("aap");
    EXPECT_EQ(Tiles(), (Words{"A", "A", "P"}));
    // One entry for each tile, with a dash where the tile isn't the centre letter: A, A, P gives
    // center, center, -.
    EXPECT_EQ(CenterTiles(), (Words{"center", "center", "-"}));
    // Typing adds to the word, so these twelve letters join the three already there and make 15
    // tiles.
    Type("lanetcplanet"); // longer than any word of the day: no limit
    EXPECT_EQ(Tiles().size(), 15u);
    EXPECT_EQ(Screen<MenuModal>("MainModal").Word(), "AAPLANETCPLANET");
}

TEST_F(MenuModalTest, EnterLooksValidExactlyWhileTheWordIsListedAndNotFound) {
    Boot(FortyPointPuzzle(), {"plan"});
    struct Step {
        const char* Letters;
        bool Valid;
    };
    // The steps build up a single word, so the last one checks that the valid look is taken away
    // again when one letter too many follows the listed "pant".
    for (auto [letters, valid] : {Step{"pan", false}, Step{"t", true}, Step{"e", false}}) {
        Type(letters); // "pan", "pant", "pante"
        EXPECT_EQ(HasClass("EnterButton", "valid"), valid) << Screen<MenuModal>("MainModal").Word();
    }
    Tap("ClearButton");
    Type("plan"); // listed, but found already
    EXPECT_FALSE(HasClass("EnterButton", "valid"));
    Tap("ClearButton");
    Type("lane");
    EXPECT_TRUE(HasClass("EnterButton", "valid"));
    Tap("EnterButton");
    EXPECT_FALSE(HasClass("EnterButton", "valid")); // found now, and the word is cleared
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(MenuModalTest, EnterWithNothingTypedDoesNothing) {
    Boot(FortyPointPuzzle());
    int events = 0;
    auto& puzzle = *PuzzleService::Instance();
    // Both outcomes are counted, so an empty submission is noticed whether it passes for a good or
    // a bad word. The handlers refer to the local counter and are removed before it goes out of
    // scope.
    auto valid = puzzle.ValidWordSubmitted.Add([&](std::string) { ++events; });
    auto invalid = puzzle.InvalidWordSubmitted.Add([&](std::string) { ++events; });
    Tap("EnterButton");
    // Leaves time for a late event or message to turn up before the counts are read.
    Advance(0.2);
    puzzle.ValidWordSubmitted.Remove(valid);
    puzzle.InvalidWordSubmitted.Remove(invalid);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(MessageShown());
    // Not even the tap itself is felt, unlike the erase button, whose tap is felt with nothing
    // typed.
    EXPECT_EQ(HapticCount(), 0u);
}

TEST_F(MenuModalTest, EraseRemovesTheLastLetterAndWithOneLeftEqualsClear) {
    Boot(FortyPointPuzzle());
    Type("pla");
    Tap("EraseButton");
    EXPECT_EQ(Tiles(), (Words{"P", "L"}));
    Tap("EraseButton");
    Tap("EraseButton"); // the last letter: the word is cleared as by the clear button
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(Screen<MenuModal>("MainModal").Word(), "");
    EXPECT_FALSE(HasClass("EnterButton", "valid"));
    // The count includes the taps above, so the next tap is judged by the difference.
    const auto haptics = HapticCount();
    Tap("EraseButton"); // nothing typed: only the tap is felt
    EXPECT_EQ(HapticCount(), haptics + 1);
    EXPECT_TRUE(Tiles().empty());
}

// One rejected word with the message it earns. Name becomes part of the test's name, so googletest
// wants no spaces or punctuation there and no two alike.
struct Rejection {
    const char* Name;
    const char* Word;
    const char* Message;
};

// WithParamInterface adds the parameter to what is already a googletest fixture; TestWithParam
// would bring in a second Test base.
class RejectionTest : public MenuModalTest, public ::testing::WithParamInterface<Rejection> {};

// The two waits bracket the three seconds: the message is still up after 2.9 and gone after 3.1.
TEST_P(RejectionTest, KeepsTheLettersAndShowsTheMessageForThreeSeconds) {
    Boot(FortyPointPuzzle(), {"plan"});
    Submit(GetParam().Word);
    EXPECT_EQ(TextOf("MessageLabel"), GetParam().Message);
    EXPECT_TRUE(HasClass("MessageLabel", "error"));
    EXPECT_FALSE(HasClass("MessageLabel", "celebrate"));
    // The screen holds its letters in capitals, so the typed word is converted before comparing.
    EXPECT_EQ(Screen<MenuModal>("MainModal").Word(), Code::Util::StringUtils::ToUpper(GetParam().Word));
    Advance(2.9);
    EXPECT_TRUE(MessageShown());
    Advance(0.2);
    EXPECT_FALSE(MessageShown());
    EXPECT_TRUE(HasClass("MessageLabel", "error")); // the look stays until the next message
}

// "pelt" is long enough but lacks the centre letter, "lanc" has length and centre but isn't
// listed, and "plan" is listed and fails because the boot saved it as found. The message quotes
// "lanc" in lower case although the screen holds it in capitals.
INSTANTIATE_TEST_SUITE_P(
    Words, RejectionTest,
    ::testing::Values(Rejection{"TooShort", "pla", "Word should be longer than 3 letters."},
                      Rejection{"NoCentre", "pelt", "Word should contain the letter in the center: A"},
                      Rejection{"NotListed", "lanc", "Word does not exist in dictionary: lanc"},
                      Rejection{"FoundTwice", "plan", "Already found."}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// A save that fails (a full disk, a found-words folder that became a file): the player is told, the
// letters stay for another try, the log names the file and the cause, and the word counts only once
// a save has worked.
TEST_F(MenuModalTest, AFailedSaveSaysSoKeepsTheLettersAndCountsNothing) {
    Boot(FortyPointPuzzle(), {"plan"});
    const std::string file = rt.DataPath() + "/found-words/forty.json";
    // Kept word for word, because each pass of the loop has to end with the file as it was at the
    // start.
    const std::string savedBefore = Engine::Files::ReadAllText(file);
    // Two ways for the same save to fail: the write breaks off before the new file replaces the
    // old one, or there is no folder to write in. std::function lets a lambda without captures and
    // one with captures share the array.
    const std::function<void()> faults[] = {
        [] {
            Engine::Files::SetBeforeReplaceHook([](const std::string& temp) {
                throw Engine::IoError("can't write file: " + temp + " (No space left on device)");
            });
        },
        [&] {
            // The file goes first, then its folder, which frees the name for a plain file.
            Engine::Files::Delete(file);
            Engine::Files::DeleteDirectory(rt.DataPath() + "/found-words");
            Engine::Files::WriteAllText(rt.DataPath() + "/found-words", "a file in the folder's place");
        },
    };
    for (const auto& fault : faults) {
        fault();
        // Whatever was logged before the submission mustn't count, as exactly one error is
        // expected after it.
        rt.Log().Clear();
        const auto linesBefore = FoundLines().size();
        Submit("plant");
        EXPECT_EQ(TextOf("MessageLabel"), MenuModal::SaveFailedMessage);
        EXPECT_TRUE(HasClass("MessageLabel", "error"));
        EXPECT_EQ(Screen<MenuModal>("MainModal").Word(), "PLANT");
        EXPECT_EQ(FoundLines().size(), linesBefore);
        EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(), Words{"plan"});
        const auto errors = rt.Log().Lines(Engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // A search with rfind from position 0 can match only at the start, so this means "begins
        // with": the message first, then the exception's type.
        EXPECT_EQ(errors[0].rfind("couldn't save found word: Engine::IoError: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(rt.DataPath() + "/found-words"), std::string::npos) << errors[0];
        // The disk has room again: the same letters, entered again, count.
        Engine::Files::SetBeforeReplaceHook(nullptr);
        // The second fault leaves a plain file under the folder's name. It has to make way for a
        // folder, and the saved list has to come back, before the next try can succeed.
        if (Engine::Files::Exists(rt.DataPath() + "/found-words")) {
            Engine::Files::Delete(rt.DataPath() + "/found-words");
            Engine::Files::CreateDirectory(rt.DataPath() + "/found-words");
            Engine::Files::WriteAllText(file, savedBefore);
        }
        Advance(3.1);
        // Just the button, as the letters are still there; Submit would type them again and make
        // PLANTPLANT.
        Tap("EnterButton");
        Settle();
        EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(),
                  (Words{"plan", "plant"}));
        EXPECT_EQ(Engine::Files::ReadAllText(file), R"(["plan","plant"])");
        EXPECT_TRUE(Screen<MenuModal>("MainModal").Word().empty());
        // Back to one found word for the next fault.
        Engine::Files::WriteAllText(file, savedBefore);
        // The service holds two found words by now. Loading the puzzle again makes it take up the
        // one-word list just written, which the next pass counts on.
        Code::Services::Puzzle::PuzzleService::Instance()->LoadPuzzle(FortyPointPuzzle());
    }
}

// In a store that keeps writes later (the browser's IndexedDB) the word waits for its flush: one that
// fails is told as a failed save, after the enter key has long returned.
TEST_F(MenuModalTest, AFlushThatFailsLaterIsToldAsAFailedSave) {
    Boot(FortyPointPuzzle(), {"plan"});
    Engine::TaskCompletionSource<void> flush;
    // The save now waits on a task that stays open until the test ends it. The flusher refers to a
    // local, so it is taken out again before the test is over, and ahead of the ASSERT that could
    // leave the test early.
    Engine::Files::SetFlusher([&] { return flush.GetTask(); });
    rt.Log().Clear();
    Submit("plant");
    // While the flush is pending the word is in between: not counted yet, and not reported as
    // failed either.
    EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(), Words{"plan"});
    EXPECT_FALSE(MessageShown());
    flush.TrySetException(std::make_exception_ptr(Engine::IoError(
        "can't keep the data folder in the browser's storage: " + rt.DataPath() + " (quota)")));
    Settle();
    Engine::Files::SetFlusher(nullptr);
    EXPECT_EQ(TextOf("MessageLabel"), MenuModal::SaveFailedMessage);
    EXPECT_EQ(Screen<MenuModal>("MainModal").Word(), "PLANT");
    EXPECT_EQ(Code::Services::Puzzle::PuzzleService::Instance()->GetFoundWords(), Words{"plan"});
    const auto errors = rt.Log().Lines(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("couldn't save found word: Engine::IoError: "), std::string::npos) << errors[0];
}

// In round figures the first message appears at 0 and would go at 3, the second appears at 2 and
// goes at 5. At 3.5 it must still be up, which fails if the first message's timer can hide it; at
// 5.1 it must be gone.
TEST_F(MenuModalTest, SecondRejectionWithinThreeSecondsHidesThreeSecondsAfterIt) {
    Boot(FortyPointPuzzle());
    Submit("pla");
    Advance(2);
    // Rejected letters stay, so without this the next word would be PLAPELT.
    Tap("ClearButton");
    Submit("pelt");
    EXPECT_EQ(TextOf("MessageLabel"), "Word should contain the letter in the center: A");
    Advance(1.5); // past the first message's three seconds
    EXPECT_TRUE(MessageShown());
    Advance(1.6);
    EXPECT_FALSE(MessageShown());
}

// Word also serves as the test's name, so the words have to differ and consist of letters.
struct Praise {
    const char* Word;
    const char* Message; // empty: no praise
};

class PraiseTest : public MenuModalTest, public ::testing::WithParamInterface<Praise> {};

TEST_P(PraiseTest, ByLengthAndPangramWhateverTheLength) {
    Boot(PraisePuzzle());
    Submit("pla"); // a rejection first: praise must replace its look
    Tap("ClearButton");
    // Lets the rejection's message go away, so that a message seen afterwards comes from the
    // praise; for "plan" none may be seen.
    Advance(3.5);
    Submit(GetParam().Word);
    EXPECT_TRUE(Tiles().empty());
    if (*GetParam().Message) {
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(TextOf("MessageLabel"), GetParam().Message);
        EXPECT_TRUE(HasClass("MessageLabel", "celebrate"));
        EXPECT_FALSE(HasClass("MessageLabel", "error"));
    } else {
        EXPECT_FALSE(MessageShown());
    }
}

// Four letters earn nothing, five and six "Well done!", seven and eight "Awesome!", nine
// "AMAZING!". "placent" and "placenta" have seven and eight letters but use a, c, e, l, n, p and
// t, and that outranks the length. "capelet" lacks the n, "tentacle" the p and "appellant" the c,
// so length decides for them.
INSTANTIATE_TEST_SUITE_P(Lengths, PraiseTest,
                         ::testing::Values(Praise{"plan", ""}, Praise{"plant", "Well done!"},
                                           Praise{"planet", "Well done!"}, Praise{"capelet", "Awesome!"},
                                           Praise{"tentacle", "Awesome!"}, Praise{"appellant", "AMAZING!"},
                                           Praise{"placent", "PANGRAM!"}, Praise{"placenta", "PANGRAM!"}),
                         [](const auto& tested) { return std::string(tested.param.Word); });

TEST_F(MenuModalTest, ShuffleKeepsTheLettersAndItsOrderOutlivesTheDay) {
    SeedDay(Tomorrow, TomorrowsPuzzle());
    Boot(FortyPointPuzzle());
    auto sorted = [](Words w) {
        std::sort(w.begin(), w.end());
        return w;
    };
    // Checks that no letter is lost or doubled. A changed order isn't asked for, since a shuffle
    // may hand back the order it was given.
    for (int i = 0; i < 5; ++i) {
        Tap("ShuffleButton");
        EXPECT_EQ(sorted(KeyLetters()), (Words{"C", "E", "L", "N", "P", "T"}));
    }
    // Positions in the alphabetical list of outer letters, copied before the day changes. The same
    // positions are then looked up in tomorrow's letters: where the order holds 5, the key must
    // show W.
    const auto order = Screen<MenuModal>("MainModal").OuterIndices();
    Type("pl");
    CrossIntoTomorrow();
    EXPECT_EQ(TextOf("KeyboardCenter"), "O");
    const Words tomorrowSorted{"D", "M", "R", "S", "U", "W"};
    Words expected;
    for (const int index : order)
        expected.push_back(tomorrowSorted[static_cast<std::size_t>(index)]);
    EXPECT_EQ(KeyLetters(), expected);
    EXPECT_TRUE(Tiles().empty()); // the refresh drops what was typed
}

TEST_F(MenuModalTest, FirstFindShowsItsTitleAtOnceWithoutFilling) {
    Boot(FortyPointPuzzle());
    EXPECT_FALSE(HasClass("ProgressContainer", "visible"));
    // 1/40 is 0.025, and Dynamic runs from 0.02 to 0.05, so the bar comes to rest at 0.005/0.03,
    // or 16.7 percent.
    Submit("plan"); // 1 of 40: "Dynamic", a sixth of its band
    float highest = 0;
    for (int i = 0; i < 90; ++i) {
        Frame();
        // The highest value on the way is kept as well as the last, because a bar that first ran
        // to full and came back would also end at 16.7.
        highest = std::max(highest, Bar().Value());
        if (i == 1) {
            EXPECT_EQ(Bar().Title(), "Dynamic");
        }
    }
    EXPECT_TRUE(HasClass("ProgressContainer", "visible"));
    EXPECT_NEAR(Bar().Value(), 16.7f, 0.1f);
    EXPECT_LT(highest, 17.0f);
}

TEST_F(MenuModalTest, NewRankFillsTheBarEmptiesItThenShowsTheNewTitle) {
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape"}); // 0.1: "Radiant", a full band
    ASSERT_EQ(Bar().Title(), "Radiant");
    // A fifth one-point word makes 5/40 = 0.125, halfway through Zestful's band from 0.1 to 0.15,
    // hence the 50 at the end.
    Submit("lane"); // 0.125
    bool filled = false, emptiedAfterFill = false;
    for (int i = 0; i < 120; ++i) {
        Frame();
        if (Bar().Value() > 99.9f)
            filled = true;
        // An empty bar counts only once it has been full, which fixes the order: fill, empty, then
        // the new title.
        if (filled && Bar().Value() < 0.1f) {
            emptiedAfterFill = true;
            EXPECT_EQ(Bar().Title(), "Radiant"); // the new title comes after the bar emptied
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(emptiedAfterFill);
    EXPECT_EQ(Bar().Title(), "Zestful");
    EXPECT_NEAR(Bar().Value(), 50.0f, 0.5f);
}

TEST_F(MenuModalTest, TheLastWordShowsCompletionistAndThePopupOncePerShowing) {
    auto puzzle = FortyPointPuzzle();
    // Leaves out the last word of the list, which has to be the "placent" submitted below. It is
    // worth 14 points, so 26 of 40 are found at the start.
    Words allButOne(puzzle.ValidWords->begin(), puzzle.ValidWords->end() - 1);
    Boot(puzzle, allButOne);
    EXPECT_EQ(Bar().Title(), "Gifted"); // 26 of 40
    Submit("placent");
    Advance(1.5);
    EXPECT_EQ(Bar().Title(), "Completionist");
    EXPECT_NEAR(Bar().Value(), 100.0f, 0.01f);
    EXPECT_EQ(TopPopup(), "CompletionistPopup");
    Tap("Close");
    Settle();
    EXPECT_EQ(TopPopup(), "");
    Tap("ProgressContainer"); // further updates of the same showing bring no second popup
    Tap("Close");
    Settle();
    Tap("HintButton");
    Settle();
    Tap("CloseButton"); // back to the main screen: a new showing, a complete puzzle, the popup again
    Settle();
    EXPECT_EQ(TopPopup(), "CompletionistPopup");
}

TEST_F(MenuModalTest, RefreshListsTheFoundWordsInOrderWithTheirPoints) {
    Boot(FortyPointPuzzle(), {"planet", "plan", "placent"});
    // The order is that of the saved list, neither alphabetical nor by points. Four letters give 1
    // point and six give 6; PLACENT uses all seven letters of the puzzle and gives 14.
    EXPECT_EQ(FoundLines(), (Words{"PLANET (6)", "PLAN (1)", "PLACENT (14)"}));
    Submit("plant");
    Frame();
    EXPECT_EQ(FoundLines().back(), "PLANT (5)");
}

TEST_F(MenuModalTest, ShareSendsTitlePercentageAndDateWithTheLinkAndSaysItWasCopied) {
    Boot(FortyPointPuzzle(), {"plan", "clap", "pant", "tape", "lane"}); // 0.125
    Tap("ShareButton");
    // 0.125 is 12.5 percent, and the half goes to the even 12, not up to 13. What follows the
    // upright bar is the link.
    EXPECT_EQ(Shares(),
              Words{"I have achieved the title Zestful (12%) on Tessary on 2024-03-01 puzzle. Can you beat "
                    "me? Download now! |https://tessary.test/get"});
    EXPECT_EQ(TextOf("MessageLabel"), MenuModal::ClipboardMessage);
    EXPECT_TRUE(HasClass("MessageLabel", "visible"));
}

TEST_F(MenuModalTest, ProgressBarOpensTheRanksOnlyOnceSomethingIsFound) {
    Boot(FortyPointPuzzle());
    auto* bar = Find("FoundProgress");
    auto r = bar->WorldBound();
    // A raw press at the middle of the bar's bounds, so the spot on the screen is tested and not
    // just the element.
    document.PointerDown({r.X + r.Width / 2, r.Y + r.Height / 2}); // hidden, yet a tap there opens nothing
    document.PointerUp({r.X + r.Width / 2, r.Y + r.Height / 2});
    Settle();
    EXPECT_EQ(TopPopup(), "");
    Submit("plan");
    Settle();
    Tap("FoundProgress");
    Settle();
    EXPECT_EQ(TopPopup(), "ProgressPopup");
}

TEST_F(MenuModalTest, HelpIsBlueUntilOpenedOnce) {
    Boot(FortyPointPuzzle());
    EXPECT_TRUE(HasClass("HelpButton", "blue"));
    Tap("HelpButton");
    EXPECT_FALSE(HasClass("HelpButton", "blue"));
    // The key is spelled out, so renaming the stored preference fails here.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("tavik.settings.HelpViewed"), 1);
}

// --- the ladder -------------------------------------------------------------------------------------

struct Rung {
    const char* Name;
    float Progress;
    const char* Title;
    int Level;
    float BarValue; // normalised × 100
};

// Needs no booted game: the ladder's functions are static and work from the progress alone.
class TitleLadderTest : public ::testing::TestWithParam<Rung> {};

// Three functions place the same value, so their band limits have to agree; running them on the
// same rungs shows when one is moved without the others.
TEST_P(TitleLadderTest, TitleLevelAndPlaceInTheBand) {
    const auto& r = GetParam();
    EXPECT_EQ(TitleLadder::GetTitle(r.Progress), r.Title);
    EXPECT_EQ(TitleLadder::GetAchievedLevel(r.Progress), r.Level);
    EXPECT_NEAR(TitleLadder::GetNormalizedProgress(r.Progress) * 100, r.BarValue, 0.5f);
}

// A band includes its top: 0.02 is still Newbie with a full bar, and 0.020001 starts Dynamic at 0.
// Completionist needs the full 1.0, as 0.999 is still Heroic. The 97.3 fits a Heroic band from
// 0.85 to 0.999, since 0.145/0.149 is 0.973.
INSTANTIATE_TEST_SUITE_P(Rungs, TitleLadderTest,
                         ::testing::Values(Rung{"Nothing", 0.0f, "Newbie", 0, 0},
                                           Rung{"NewbieTop", 0.02f, "Newbie", 0, 100},
                                           Rung{"JustAboveNewbie", 0.020001f, "Dynamic", 1, 0},
                                           Rung{"RadiantTop", 0.1f, "Radiant", 2, 100},
                                           Rung{"HalfZestful", 0.125f, "Zestful", 3, 50},
                                           Rung{"AlmostAll", 0.995f, "Heroic", 11, 97.3f},
                                           Rung{"HeroicTop", 0.999f, "Heroic", 11, 100},
                                           Rung{"All", 1.0f, "Completionist", 12, 100}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

struct Rounding {
    const char* Name;
    float Progress;
    int Percent;
};

class RoundingTest : public ::testing::TestWithParam<Rounding> {};

// Nearest, whatever the function's name suggests: 0.1249 gives 12, not 13.
TEST_P(RoundingTest, NearestWithHalvesToEven) {
    EXPECT_EQ(TitleLadder::RoundUpToPercentage(GetParam().Progress), GetParam().Percent);
}

// 0.125 and 0.375 are exact in binary, so these are true halves: 12.5 goes to 12 and 37.5 to 38,
// both even. 12.6 goes to the nearer 13 as usual.
INSTANTIATE_TEST_SUITE_P(Values, RoundingTest,
                         ::testing::Values(Rounding{"HalfDown", 0.125f, 12}, Rounding{"HalfUp", 0.375f, 38},
                                           Rounding{"Below", 0.1249f, 12}, Rounding{"Above", 0.126f, 13},
                                           Rounding{"Zero", 0.0f, 0}, Rounding{"Whole", 1.0f, 100}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
