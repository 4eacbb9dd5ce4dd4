/*
 * Tests how PuzzleSelectionService finds the day's puzzle id: first in a cache file named after
 * the game day, otherwise from the test server, and how it notices that the day has changed. The
 * tests set the runtime's UTC clock, lay out cache files or server replies, and then drive frames
 * until a task ends or an event has been counted. The fixture starts thirty seconds before a game
 * day begins, so a small step of the clock crosses the boundary. Request counts and the files left
 * in the cache folder show which path the service took.
 */
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Util/JsonHelper.h"
#include "Engine/Core/Files.h"
#include "Engine/Net/HttpClient.h"
#include "tests/data/DataTest.h"

#include <utility>

using namespace Tests::Data;
using Code::Services::ServiceBase;
using Code::Services::PuzzleSelection::PuzzleSelectionService;
using Code::Services::PuzzleSelection::Selection;
using Code::Util::JsonHelper;
using Engine::Files;
using Engine::ParseUtc;

namespace {

TEST(GameDayTest, StartsAt0500Utc) {
    // A game day is the UTC date five hours earlier: 04:00 on 1 March 2024 is still 29 February,
    // and 04:59:59 on New Year's Day belongs to the old year. Midnight itself changes nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-10T04:59:59Z", "2024-03-09"}, {"2024-03-10T05:00:00Z", "2024-03-10"},
        {"2024-03-01T04:00:00Z", "2024-02-29"}, {"2025-01-01T04:59:59Z", "2024-12-31"},
        {"2024-03-10T23:59:59Z", "2024-03-10"}, {"2024-03-11T00:00:00Z", "2024-03-10"},
    };
    for (const auto& [utc, day] : cases)
        EXPECT_EQ(PuzzleSelectionService::GameDay(ParseUtc(utc)), day) << utc;
}

class PuzzleSelectionTest : public DataTest {
protected:
    void SetUp() override {
        // The clock is set before the service is initialised because the boot step takes its dates
        // from it.
        rt.Runtime().SetUtc(ParseUtc("2024-03-10T04:59:30Z")); // game day 2024-03-09
        CreateServices();
        selection = PuzzleSelectionService::Instance();
        changed = selection->SelectionChanged.Add([this] { ++changes; });
        unchanged = selection->SelectionDidNotChange.Add([this] { ++sameDay; });
        errorToken = ServiceBase::Error.Add([this](std::string m) { reported.push_back(m); });
        progress = selection->ProgressReported.Add(
            [this](float p, std::string m) { reports.push_back(std::to_string(p) + " " + m); });
        // The listeners are added before the boot step so that its progress report is caught. The
        // step must be complete on return, with no frame run.
        auto init = selection->InitializeService();
        ASSERT_TRUE(init.IsCompleted());
    }
    // This event is shared by all services, so a listener left on it would later call into a
    // fixture that is gone.
    void TearDown() override { ServiceBase::Error.Remove(errorToken); }

    void Serve(const std::string& date, const std::string& id) {
        // The date in the reply is free: the address carries no date, and the service has to judge
        // the one it is sent.
        server.Set(SelectionHost(), "/today/", Reply(200, JsonHelper::ToJson(Selection{date, id})));
    }
    void Cache(const std::string& day, const std::string& text) {
        Files::CreateDirectory(Folder());
        Files::WriteAllText(Folder() + "/" + day + ".json", text);
    }
    std::string Folder() const { return rt.DataPath() + "/selection-cache"; }
    Engine::Task<std::string> CurrentId() {
        auto task = selection->GetCurrentPuzzleId();
        // Drives frames until the task ends, whether well or badly; callers look at IsFaulted or
        // ErrorOf themselves.
        EXPECT_TRUE(DriveUntilDone(rt.Runtime(), task));
        return task;
    }

    PuzzleSelectionService* selection = nullptr;
    Engine::ListenerToken changed = 0, unchanged = 0, errorToken = 0, progress = 0;
    int changes = 0, sameDay = 0;
    std::vector<std::string> reported, reports;
};

TEST_F(PuzzleSelectionTest, BootStepSetsAndLogsTheDatesAndLoadsNothing) {
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{"<color=\"yellow\">date now: 2024-03-09</color>",
                                        "<color=\"yellow\">date yesterday: 2024-03-08</color>"}));
    EXPECT_EQ(reports, std::vector<std::string>{"1.000000 puzzle selection service loaded."});
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(selection->GetDate(), "2024-03-09");
    rt.Runtime().SetUtc(ParseUtc("2024-03-10T05:00:00Z"));
    EXPECT_EQ(selection->GetDate(), "2024-03-10"); // from the clock, not the service's day
}

