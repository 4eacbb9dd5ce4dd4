// The statistics popup and the hint tools reached by name through the automation driver, on the real
// game: two days played (the second after 05:00 UTC passes while it runs), a restart on a third day not
// yet played, then every new element of the popup and the tools by its name, up to the praise of a
// completed day.
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "tests/support/DrivenGame.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <filesystem>
#include <gtest/gtest.h>

using nlohmann::json;
using Words = std::vector<std::string>;

namespace {

class StatsHintsE2ETest : public ::testing::Test {
protected:
    StatsHintsE2ETest() : dir(Tests::MakeTempDir("tessary-stats")) {
        // The days' puzzles are on the device already and the first start is behind the player.
        Tests::SeedPrivacyAnswers(Data());
        for (const char* day : {"2024-03-01", "2024-03-02", "2024-03-03"})
            Tests::SeedDay(Data(), day,
                           Code::Services::PuzzleStorage::Library::Puzzle{
                               std::string("e2e-") + day, "a", Words{"t", "p", "n", "l", "e", "c"},
                               Words{"plan", "plant", "planet", "placent"}});
    }
    ~StatsHintsE2ETest() override { std::filesystem::remove_all(dir); }

    std::string Data() const { return dir + "/data"; }

    struct Game : Tests::DrivenGame {
        explicit Game(const std::string& dataDir) : DrivenGame(TESSARY_BINARY, {"--data-dir", dataDir}) {}
        void Submit(const std::string& word) {
            Do("type " + word);
            Do("tap EnterButton");
        }
    };
    std::unique_ptr<Game> Start(const std::string& clock) {
        auto game = std::make_unique<Game>(Data());
        game->Do("clock " + clock);
        game->Do("wait KeyboardCenter 60");
        game->Do("advance 0.5");
        return game;
    }

    std::string dir;
};

TEST_F(StatsHintsE2ETest, TheDriverReachesTheStatisticsAndTheHintToolsByName) {
    {
        auto game = Start("2024-03-01T12:00:00Z");
        game->Submit("plan");
        game->Submit("placent"); // 15 of 26 points: "Wise"
        game->Do("clock 2024-03-02T05:00:01Z");
        game->Do("advance 61");
        game->Do("wait ContinueButton 10"); // the new puzzle's greeting
        game->Do("tap ContinueButton");
        game->Do("advance 0.5");
        game->Submit("plant");
        EXPECT_EQ(game->Quit(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(Data() + "/statistics.json"));

    auto game = Start("2024-03-03T12:00:00Z"); // nothing found yet today
    game->Do("tap StatsButton");
    game->Do("wait StatsPlayed 5");
    EXPECT_EQ(game->Text("StatsPlayed"), "2");
    EXPECT_EQ(game->Text("StatsCurrentStreak"), "2");
    EXPECT_EQ(game->Text("StatsLongestStreak"), "2");
    EXPECT_EQ(game->Text("StatsWords"), "3");
    EXPECT_EQ(game->Text("StatsPangrams"), "1");
    EXPECT_EQ(game->Text("StatsBestRank"), "Wise");
    EXPECT_TRUE(game->Element("StatsBar30").HasClass("stats-bar--gap"));
    EXPECT_FALSE(game->Element("StatsBar29").HasClass("stats-bar--gap"));
    EXPECT_GT(game->Element("StatsBar28").Height, game->Element("StatsBar29").Height); // Wise over Versatile
    game->Do("tap StatsShareButton");
    game->Do("tap Close");
    game->Do("advance 0.5");

    game->Do("tap HintButton");
    game->Do("wait HintToolsButton 5");
    game->Do("tap HintToolsButton");
    game->Do("wait HintGridTotal 5");
    EXPECT_EQ(game->Text("HintGridTotal"), "4");
    EXPECT_EQ(game->Text("HintGridCell-p-7"), "1");
    EXPECT_TRUE(game->Element("HintGridTabButton").HasClass("active"));
    game->Do("tap HintBeginningsTabButton");
    game->Do("wait HintBeginning-pl 5");
    EXPECT_EQ(game->Text("HintBeginning-pl"), "PL ×4");
    game->Do("wait HintBeginningsList 1");
    game->Do("tap HintGridTabButton");
    game->Do("wait HintGridTotal 5");
    for (const char* name :
         {"HintToolsPages", "HintGridTable", "HintGridRowTotal-p", "HintGridColumnTotal-4"})
        game->Do(std::string("wait ") + name + " 1");
    game->Do("tap CloseButton");
    game->Do("wait FoundWordCount 5");

    // Every word of the day: both pages show only their praise.
    game->Do("tap CloseButton");
    game->Do("wait KeyboardCenter 5");
    for (const char* word : {"plan", "plant", "planet", "placent"})
        game->Submit(word);
    game->Do("advance 2");
    game->Do("wait ShareNote 5"); // the completionist popup
    game->Do("tap Close");
    game->Do("advance 0.5");
    game->Do("tap StatsButton");
    game->Do("wait StatsChart 5");
    EXPECT_EQ(game->Text("StatsBestRank"), "Completionist");
    EXPECT_EQ(game->Text("StatsCurrentStreak"), "3");
    game->Do("tap Close");
    game->Do("advance 0.5");
    game->Do("tap HintButton");
    game->Do("wait HintToolsButton 5");
    game->Do("tap HintToolsButton");
    game->Do("wait HintGridPraise 5");
    EXPECT_EQ(game->Text("HintGridTotal"), "0");
    game->Do("tap HintBeginningsTabButton");
    game->Do("wait HintBeginningsPraise 5");
    EXPECT_EQ(game->Quit(), 0);
}

} // namespace
