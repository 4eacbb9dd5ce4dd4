/*
 * Checks the puzzle service's rules for scoring, judging and saving words against one small sample
 * puzzle. The fixture boots the services, loads the sample and records what the accepted and
 * rejected events carry. Tests then submit words through SubmitWord and look at the events, the
 * score, the progress and the found-words file. That file is named after the puzzle's Id, and
 * words found earlier are there again when the same puzzle is loaded once more.
 */
#include "Code/Services/Boot.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Engine/Core/Files.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>

using Code::Services::Boot;
using Code::Services::Puzzle::Puzzle;
using Code::Services::Puzzle::PuzzleService;

namespace {

// Four letters score 1 and longer words their length, with 7 more for using all seven letters. So
// "placent" gives 7 + 7 = 14 and "lactepane" 9 + 7 = 16. The scores in the tests depend on this
// word list.
Puzzle SamplePuzzle() {
    Puzzle p;
    p.Id = "day-1";
    p.CenterLetter = "a";
    p.OuterLetters = std::vector<std::string>{"t", "p", "n", "l", "e", "c"};
    // plan 1, plant 5, planet 6, placent 14 (pangram), pentacle 15 (pangram), lactepane 16 (pangram)
    p.ValidWords = std::vector<std::string>{"plan", "plant", "planet", "placent", "pentacle", "lactepane"};
    return p;
}

class PuzzleRulesTest : public ::testing::Test {
protected:
    // The services must be booted before Instance is asked for, and the puzzle loaded before words
    // are judged.
    void SetUp() override {
        Boot::BootServices(); // creates every service
        service = PuzzleService::Instance();
        service->LoadPuzzle(SamplePuzzle());
        service->ValidWordSubmitted.Add([this](std::string w) { accepted.push_back(w); });
        service->InvalidWordSubmitted.Add([this](std::string m) { rejected.push_back(m); });
    }
    // "day-1" is the Id of the sample puzzle, so the two must change together.
    std::string FoundWordsFile() const { return rt.DataPath() + "/found-words/day-1.json"; }

    Tests::TestRuntime rt;
    PuzzleService* service = nullptr;
    std::vector<std::string> accepted, rejected;
};

struct ScoreCase {
    const char* Word;
    int Points;
    bool Pangram;
};

// Scoring does not ask whether a word is on the list: "planets" is not, and still gets its length
// of 7. It has seven distinct letters, but the "s" keeps it from being a pangram, so counting
// distinct letters would not be enough.
TEST_F(PuzzleRulesTest, ScoresWordsByLengthWithThePangramBonus) {
    const ScoreCase cases[] = {
        {"plan", 1, false},     {"plant", 5, false},     {"planet", 6, false}, {"placent", 14, true},
        {"PENTACLE", 15, true}, {"lactepane", 16, true}, // nine letters, all seven, some twice
        {"planets", 7, false},                           // seven distinct letters, one not in the puzzle
        {"cat", 3, false}, // shorter than four only comes from puzzle data: its length
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service->GetScoreForWord(c.Word), c.Points) << c.Word;
        EXPECT_EQ(service->IsPangram(c.Word), c.Pangram) << c.Word;
    }
    // The maximum is the sum over the valid words, here 57.
    EXPECT_EQ(service->GetMaxScore(), 1 + 5 + 6 + 14 + 15 + 16);
}

struct SubmitCase {
    const char* Word;
    const char* Message; // nullptr: accepted
};

// The first rule that fails gives the message: length, already found, centre letter, dictionary.
// "xyz" also lacks the centre letter, yet hears about its length. "tele" is on no list either, yet
// hears about the centre letter.
TEST_F(PuzzleRulesTest, JudgesSubmissionsInRuleOrder) {
    // Found beforehand, so that "PLAN" below meets the already-found rule. It also shows that the
    // comparison ignores letter case.
    rt.Finish(service->SubmitWord("plan"));
    const SubmitCase cases[] = {
        {"cat", "Word should be longer than 3 letters."}, // length first, though on no list
        {"xyz", "Word should be longer than 3 letters."},
        {"PLAN", "Already found."}, // before the centre and dictionary checks
        {"tele", "Word should contain the letter in the center: A"},
        {"pact", "Word does not exist in dictionary: pact"},
        {"PlAnT", nullptr},
    };
    for (const auto& c : cases) {
        // The listeners append, so both lists are emptied to hold the outcome of one submission
        // only.
        accepted.clear();
        rejected.clear();
        rt.Finish(service->SubmitWord(c.Word));
        if (c.Message) {
            EXPECT_TRUE(accepted.empty()) << c.Word;
            EXPECT_EQ(rejected, std::vector<std::string>{c.Message}) << c.Word;
        } else {
            // The event carries the word in lower case, whatever way it was typed.
            EXPECT_EQ(accepted, std::vector<std::string>{"plant"});
            EXPECT_TRUE(rejected.empty());
        }
    }
    EXPECT_EQ(service->GetFoundWords(), (std::vector<std::string>{"plan", "plant"}));
    // "plan" gives 1 and "plant" gives 5. The refused words add nothing.
    EXPECT_EQ(service->GetCurrentScore(), 6);
    EXPECT_TRUE(service->IsFoundWord("PLANT"));
    EXPECT_TRUE(service->IsValidWord("Planet"));
    EXPECT_FALSE(service->IsValidWord("pact"));
}

