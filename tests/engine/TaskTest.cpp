/*
 * Exercises the engine's coroutine tasks: when a body runs, when an awaiter resumes, where an
 * exception ends up and what becomes of work still suspended. Small coroutines note their progress
 * in vectors that the tests compare, so the order of resumption is checked as well as the outcome.
 * A task moves on when its source is settled, its token is cancelled or the fixture's runtime is
 * driven, by Step for a frame or Advance for a number of seconds.
 */
#include "Engine/Core/Task.h"

#include "Engine/Core/AsyncSemaphore.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/WhenAll.h"
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class TaskTest : public ::testing::Test {
protected:
    Tests::TestRuntime rt;
};

// There is no co_await, so the call returns a task that has already finished. The trace is held by
// reference and must outlive any coroutine that writes to it.
Task<int> Immediate(std::vector<std::string>& trace) {
    trace.push_back("body");
    co_return 7;
}

// Suspends once for each frame asked for; with 0 it would finish inside the call.
Task<int> AfterFrames(std::vector<std::string>& trace, int frames) {
    trace.push_back("start");
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    trace.push_back("end");
    co_return frames;
}

// Covers both moments of failure: true throws before the first wait, so the caller receives a task
// that has already failed; false throws a frame later. Either way the exception is kept in the
// task and does not leave the call.
Task<void> Fails(bool beforeSuspending) {
    if (!beforeSuspending)
        co_await NextFrame();
    throw Error("boom");
}

TEST_F(TaskTest, RunsSynchronouslyUntilFirstRealWait) {
    std::vector<std::string> trace;
    auto t = Immediate(trace);
    EXPECT_EQ(trace, std::vector<std::string>{"body"});
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.GetResult(), 7);

    trace.clear();
    auto w = AfterFrames(trace, 2);
    EXPECT_EQ(trace, std::vector<std::string>{"start"});
    // This step ends the first wait and the loop suspends again; the second step ends the loop, so
    // two frames need exactly two steps.
    rt.Runtime().Step();
    EXPECT_FALSE(w.IsCompleted());
    rt.Runtime().Step();
    EXPECT_TRUE(w.IsCompleted());
    EXPECT_EQ(w.GetResult(), 2);
}

TEST_F(TaskTest, AwaitingAFinishedTaskContinuesAtOnce) {
    auto done = Task<int>::FromResult(3);
    int seen = 0;
    // The closure is a temporary that dies with this statement, and the body reaches its captures
    // through it. That holds because awaiting a finished task never suspends.
    auto outer = [&]() -> Task<void> { seen = co_await done; }();
    EXPECT_TRUE(outer.IsCompleted());
    EXPECT_EQ(seen, 3);
}

// The push comes after the await, so the order of the values is the order of resumption.
Task<void> PushResult(Task<int> t, int add, std::vector<int>& out) {
    out.push_back(co_await t + add);
}

Task<void> CountFailure(Task<void> t, int& caught) {
    try {
        co_await t;
    } catch (const Error&) {
        ++caught;
    }
}

TEST_F(TaskTest, ManyAwaitersResumeInOrderAndErrorsReachEach) {
    std::vector<int> order;
    TaskCompletionSource<int> tcs;
    auto a = PushResult(tcs.GetTask(), 0, order);
    auto b = PushResult(tcs.GetTask(), 1, order);
    EXPECT_TRUE(order.empty());
    // Both awaiters run before this call returns, with no frame between. They add 0 and 1 to the
    // result, so 10 then 11 shows that the first to wait resumes first.
    tcs.TrySetResult(10);
    EXPECT_EQ(order, (std::vector<int>{10, 11}));

    TaskCompletionSource<void> failing;
    int caught = 0;
    auto c1 = CountFailure(failing.GetTask(), caught);
    auto c2 = CountFailure(failing.GetTask(), caught);
    failing.TrySetException(std::make_exception_ptr(Error("x")));
    EXPECT_EQ(caught, 2);
    // A source settles once; a later attempt changes nothing and returns false.
    EXPECT_FALSE(failing.TrySetException(std::make_exception_ptr(Error("again"))));
}

// The inner scopes matter. The first task is dropped when it has already failed, the second while
// it is still suspended, and that one fails during the step. Each gives one line.
TEST_F(TaskTest, FailedTaskNobodyAwaitedLogsOnce) {
    { auto t = Fails(true); }
    { auto t = Fails(false); }
    rt.Runtime().Step();
    auto errors = rt.Log().Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    for (auto& e : errors)
        EXPECT_EQ(e, "unhandled error: Engine::Error: boom");

    rt.Log().Clear();
    {
        // Asking for the result counts as taking notice of the error, so dropping this task logs
        // nothing.
        auto observed = Fails(true);
        EXPECT_THROW(observed.GetResult(), Error);
    }
    EXPECT_TRUE(rt.Log().Lines(LogLevel::Error).empty());
}

