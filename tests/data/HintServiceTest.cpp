#include "Code/Services/Hint/HintService.h"

#include "Code/Services/Boot.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>

using Code::Services::Hint::HintService;
using Code::Services::Puzzle::Puzzle;
using Code::Services::Puzzle::PuzzleService;
using Strings = std::vector<std::string>;

namespace {

class HintServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code::Services::Boot::BootServices();
        puzzle = PuzzleService::Instance();
        hints = HintService::Instance();
        puzzle->LoadPuzzle(Puzzle{"h1", "a", Strings{"t", "p", "n", "l", "e", "c"},
                                  Strings{"plant", "plan", "placent", "lanate"}});
    }
    Tests::TestRuntime rt;
    PuzzleService* puzzle = nullptr;
    HintService* hints = nullptr;
};

TEST_F(HintServiceTest, EveryRemainingWordWithoutItsLastLetterInPuzzleOrder) {
    auto init = hints->InitializeService();
    EXPECT_TRUE(init.IsCompleted());
    EXPECT_EQ(hints->GetRemainingWords(), (Strings{"plan _", "pla _", "placen _", "lanat _"}));
}

TEST_F(HintServiceTest, FollowsTheWordsFoundUntilNoneRemain) {
    rt.Finish(puzzle->SubmitWord("placent"));
    EXPECT_EQ(hints->GetRemainingWords(), (Strings{"plan _", "pla _", "lanat _"}));
    for (const char* word : {"plant", "plan", "lanate"})
        rt.Finish(puzzle->SubmitWord(word));
    EXPECT_TRUE(hints->GetRemainingWords().empty());
}

} // namespace
