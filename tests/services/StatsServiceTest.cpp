// The record of play and the statistics drawn from it: a month scripted day by day on the real puzzle
// services (the days' selections and puzzles in the caches, as downloads leave them), with gaps, days
// changing while the game runs, a restart, a clearing of the caches and a damaged record rebuilt; the
// streak's edges around 05:00 UTC; the record's shape checks.
#include "Code/Services/Stats/StatsService.h"

#include "Code/Services/Boot.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Services/Stats/Library/GameDays.h"
#include "Engine/Core/Files.h"
#include "tests/support/SeedData.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Code::Services::ServiceSingleton;
using Code::Services::Puzzle::Puzzle;
using Code::Services::Puzzle::PuzzleService;
using Code::Services::PuzzleSelection::PuzzleSelectionService;
using Code::Services::PuzzleStorage::PuzzleStorageService;
using Code::Services::Stats::StatsService;
using Code::Services::Stats::Library::DaysAfter;
using Code::Services::Stats::Library::StatsRecord;
using Code::Services::Stats::Library::StatsSummary;
using Engine::Files;
using Engine::ParseUtc;
using Words = std::vector<std::string>;

namespace {

// Centre a, outer t p n l e c, 40 points: "plan" and "clap" 1 each, "plant" 5, "placent" 14 (pangram).
Puzzle DayPuzzle(const std::string& day) {
    std::string id = "d" + day;
    std::erase(id, '-');
    return Puzzle{id, "a", Words{"t", "p", "n", "l", "e", "c"},
                  Words{"plan", "clap", "pant", "tape", "lane", "neat", "pale", "tale", "lean", "peal",
                        "plant", "plane", "planet", "placent"}};
}

// The chart as text, oldest day first: the rank's level in hex for a day played, "." for a gap.
std::string ChartText(const StatsSummary& s) {
    std::string out;
    for (std::size_t i = 0; i < StatsSummary::ChartDays; ++i)
        out += !s.ChartPlayed[i] ? '.' : s.Chart[i] ? "0123456789abc"[*s.Chart[i]] : '?';
    return out;
}

struct Expected {
    int Played, Current, Longest, Words, Pangrams, BestRank;
};

class StatsServiceTest : public ::testing::Test {
protected:
    static constexpr const char* FirstDay = "2024-03-01";
    static constexpr const char* LastDay = "2024-03-31";

    StatsServiceTest() : rt(Tests::TestRuntime::DefaultProfileJson, ParseUtc("2024-03-01T12:00:00Z")) {}

    // What the backend would answer from day on: each day's selection and puzzle, in the caches.
    void SeedDaysFrom(const std::string& day) {
        for (std::string d = day; d <= LastDay; d = DaysAfter(d, 1))
            Tests::SeedDay(rt.DataPath(), d, DayPuzzle(d));
    }
    void Start() {
        Code::Services::Boot::BootServices();
        puzzle = PuzzleService::Instance();
        auto selection = PuzzleSelectionService::Require().InitializeService();
        auto storage = PuzzleStorageService::Instance()->InitializeService();
        auto init = puzzle->InitializeService(); // from the caches, at once; Loaded starts the record
        ASSERT_TRUE(init.IsCompleted() && !init.IsFaulted());
    }
    StatsService& Stats() { return StatsService::Require(); }
    // The game runs on into the next game day: the clock passes 05:00 UTC, the day check follows.
    void NextDay() {
        const std::string next = DaysAfter(PuzzleSelectionService::Instance()->GetDate(), 1);
        rt.Runtime().SetUtc(ParseUtc(next + "T05:00:01Z"));
        rt.Runtime().Advance(61);
        ASSERT_EQ(puzzle->GetPuzzle().Id, DayPuzzle(next).Id) << "the day did not change to " << next;
    }
    void Find(const Words& words) {
        for (const auto& w : words)
            rt.Finish(puzzle->SubmitWord(w));
    }
    // The record's own service starts afresh from its file, as after a restart of the game.
    void RestartRecord() {
        rt.Scene().Destroy(Stats().GetGameObject());
        ServiceSingleton<StatsService>::Create();
        auto init = Stats().InitializeService();
        ASSERT_TRUE(init.IsCompleted());
    }
    void ExpectSummary(const Expected& e, const std::string& when) {
        SCOPED_TRACE(when);
        auto s = Stats().GetSummary();
        EXPECT_EQ(s.Played, e.Played);
        EXPECT_EQ(s.CurrentStreak, e.Current);
        EXPECT_EQ(s.LongestStreak, e.Longest);
        EXPECT_EQ(s.Words, e.Words);
        EXPECT_EQ(s.Pangrams, e.Pangrams);
        EXPECT_EQ(s.BestRank.value_or(-1), e.BestRank);
    }
    std::string RecordText() { return Files::ReadAllText(Stats().GetRecordPath()); }
    std::vector<std::string> DamagedFiles() {
        std::vector<std::string> out;
        for (const auto& name : Files::FileNames(rt.DataPath()))
            if (name.starts_with(std::string(StatsService::RecordFileName) + ".damaged-"))
                out.push_back(name);
        return out;
    }

