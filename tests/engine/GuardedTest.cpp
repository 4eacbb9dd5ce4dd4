/*
 * Tests the guards that run listeners or a single step and turn an exception into a log line and a
 * false result. A FailureLine sets the prefix, how much of the error is added, and the level. The
 * tests register listeners on an Event, raise it through InvokeGuarded, and read the outcome from
 * a log sink that lives as long as the test's scope.
 */
#include "Engine/Core/Guarded.h"

#include "Engine/Core/Error.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Captures the log for the length of one test.
struct LogCapture {
    std::shared_ptr<CaptureLogSink> Sink = std::make_shared<CaptureLogSink>();
    // Adding and removing are tied to construction and destruction, so the sink also goes when an
    // ASSERT leaves the test early.
    LogCapture() { Debug::AddSink(Sink); }
    ~LogCapture() { Debug::RemoveSink(Sink); }
};

// Throws an error with another inside it, so the cases can tell the full chain from the outer
// message alone.
void ThrowNested() {
    try {
        throw IoError("disk gone");
    } catch (...) {
        ThrowWrapped("listener broke");
    }
}

TEST(GuardedTest, AFailingListenerLeavesOneLineAndStopsTheListenersAfterIt) {
    struct Case {
        FailureLine Line;
        LogLevel Level;
        std::string Text;
    };
    // The same failure logged three ways: by default the whole chain at error level, then the
    // outer message only, then just the prefix at info level.
    const std::vector<Case> cases{
        {{"error invoking x: "},
         LogLevel::Error,
         "error invoking x: Engine::Error: listener broke\n ---> Engine::IoError: disk gone"},
        {{"error invoking x: ", ErrorText::Message}, LogLevel::Error, "error invoking x: listener broke"},
        {{"error invoking x.", ErrorText::None, LogLevel::Info}, LogLevel::Info, "error invoking x."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new capture for each case, so exactly one entry is expected each time.
        LogCapture log;
        Event<int> event;
        std::vector<int> seen;
        event.Add([&](int v) { seen.push_back(v); });
        event.Add([](int) { ThrowNested(); });
        event.Add([&](int v) { seen.push_back(-v); });
        EXPECT_FALSE(InvokeGuarded(event, c.Line, 7));
        // The first listener ran and its effect stays. The third would have added -7, so its
        // absence shows that the failure ended the round.
        EXPECT_EQ(seen, std::vector<int>{7});
        auto entries = log.Sink->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].Level, c.Level);
        EXPECT_EQ(entries[0].Text, c.Text);
    }
}

TEST(GuardedTest, ListenersThatSucceedLogNothing) {
    LogCapture log;
    Event<std::string> event;
    std::string got;
    event.Add([&](std::string s) { got = std::move(s); });
    EXPECT_TRUE(InvokeGuarded(event, {"error invoking x: "}, std::string("word")));
    // An event without listeners counts as success.
    EXPECT_TRUE(InvokeGuarded(Event<>{}, {"error invoking y: "}));
    EXPECT_EQ(got, "word");
    EXPECT_TRUE(log.Sink->Entries().empty());
}

TEST(GuardedTest, AStepThrowingAnythingIsAnUnhandledError) {
    LogCapture log;
    // An int has no message and isn't a std::exception, so the guard must catch anything and fall
    // back to a fixed text.
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    EXPECT_EQ(log.Sink->Lines(LogLevel::Error), std::vector<std::string>{"unhandled error: unknown error"});
}

} // namespace