TEST_F(TaskTest, DelayWaitsOnTheMonotonicClockAndCanBeCancelled) {
    auto d = Delay(2000);
    // Delay takes milliseconds and Advance seconds: 1.9 falls short of 2.0, and 0.2 more makes
    // 2.1.
    rt.Runtime().Advance(1.9);
    EXPECT_FALSE(d.IsCompleted());
    rt.Runtime().Advance(0.2);
    EXPECT_TRUE(d.IsCompleted());
    EXPECT_FALSE(d.IsFaulted());

    CancellationTokenSource cts;
    auto c = Delay(5000, cts.Token());
    rt.Runtime().Advance(1);
    // Cancelling fails the task at once, without a frame, and takes its timer off the scheduler.
    cts.Cancel();
    ASSERT_TRUE(c.IsFaulted());
    EXPECT_THROW(c.GetResult(), OperationCanceledError);
    EXPECT_FALSE(Scheduler::NextTimerDue().has_value());

    auto already = Delay(10, cts.Token());
    EXPECT_TRUE(already.IsFaulted());
    already.Exception();
}

TEST_F(TaskTest, DelayIgnoresFrameRate) {
    auto d = Delay(1000);
    rt.Runtime().Step(1.5f); // one long frame
    EXPECT_TRUE(d.IsCompleted());
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndReportsTheFirstFailure) {
    TaskCompletionSource<void> a, b;
    auto all = WhenAll({a.GetTask(), b.GetTask()});
    // The second task fails earlier in time, yet the error reported is that of the first in the
    // list, and not before both have ended.
    b.TrySetException(std::make_exception_ptr(Error("second")));
    EXPECT_FALSE(all.IsCompleted());
    a.TrySetException(std::make_exception_ptr(Error("first")));
    ASSERT_TRUE(all.IsFaulted());
    try {
        all.GetResult();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_TRUE(WhenAll({}).IsCompleted());
}

TEST_F(TaskTest, SemaphoreAdmitsOneAtATimeFirstComeFirstServed) {
    AsyncSemaphore gate(1);
    std::vector<std::string> trace;
    // The closure needs a name that lives to the end of the test: its coroutines use gate and
    // trace through it after suspending, while name and frames are their own copies.
    auto holder = [&](std::string name, int frames) -> Task<void> {
        co_await gate.WaitAsync();
        trace.push_back(name + " in");
        for (int i = 0; i < frames; ++i)
            co_await NextFrame();
        trace.push_back(name + " out");
        gate.Release();
    };
    auto a = holder("a", 2);
    auto b = holder("b", 1);
    // Needs no frames once admitted, yet comes last because it asked last.
    auto c = holder("c", 0);
    EXPECT_EQ(gate.WaitingCount(), 2u);
    rt.Runtime().RunUntil([&] { return c.IsCompleted(); }, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_EQ(gate.CurrentCount(), 1);
}

// Work that holds its component's `this` across waits.
class Worker : public Component {
public:
    std::vector<std::string>* Trace = nullptr;
    // The local object's destructor runs when the body ends and also when a suspended coroutine is
    // destroyed. It keeps its own pointer and name, so it does not touch the component, which may
    // be gone by then.
    Task<void> Work(std::string name) {
        struct Unwound {
            std::vector<std::string>* Trace;
            std::string Name;
            ~Unwound() { Trace->push_back(Name + " unwound"); }
        } unwound{Trace, name};
        Trace->push_back(name + " before");
        co_await Delay(100);
        Trace->push_back(name + " after one wait");
        co_await NextFrame();
        Trace->push_back(name + " after two");
    }
};

TEST_F(TaskTest, DetachedWorkGoesOnWithItsOwnerAndIsDroppedWithoutIt) {
    std::vector<std::string> trace;
    auto& kept = rt.Scene().CreateGameObject("kept").AddComponent<Worker>();
    auto& gone = rt.Scene().CreateGameObject("gone").AddComponent<Worker>();
    kept.Trace = gone.Trace = &trace;
    const size_t suspended = SuspendedCoroutineCount();
    RunDetached(kept, kept.Work("kept"));
    RunDetached(gone, gone.Work("gone"));
    // 0.05 s is less than the 100 ms delay, so both workers are still in their first wait when one
    // owner is destroyed. The dropped one unwinds during the next Advance, not inside Destroy.
    rt.Runtime().Advance(0.05);
    rt.Scene().Destroy(gone.GetGameObject());
    rt.Runtime().Advance(0.3);
    EXPECT_EQ(trace, (std::vector<std::string>{"kept before", "gone before", "kept after one wait",
                                               "gone unwound", "kept after two", "kept unwound"}));
    EXPECT_EQ(SuspendedCoroutineCount(), suspended);
}

TEST_F(TaskTest, DetachedWorkThatFailsIsLoggedOnce) {
    auto& owner = rt.Scene().CreateGameObject("owner").AddComponent<Worker>();
    RunDetached(owner, Fails(false));
    rt.Runtime().Step();
    EXPECT_EQ(rt.Log().Count("unhandled error: Engine::Error: boom"), 1u);
}

TEST_F(TaskTest, SuspendedCoroutinesAreReleasedWhenTheRuntimeEnds) {
    auto forever = []() -> Task<void> {
        // The source lives in the coroutine's own frame, so nobody outside can settle it and the
        // wait cannot end by itself.
        TaskCompletionSource<void> never;
        co_await never.GetTask();
    }();
    auto waiting = Delay(100000);
    EXPECT_GE(SuspendedCoroutineCount(), 1u);
    DestroySuspendedCoroutines();
    EXPECT_EQ(SuspendedCoroutineCount(), 0u);
}

} // namespace