    Tests::TestRuntime rt;
    PuzzleService* puzzle = nullptr;
};

TEST_F(StatsServiceTest, AScriptedMonthWithGapsARestartACacheClearAndADamagedRecord) {
    SeedDaysFrom(FirstDay);
    Start();
    EXPECT_TRUE(Files::Exists(Stats().GetRecordPath())) << "a new player's record is written at once";
    ExpectSummary({0, 0, 0, 0, 0, -1}, "a new player");

    Find({"plan", "clap"}); // 03-01: 2 of 40 points, "Dynamic"
    NextDay();
    Find({"placent"}); // 03-02: the pangram, 14 of 40, "Quality"
    NextDay();
    Find({"plan"}); // 03-03
    NextDay();      // 03-04: not played
    NextDay();
    Find({"plan", "plant"}); // 03-05
    ExpectSummary({4, 1, 3, 6, 1, 6}, "after a gap");

    NextDay(); // 03-06: a word, a restart of the game, another word
    Find({"plan"});
    RestartRecord();
    ExpectSummary({5, 2, 3, 7, 1, 6}, "after the restart");
    Find({"clap"});
    NextDay();
    Find({"plan"}); // 03-07
    NextDay();
    Find({"plan"}); // 03-08: the caches are cleared, and the backend answers the day again
    puzzle->ClearCache();
    PuzzleStorageService::Instance()->ClearCache();
    PuzzleSelectionService::Instance()->ClearCache();
    SeedDaysFrom("2024-03-08");
    rt.Runtime().Advance(61); // the day check reloads the day: the found words of before are gone
    EXPECT_TRUE(puzzle->GetFoundWords().empty());
    ExpectSummary({7, 4, 4, 10, 1, 6}, "the record outlives the caches");
    Find({"clap"}); // the day keeps "plan" from before the clearing
    ExpectSummary({7, 4, 4, 11, 1, 6}, "a word after the clearing");

    NextDay(); // 03-09: not played
    NextDay();
    Find({"plan", "placent"}); // 03-10: 15 of 40, "Quality"
    const std::string damaged =
        R"({"Days":[{"Date":"2024-03-01","PuzzleId":"d20240301","FoundWords":["plan"],)";
    Files::WriteAllText(Stats().GetRecordPath(), damaged); // cut short
    RestartRecord();
    // Rebuilt from what remains: the found words since the clearing and the caches seeded again.
    ASSERT_EQ(DamagedFiles().size(), 1u);
    EXPECT_EQ(Files::ReadAllText(rt.DataPath() + "/" + DamagedFiles()[0]), damaged);
    ExpectSummary({2, 1, 1, 3, 1, 6}, "rebuilt");
    auto rebuilt = StatsRecord::Parse(RecordText());
    ASSERT_EQ(rebuilt.Entries().size(), 2u);
    EXPECT_EQ(*rebuilt.Entries()[0].FoundWords, Words{"clap"});
    EXPECT_EQ(rebuilt.Entries()[0].Rank, 1);

    for (int day = 11; day <= 15; ++day) {
        NextDay();
        Find({"plan"});
    }
    ExpectSummary({7, 6, 6, 8, 1, 6}, "03-15");
    NextDay(); // 03-16, nothing found yet: the streak holds
    ExpectSummary({7, 6, 6, 8, 1, 6}, "03-16 not yet played");
    EXPECT_EQ(ChartText(Stats().GetSummary()), std::string(21, '.') + "1.611111.");
    NextDay(); // 03-17: yesterday was missed
    ExpectSummary({7, 0, 6, 8, 1, 6}, "03-17");
    Words errors;
    for (const auto& line : rt.Log().Lines(Engine::LogLevel::Error))
        if (!line.starts_with("damaged file: " + Stats().GetRecordPath()))
            errors.push_back(line);
    EXPECT_EQ(errors, Words{});
}

TEST_F(StatsServiceTest, EachDayKeepsOnlyWhatItNeedsAndAFailedWriteLosesNoWord) {
    SeedDaysFrom(FirstDay);
    Start();
    Find({"plan", "placent"});
    auto json = nlohmann::json::parse(RecordText());
    EXPECT_EQ(json, nlohmann::json::parse(
                        R"({"Days":[{"Date":"2024-03-01","PuzzleId":"d20240301",)"
                        R"("FoundWords":["plan","placent"],"Score":15,"MaxScore":40,"Rank":6}]})"));

    // The disk refuses the next write: the word counts (its own file was written first), the record
    // on disk stays whole, the log names the record's path, and the next word writes it all.
    const std::string before = RecordText();
    Files::SetBeforeReplaceHook([&](const std::string& temp) {
        if (temp.find(StatsService::RecordFileName) != std::string::npos)
            throw Engine::IoError("can't replace file: " + Stats().GetRecordPath() +
                                  " (No space left on device)");
    });
    Find({"plant"});
    Files::SetBeforeReplaceHook(nullptr);
    EXPECT_TRUE(puzzle->IsFoundWord("plant"));
    EXPECT_EQ(RecordText(), before);
    ASSERT_EQ(rt.Log().Lines(Engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(rt.Log().Lines(Engine::LogLevel::Error)[0].find(Stats().GetRecordPath()), std::string::npos);
    Find({"clap"});
    EXPECT_EQ(*StatsRecord::Parse(RecordText()).Entries()[0].FoundWords,
              (Words{"plan", "placent", "plant", "clap"}));
}

TEST_F(StatsServiceTest, AMissingRecordIsRebuiltFromTheFoundWordsAndCachedPuzzlesThatRemain) {
    // Three earlier days on this device: one with its puzzle cached, one whose puzzle is gone (its words
    // count, its rank is not known), one without words; and a found-words file no selection names.
    SeedDaysFrom("2024-02-27");
    Tests::SeedFoundWords(rt.DataPath(), "d20240227", {"plan", "placent"});
    Tests::SeedFoundWords(rt.DataPath(), "d20240228", {"clap"});
    Files::Delete(rt.DataPath() + "/puzzle-cache/d20240228.json");
    Tests::SeedFoundWords(rt.DataPath(), "stray", {"plan"});
    Start();
    auto record = StatsRecord::Parse(RecordText());
    ASSERT_EQ(record.Entries().size(), 2u);
    EXPECT_EQ(record.Entries()[0].Date, "2024-02-27");
    EXPECT_EQ(record.Entries()[0].Rank, 6);
    EXPECT_EQ(record.Entries()[1].Date, "2024-02-28");
    EXPECT_EQ(record.Entries()[1].Rank, std::nullopt);
    EXPECT_EQ(record.Entries()[1].MaxScore, 0);
    ExpectSummary({2, 0, 2, 3, 1, 6}, "rebuilt; 02-29 missed");
    EXPECT_EQ(ChartText(Stats().GetSummary()).substr(26), "6?..");
}

// --- streaks around 05:00 UTC -----------------------------------------------------------------------

struct StreakCase {
    const char* Utc;
    int Current;
};

class StreakEdgeTest : public ::testing::TestWithParam<StreakCase> {};

TEST_P(StreakEdgeTest, TheGameDayTurnsAtFiveAndTodayNotYetPlayedKeepsTheStreak) {
    // Played on 02-28, 02-29 (a leap day) and 03-01.
    StatsRecord record;
    for (const char* date : {"2024-02-28", "2024-02-29", "2024-03-01"})
        record.Upsert({date, "p", Words{"plan"}, 1, 40, 1});
    const auto today = PuzzleSelectionService::GameDay(ParseUtc(GetParam().Utc));
    auto s = StatsSummary::Of(record, today);
    EXPECT_EQ(s.CurrentStreak, GetParam().Current) << "game day " << today;
    EXPECT_EQ(s.LongestStreak, 3);
    EXPECT_EQ(s.Played, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, StreakEdgeTest,
    ::testing::Values(StreakCase{"2024-03-01T04:59:59Z", 2},   // still 02-29: 03-01 lies ahead
                      StreakCase{"2024-03-01T05:00:00Z", 3},   // 03-01 played
                      StreakCase{"2024-03-02T04:59:59Z", 3},   // still 03-01
                      StreakCase{"2024-03-02T05:00:00Z", 3},   // 03-02 not yet played: kept
                      StreakCase{"2024-03-03T04:59:59Z", 3},   // the last second of 03-02
                      StreakCase{"2024-03-03T05:00:00Z", 0},   // 03-02 was missed
                      StreakCase{"2024-02-28T04:59:59Z", 0})); // before any day played

TEST(StatsSummaryTest, ADayCountsOnceAWordOfItIsSavedAndTheBestRankIsTheHighest) {
    StatsRecord record;
    record.Upsert({"2024-03-03", "c", Words{"placent", "planet"}, 20, 40, 7});
    record.Upsert({"2024-03-01", "a", Words{}, 0, 40, 0}); // no word: not a day played
    record.Upsert({"2024-03-02", "b", Words{"plan"}, 1, 40, 1});
    auto s = StatsSummary::Of(record, "2024-03-03");
    EXPECT_EQ(s.Played, 2);
    EXPECT_EQ(s.LongestStreak, 2);
    EXPECT_EQ(s.Words, 3);
    EXPECT_EQ(s.Pangrams, 1);
    EXPECT_EQ(s.BestRank, 7);
    EXPECT_EQ(ChartText(s).substr(27), ".17");
    EXPECT_EQ(record.Entries().front().Date, "2024-03-01") << "kept in date order";
}

// --- the record's shape -----------------------------------------------------------------------------

struct DamageCase {
    const char* Name;
    const char* Json;
};

class StatsRecordDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StatsRecordDamageTest, IsRefusedWithWhatIsWrong) {
    EXPECT_THROW(StatsRecord::Parse(GetParam().Json), Engine::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StatsRecordDamageTest,
    ::testing::Values(
        DamageCase{"Empty", ""}, DamageCase{"CutShort", R"({"Days":[{"Date":"2024-03-01")"},
        DamageCase{"RandomBytes", "þ garbage"}, DamageCase{"AnArray", "[1,2]"},
        DamageCase{"Null", "null"}, DamageCase{"NoDays", R"({"Other":1})"},
        DamageCase{"DaysNotAList", R"({"Days":5})"},
        DamageCase{"NotADate", R"({"Days":[{"Date":"2024-02-30","PuzzleId":"p","FoundWords":[]}]})"},
        DamageCase{"OutOfOrder", R"({"Days":[{"Date":"2024-03-02","PuzzleId":"p","FoundWords":[]},)"
                                 R"({"Date":"2024-03-01","PuzzleId":"p","FoundWords":[]}]})"},
        DamageCase{"Twice", R"({"Days":[{"Date":"2024-03-01","PuzzleId":"p","FoundWords":[]},)"
                            R"({"Date":"2024-03-01","PuzzleId":"p","FoundWords":[]}]})"},
        DamageCase{"PathAsId", R"({"Days":[{"Date":"2024-03-01","PuzzleId":"../x","FoundWords":[]}]})"},
        DamageCase{"NoWords", R"({"Days":[{"Date":"2024-03-01","PuzzleId":"p"}]})"},
        DamageCase{
            "ScoreAboveMaximum",
            R"({"Days":[{"Date":"2024-03-01","PuzzleId":"p","FoundWords":[],"Score":41,"MaxScore":40}]})"},
        DamageCase{"RankOffTheLadder",
                   R"({"Days":[{"Date":"2024-03-01","PuzzleId":"p","FoundWords":[],"Rank":13}]})"},
        DamageCase{"ScoreAsText",
                   R"({"Days":[{"Date":"2024-03-01","PuzzleId":"p","FoundWords":[],"Score":"1"}]})"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

TEST(StatsRecordTest, AWellFormedRecordReadsBackAsWritten) {
    StatsRecord record;
    record.Upsert({"2024-03-01", "p1", Words{"plan"}, 1, 40, 1});
    record.Upsert({"2024-03-05", "p5", Words{"clap"}, 0, 0, std::nullopt});
    EXPECT_EQ(StatsRecord::Parse(record.ToJson()).ToJson(), record.ToJson());
    EXPECT_EQ(StatsRecord::Parse(R"({"Days":[]})").Entries().size(), 0u);
}

} // namespace