// A wall clock that moves on by a millisecond each time it is read; the monotonic clock is the runtime's.
class TickingClock : public Engine::Clock {
public:
    TickingClock(const Engine::Clock& base, const char* start) : _base(base), _next(ParseUtc(start)) {}
    Engine::UtcTime UtcNow() const override {
        // Returns the present value and stores the next, so the first read gives the start exactly
        // and each later one is a millisecond on. The member is mutable because reading a clock is
        // const.
        return std::exchange(_next, _next + std::chrono::milliseconds(1));
    }
    double MonotonicSeconds() const override { return _base.MonotonicSeconds(); }

private:
    const Engine::Clock& _base;
    mutable Engine::UtcTime _next;
};

TEST_F(PuzzleSelectionTest, YesterdayIsTheDayBeforeTodayWhenTheClockTicksOnBetweenReads) {
    const Engine::Clock& runtimeClock = Engine::Time::GetClock();
    // The boot step, a millisecond before the game day changes.
    TickingClock atBoot(runtimeClock, "2024-03-10T04:59:59.9995Z");
    // The first read falls before 05:00 and gives 2024-03-09; a second would fall at 05:00:00.0005
    // and give 2024-03-10. If yesterday were taken from a second read it would come out as
    // 2024-03-09 rather than 2024-03-08, so both dates must come from one read.
    Engine::Time::SetClock(&atBoot);
    rt.Log().Clear();
    auto init = selection->InitializeService();
    // The ticking clock is a local object, so the runtime's clock goes back as soon as the step is
    // over.
    Engine::Time::SetClock(&runtimeClock);
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{"<color=\"yellow\">date now: 2024-03-09</color>",
                                        "<color=\"yellow\">date yesterday: 2024-03-08</color>"}));

    // A resume a millisecond before the next change: today is 2024-03-10, so yesterday is 2024-03-09,
    // which this device never fetched.
    Cache("2024-03-10", R"({"Date":"2024-03-10","PuzzleId":"p10"})");
    rt.Runtime().Pause();
    TickingClock atResume(runtimeClock, "2024-03-11T04:59:59.9995Z");
    Engine::Time::SetClock(&atResume);
    rt.Runtime().Resume();
    Engine::Time::SetClock(&runtimeClock);
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return changes == 1; }, 1.0));
    // Had yesterday been taken from a later read, it would be 2024-03-10, whose file was written
    // above, and the answer would be true.
    EXPECT_FALSE(selection->HasYesterdaysSelection());
}

TEST_F(PuzzleSelectionTest, DownloadsTodaysSelectionOnceThenReadsTheCache) {
    Serve("2024-03-09", "p9");
    auto first = CurrentId();
    ASSERT_FALSE(first.IsFaulted()) << ErrorOf(first);
    EXPECT_EQ(first.GetResult(), "p9");
    EXPECT_EQ(Files::ReadAllText(Folder() + "/2024-03-09.json"), R"({"Date":"2024-03-09","PuzzleId":"p9"})");
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Path, "/today/");
    EXPECT_EQ(server.Requests()[0].Headers["authorization"], "Bearer test-id-token");

    // Complete at once, with no frame driven: the file answers and the server is not asked.
    auto second = selection->GetCurrentPuzzleId();
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(second.GetResult(), "p9");
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A damaged file is set aside with its bytes and the selection downloaded again.
TEST_F(PuzzleSelectionTest, WrongOrUnreadableCacheFileIsSetAsideAndReplacedByADownload) {
    // In turn: another day's selection, JSON cut short, an empty file, raw bytes, an array in
    // place of an object, and an id that is not of the allowed form. The byte string needs its
    // length given, as it starts with a zero byte.
    const std::string damage[] = {R"({"Date":"2024-03-08","PuzzleId":"old"})",
                                  R"({"Date":"2024-03-09",)",
                                  "",
                                  std::string("\x00\xfe\x1b", 3),
                                  R"(["2024-03-09","p"])",
                                  R"({"Date":"2024-03-09","PuzzleId":"../../etc/passwd"})"};
    for (const auto& cached : damage) {
        rt.Log().Clear();
        // Starting each round with no folder keeps the count below at two: the new file and the
        // one set aside.
        Files::DeleteDirectory(Folder());
        Cache("2024-03-09", cached);
        Serve("2024-03-09", "fresh");
        auto task = CurrentId();
        ASSERT_FALSE(task.IsFaulted()) << cached << ": " << ErrorOf(task);
        EXPECT_EQ(task.GetResult(), "fresh");
        // Two lines per round: one names the damaged file, the other says that the server will be
        // asked.
        auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 2u) << cached;
        EXPECT_EQ(errors[0].rfind("damaged file: " + Folder() + "/2024-03-09.json: ", 0), 0u) << errors[0];
        EXPECT_EQ(errors[1], "<color=\"yellow\">couldn't load today's selection from cache, will retrieve "
                             "from server.</color>");
        EXPECT_EQ(Files::ReadAllText(Folder() + "/2024-03-09.json"),
                  R"({"Date":"2024-03-09","PuzzleId":"fresh"})");
        auto names = FilesIn(Folder());
        ASSERT_EQ(names.size(), 2u) << cached;
        const auto aside = names[0] == "2024-03-09.json" ? names[1] : names[0];
        EXPECT_EQ(Files::ReadAllText(Folder() + "/" + aside), cached);
    }
}