TEST_F(PuzzleRulesTest, AcceptedWordIsInTheFileBeforeListenersHear) {
    std::string fileWhenHeard;
    // Reads the file from inside the event. If saving came after the event, the text would lack
    // the word.
    service->ValidWordSubmitted.Add(
        [&](std::string) { fileWhenHeard = Engine::Files::ReadAllText(FoundWordsFile()); });
    rt.Finish(service->SubmitWord("planet"));
    EXPECT_EQ(fileWhenHeard, R"(["planet"])");
}

TEST_F(PuzzleRulesTest, AcceptedWordCountsAndSavesWithoutListeners) {
    // Takes away the fixture's listeners as well, so neither counting nor saving can depend on one
    // being there.
    service->ValidWordSubmitted.Clear();
    service->InvalidWordSubmitted.Clear();
    rt.Finish(service->SubmitWord("placent"));
    EXPECT_EQ(service->GetCurrentScore(), 14);
    EXPECT_EQ(Engine::Files::ReadAllText(FoundWordsFile()), R"(["placent"])");
}

// Submits the six words one by one, and the remaining list must shrink by exactly one each time.
// The end value is compared without tolerance, since a full score divided by the same maximum is
// exactly 1.
TEST_F(PuzzleRulesTest, ProgressRunsFromZeroToExactlyOne) {
    EXPECT_EQ(service->GetProgress(), 0.0f);
    auto remaining = service->GetRemainingWords();
    EXPECT_EQ(remaining, SamplePuzzle().ValidWords.value());
    size_t left = remaining.size();
    for (const auto& w : remaining) {
        rt.Finish(service->SubmitWord(w));
        auto now = service->GetRemainingWords();
        EXPECT_EQ(now.size(), --left);
    }
    EXPECT_EQ(service->GetProgress(), 1.0f);
    EXPECT_TRUE(service->GetRemainingWords().empty());
}

// The maximum is 0 here, so a plain division of score by maximum would give no usable number. The
// result must be 0 instead.
TEST_F(PuzzleRulesTest, ProgressOfAPuzzleWithoutWordsIsZero) {
    Puzzle empty = SamplePuzzle();
    empty.Id = "empty";
    empty.ValidWords = std::vector<std::string>{};
    service->LoadPuzzle(empty);
    EXPECT_EQ(service->GetMaxScore(), 0);
    EXPECT_EQ(service->GetProgress(), 0.0f);
}

// The sample gives the letters unsorted. The equal addresses show that both calls return the same
// stored list and not a fresh copy.
TEST_F(PuzzleRulesTest, OuterCharactersSortInPlaceAndStaySorted) {
    auto& first = service->GetOuterCharacters();
    EXPECT_EQ(first, (std::vector<std::string>{"c", "e", "l", "n", "p", "t"}));
    auto& second = service->GetOuterCharacters();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second, (std::vector<std::string>{"c", "e", "l", "n", "p", "t"}));
    EXPECT_EQ(service->GetCenterCharacter(), "a");
}

// The words return in the order they were submitted, "planet" before "plan", not in the order of
// the puzzle's list. The score is built up anew from them: 6 + 1 + 15 = 22.
TEST_F(PuzzleRulesTest, FoundWordsComeBackInOrderWhenThePuzzleIsProcessedAgain) {
    rt.Finish(service->SubmitWord("planet"));
    rt.Finish(service->SubmitWord("plan"));
    rt.Finish(service->SubmitWord("pentacle"));
    // Emptied before the second load, so that the exact comparison below sees only the lines that
    // load writes.
    rt.Log().Clear();
    service->LoadPuzzle(SamplePuzzle());
    EXPECT_EQ(service->GetFoundWords(), (std::vector<std::string>{"planet", "plan", "pentacle"}));
    EXPECT_EQ(service->GetCurrentScore(), 6 + 1 + 15);
    EXPECT_EQ(rt.Log().Lines(), (std::vector<std::string>{"adding found word: planet, score: 6",
                                                          "adding found word: plan, score: 1",
                                                          "adding found word: pentacle, score: 15"}));
}

} // namespace
