/*
 * Boots the services, loads a fixed puzzle into PuzzleService and checks what HintService derives
 * from it: the remaining words with the last letter hidden, a grid of counts by first letter and
 * length, and counts by two-letter beginning. No test hands words to the hint side; each changes
 * the state through LoadPuzzle or SubmitWord and then asks for the hints, so the expectations hold
 * only if hints are worked out from the puzzle's current found words. Grids and beginnings are
 * turned into short strings first, which lets a case state its whole expected result as text.
 */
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
    // The services must be booted before Instance is asked for either of them, and the puzzle must
    // be loaded before a test asks for hints. The runtime is a member, so it already exists when
    // this runs.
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
    // Taking the third word first shows that the others keep their puzzle order and that the gap
    // closes.
    rt.Finish(puzzle->SubmitWord("placent"));
    EXPECT_EQ(hints->GetRemainingWords(), (Strings{"plan _", "pla _", "lanat _"}));
    for (const char* word : {"plant", "plan", "lanate"})
        rt.Finish(puzzle->SubmitWord(word));
    EXPECT_TRUE(hints->GetRemainingWords().empty());
}

// --- the grid and the beginnings ----------------------------------------------------------------

// The grid as text, a row a line: "p 4 2 1 1 | 8" (counts by length, then the row total), then the
// column totals and the grand total: "= 10 2 1 1 | 14"; the lengths head it: "# 4 5 6 7".
std::string GridText(const Code::Services::Hint::Library::HintGrid& grid) {
    std::string out = "#";
    for (int length : grid.Lengths)
        out += " " + std::to_string(length);
    // Counts[r] and RowTotals[r] belong to Letters[r], so one index walks all three.
    for (size_t r = 0; r < grid.Letters.size(); ++r) {
        out += "\n" + grid.Letters[r];
        for (int count : grid.Counts[r])
            out += " " + std::to_string(count);
        out += " | " + std::to_string(grid.RowTotals[r]);
    }
    out += "\n=";
    for (int total : grid.ColumnTotals)
        out += " " + std::to_string(total);
    return out + " | " + std::to_string(grid.Total);
}

std::string BeginningsText(const std::vector<Code::Services::Hint::Library::Beginning>& beginnings) {
    std::string out;
    for (const auto& b : beginnings)
        out += (out.empty() ? "" : " ") + b.Letters + "-" + std::to_string(b.Count);
    return out;
}

struct GridCase {
    const char* Name;
    Strings Found;
    const char* Grid;
    const char* Beginnings;
};

class HintGridTest : public HintServiceTest, public ::testing::WithParamInterface<GridCase> {
protected:
    void SetUp() override {
        // The base step comes first because it fills in the puzzle pointer; the second load then
        // replaces the small puzzle with the fourteen-word one.
        HintServiceTest::SetUp();
        // Centre a, outer t p n l e c: ten words of four letters, two of five, one of six, the pangram.
        puzzle->LoadPuzzle(Puzzle{"grid", "a", Strings{"t", "p", "n", "l", "e", "c"},
                                  Strings{"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale",
                                          "lean", "peal", "plant", "plane", "planet", "placent"}});
    }
};

TEST_P(HintGridTest, CountsTheWordsStillToFindByFirstLetterLengthAndBeginning) {
    // Each submission is run to its end before the next, so the grid is read only after all the
    // found words have counted.
    for (const auto& word : GetParam().Found)
        rt.Finish(puzzle->SubmitWord(word));
    EXPECT_EQ(GridText(hints->GetRemainingGrid()), GetParam().Grid);
    EXPECT_EQ(BeginningsText(hints->GetRemainingBeginnings()), GetParam().Beginnings);
}

// With nothing found, the p row has plan, pant, pale and peal at four letters, plant and plane at
// five, planet and placent, which makes 8. Finding clap, planet and plan drops row c and column 6
// and leaves p with 3 2 1. When all are found only the grand total of 0 is left. The last argument
// names each case, so the names must be unique and fit for an identifier.
INSTANTIATE_TEST_SUITE_P(
    FortyPoints, HintGridTest,
    ::testing::Values(
        GridCase{"NothingFound",
                 {},
                 "# 4 5 6 7\nc 1 0 0 0 | 1\nl 2 0 0 0 | 2\nn 1 0 0 0 | 1\np 4 2 1 1 | 8\nt 2 0 0 0 | 2\n"
                 "= 10 2 1 1 | 14",
                 "cl-1 la-1 le-1 ne-1 pa-2 pe-1 pl-5 ta-2"},
        // A found word leaves its cell; a letter or a length with nothing left leaves the grid.
        GridCase{"ThreeFound",
                 {"clap", "planet", "plan"},
                 "# 4 5 7\nl 2 0 0 | 2\nn 1 0 0 | 1\np 3 2 1 | 6\nt 2 0 0 | 2\n= 8 2 1 | 11",
                 "la-1 le-1 ne-1 pa-2 pe-1 pl-3 ta-2"},
        GridCase{"OneLeft",
                 {"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale", "lean", "peal", "plant",
                  "plane", "planet"},
                 "# 7\np 1 | 1\n= 1 | 1",
                 "pl-1"},
        GridCase{"Complete",
                 {"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale", "lean", "peal", "plant",
                  "plane", "planet", "placent"},
                 "#\n= | 0",
                 ""}),
    [](const auto& tested) { return std::string(tested.param.Name); });

} // namespace