// Refused ids are a failed request: nothing is cached, and a healthy backend later plays the day.
TEST_F(PuzzleSelectionTest, SelectionWithAnIdNotOfThePuzzleIdFormIsRefusedAndNotCached) {
    // Ids that climb out of the folder, hold a zero byte, are far too long, are empty or hold a
    // letter outside ASCII. The id with the zero byte is given its length, or it would end at "p".
    const std::string refused[] = {"../../etc/passwd", std::string("p\0q", 3), std::string(10000, 'p'), "",
                                   "\xc3\xa4"};
    for (const auto& id : refused) {
        Serve("2024-03-09", id);
        auto task = CurrentId();
        // Failures print the id's length, since the id itself may be ten thousand letters or hold
        // a zero byte.
        EXPECT_TRUE(task.IsFaulted()) << id.size();
        EXPECT_TRUE(FilesIn(Folder()).empty()) << id.size();
    }
    // A null id is refused in the same way as a malformed one.
    server.Set(SelectionHost(), "/today/", Reply(200, R"({"Date":"2024-03-09","PuzzleId":null})"));
    EXPECT_TRUE(CurrentId().IsFaulted());
    EXPECT_TRUE(FilesIn(Folder()).empty());
    Serve("2024-03-09", "healthy");
    auto healthy = CurrentId();
    ASSERT_FALSE(healthy.IsFaulted()) << ErrorOf(healthy);
    EXPECT_EQ(healthy.GetResult(), "healthy");
}

TEST_F(PuzzleSelectionTest, ReplyForAnotherDayOrNoneFailsAndWritesNothing) {
    // The clock still stands on game day 2024-03-09, so a selection for the day after is as wrong
    // as an old one.
    Serve("2024-03-10", "tomorrow");
    auto wrong = CurrentId();
    EXPECT_EQ(ErrorOf(wrong), "server returned selection for wrong date.");
    server.Set(SelectionHost(), "/today/", Reply(404, "none", "text/plain"));
    auto none = CurrentId();
    EXPECT_TRUE(none.IsFaulted());
    EXPECT_TRUE(FilesIn(Folder()).empty());
}

struct TurnOfDayCase {
    const char* Name;
    const char* ClockAtReply; // the request was made at 04:59:30 on the game day 2024-03-09
    const char* Served;
    bool Taken;
};

// A reply is taken if it is dated with the game day on the clock when it arrives, and that day is
// the asked one or the next. "TwoDaysOn" agrees with the clock at 2024-03-11 but is two days past
// the 2024-03-09 that was asked for, so it is refused; "StillTheDayBefore" is dated 2024-03-10
// while the clock is a tenth of a second short of it.
class SelectionAcrossTheTurnOfDayTest : public PuzzleSelectionTest,
                                        public ::testing::WithParamInterface<TurnOfDayCase> {};

TEST_P(SelectionAcrossTheTurnOfDayTest, TakesOnlyTheDayThatBeganWhileItWasAsked) {
    Serve(GetParam().Served, "served");
    auto task = selection->GetCurrentPuzzleId();
    ASSERT_FALSE(task.IsCompleted()); // the request is under way
    // No frame has run since the request was made, so the reply is handled with the clock already
    // moved.
    rt.Runtime().SetUtc(ParseUtc(GetParam().ClockAtReply));
    ASSERT_TRUE(DriveUntilDone(rt.Runtime(), task));
    if (!GetParam().Taken) {
        EXPECT_EQ(ErrorOf(task), "server returned selection for wrong date.");
        EXPECT_TRUE(FilesIn(Folder()).empty());
        return;
    }
    EXPECT_EQ(task.GetResult(), "served");
    EXPECT_TRUE(Files::Exists(Folder() + "/" + GetParam().Served + ".json"));
    EXPECT_TRUE(reported.empty());
    // The service is on the new day: the next clock check sees no change, and the day after is one.
    rt.Runtime().Advance(61);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(server.RequestCount(), 1u);
    // This file was not there before, so finding p9 shows that the service now counts 2024-03-09
    // as yesterday.
    Cache("2024-03-09", R"({"Date":"2024-03-09","PuzzleId":"p9"})");
    EXPECT_EQ(selection->GetYesterdaysPuzzleId(), "p9");
    Serve("2024-03-11", "p11");
    rt.Runtime().SetUtc(ParseUtc("2024-03-11T05:00:01Z"));
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return changes == 1; }, 61));
    // Yesterday is now 2024-03-10, whose file was written by the request that crossed the
    // boundary.
    EXPECT_EQ(selection->GetYesterdaysPuzzleId(), "served");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionAcrossTheTurnOfDayTest,
    ::testing::Values(TurnOfDayCase{"DayBeganDuringTheRequest", "2024-03-10T05:00:00.100Z", "2024-03-10",
                                    true},
                      TurnOfDayCase{"StillTheDayBefore", "2024-03-10T04:59:59.900Z", "2024-03-10", false},
                      TurnOfDayCase{"TwoDaysOn", "2024-03-11T05:00:01Z", "2024-03-11", false},
                      TurnOfDayCase{"ReplyForADayNotTheClocks", "2024-03-10T05:00:01Z", "2024-03-11", false}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// Yesterday's key asks first whether yesterday is known: a damaged file answers no, and is kept aside.
TEST_F(PuzzleSelectionTest, DamagedSelectionOfYesterdayCountsAsNoneAndIsSetAside) {
    // The fixture's day is 2024-03-09, so yesterday's file is 2024-03-08.json. The damage is JSON
    // cut short, a refused id and a date that isn't the file's.
    for (const char* damaged : {R"({"Date":"2024-03-08",)", R"({"Date":"2024-03-08","PuzzleId":"../x"})",
                                R"({"Date":"2024-03-07","PuzzleId":"p7"})"}) {
        Files::DeleteDirectory(Folder());
        Cache("2024-03-08", damaged);
        EXPECT_FALSE(selection->HasYesterdaysSelection()) << damaged;
        EXPECT_THROW(selection->GetYesterdaysPuzzleId(), Engine::Error);
        auto names = FilesIn(Folder());
        // One file only: the first question moved it aside, and asking for the id afterwards found
        // nothing more to move.
        ASSERT_EQ(names.size(), 1u) << damaged;
        EXPECT_EQ(names[0].rfind("2024-03-08.json.damaged-", 0), 0u) << names[0];
        EXPECT_EQ(Files::ReadAllText(Folder() + "/" + names[0]), damaged);
    }
}

TEST_F(PuzzleSelectionTest, NoticesANewDayJustAfter60SecondsOfFrameTime) {
    Cache("2024-03-09", R"({"Date":"2024-03-09","PuzzleId":"p9"})");
    Serve("2024-03-10", "p10");
    const double start = Engine::Time::MonotonicSeconds();
    rt.Runtime().Advance(59.5); // 05:00:29.5 UTC: a new day, not checked yet
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    bool seenFileFirst = false;
    // The file is looked for inside the event, as looking after the drive could not tell which
    // came first.
    selection->SelectionChanged.Add([&] { seenFileFirst = Files::Exists(Folder() + "/2024-03-10.json"); });
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return changes == 1; }, 1.0));
    // Measured in the runtime's monotonic time, so the check follows elapsed frames and not the
    // moment at which the day changed.
    EXPECT_NEAR(Engine::Time::MonotonicSeconds() - start, 60.0, 0.05);
    EXPECT_TRUE(seenFileFirst); // raised after the new selection was cached
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(selection->HasYesterdaysSelection()); // yesterday is now 2024-03-09
    EXPECT_EQ(selection->GetYesterdaysPuzzleId(), "p9");
    auto today = selection->GetCurrentPuzzleId();
    ASSERT_TRUE(today.IsCompleted());
    EXPECT_EQ(today.GetResult(), "p10");
}

TEST_F(PuzzleSelectionTest, ResumeOnANewDayLoadsAtOnceAndOnTheSameDayReportsNoChange) {
    rt.Runtime().Pause();
    rt.Runtime().Resume();
    // Raised inside Resume, before any frame.
    EXPECT_EQ(sameDay, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(server.RequestCount(), 0u);

    Serve("2024-03-11", "p11");
    rt.Runtime().Pause();
    rt.Runtime().SetUtc(ParseUtc("2024-03-11T09:00:00Z")); // a day and more in the background
    rt.Runtime().Resume();
    EXPECT_EQ(Engine::Net::HttpClient::ActiveRequestCount(), 1u); // no frame needed to notice
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return changes == 1; }, 1.0));
    EXPECT_EQ(sameDay, 1);
    EXPECT_TRUE(Files::Exists(Folder() + "/2024-03-11.json"));
    EXPECT_FALSE(selection->HasYesterdaysSelection()); // 2024-03-10 was never fetched
}

TEST_F(PuzzleSelectionTest, ClearCacheForgetsYesterdayAndReloadsWithinAMinute) {
    rt.Runtime().SetUtc(ParseUtc("2024-03-09T12:00:00Z")); // mid-day: the minute ahead stays on 2024-03-09
    Cache("2024-03-08", R"({"Date":"2024-03-08","PuzzleId":"p8"})");
    Cache("2024-03-09", R"({"Date":"2024-03-09","PuzzleId":"p9"})");
    EXPECT_TRUE(selection->HasYesterdaysSelection());
    selection->ClearCache();
    EXPECT_FALSE(selection->HasYesterdaysSelection());
    EXPECT_TRUE(FilesIn(Folder()).empty());
    EXPECT_THROW(selection->GetYesterdaysPuzzleId(), Engine::Error);

    Serve("2024-03-09", "p9b");
    // The download itself works, but no date can match while the service has no day, so the
    // selection is refused and not kept.
    auto meanwhile = CurrentId(); // until the next check the service is on no day at all
    EXPECT_EQ(ErrorOf(meanwhile), "server returned selection for wrong date.");

    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return changes == 1; }, 61));
    // The refused download above and the one made by the check.
    EXPECT_EQ(server.RequestCount(), 2u);
    auto today = selection->GetCurrentPuzzleId();
    ASSERT_TRUE(today.IsCompleted());
    EXPECT_EQ(today.GetResult(), "p9b");
}

TEST_F(PuzzleSelectionTest, FailedDayChangeIsReportedOnceAndNotRetried) {
    server.Set(SelectionHost(), "/today/", Reply(500, "down", "text/plain"));
    rt.Runtime().Pause();
    rt.Runtime().SetUtc(ParseUtc("2024-03-10T06:00:00Z"));
    rt.Runtime().Resume();
    // Waits for the report, since no change event comes when the load fails.
    ASSERT_TRUE(Drive(
        rt.Runtime(), [&] { return !reported.empty(); }, 1.0));
    EXPECT_EQ(reported, std::vector<std::string>{"error in service."});
    EXPECT_EQ(changes, 0);
    auto errors = ErrorLines();
    // The text between prefix and closing tag depends on the failure, so only the two ends are
    // checked; the closing tag is eight characters long.
    auto red = std::find_if(errors.begin(), errors.end(), [](const std::string& l) {
        return l.rfind("<color=\"red\">error loading new selection: ", 0) == 0;
    });
    ASSERT_NE(red, errors.end());
    EXPECT_EQ(red->substr(red->size() - 8), "</color>");
    EXPECT_TRUE(rt.Log().Contains("error in service."));
    EXPECT_EQ(CountLines("unhandled error: "), 1u); // the day change's own task ends in the error

    rt.Runtime().Advance(61); // the service is on the new day already: nothing more to load
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(reported.size(), 1u);
}

} // namespace
