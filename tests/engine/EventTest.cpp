/*
 * Tests the rules of Event: listeners run in the order they were added, can be removed by token or
 * by object and method, and may change the event while it is being raised. Additions made during
 * Invoke wait for the next one, while removals take effect at once. An exception from a listener
 * reaches the caller and ends the round. The last test adds, removes and raises from several
 * threads at once and then counts the survivors.
 */
#include "Engine/Core/Event.h"

#include "Engine/Core/Error.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// OnOther stores the negated value, so a single list shows which of the two methods ran and in
// what order.
struct Listener {
    std::vector<int> Seen;
    void OnValue(int v) { Seen.push_back(v); }
    void OnOther(int v) { Seen.push_back(-v); }
};

TEST(EventTest, CallsListenersInOrderAndRemovesByTokenOrIdentity) {
    Event<int> ev;
    std::vector<std::string> order;
    auto first = ev.Add([&](int) { order.push_back("lambda"); });
    Listener a, b;
    ev.Add(&a, &Listener::OnValue);
    ev.Add(&b, &Listener::OnValue);
    ev.Add(&a, &Listener::OnOther);
    ev.Invoke(1);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(a.Seen, (std::vector<int>{1, -1}));
    EXPECT_EQ(b.Seen, (std::vector<int>{1}));

    EXPECT_TRUE(ev.Remove(&a, &Listener::OnValue)); // only a's OnValue, not a's OnOther nor b's
    EXPECT_TRUE(ev.Remove(first));
    // A token works once; a second removal finds nothing and says so instead of failing.
    EXPECT_FALSE(ev.Remove(first));
    EXPECT_FALSE(ev.Remove(&b, &Listener::OnOther));
    ev.Invoke(2);
    EXPECT_EQ(a.Seen, (std::vector<int>{1, -1, -2}));
    EXPECT_EQ(b.Seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(order.size(), 1u);
}

TEST(EventTest, InvokeWithoutListenersDoesNothing) {
    Event<> ev;
    EXPECT_FALSE(ev.HasListeners());
    EXPECT_NO_THROW(ev.Invoke());
}

TEST(EventTest, ListenerErrorPropagatesAndStopsTheRest) {
    Event<> ev;
    int after = 0;
    ev.Add([] { throw Error("listener failed"); });
    ev.Add([&] { ++after; });
    EXPECT_THROW(ev.Invoke(), Error);
    EXPECT_EQ(after, 0);
}

TEST(EventTest, ChangesDuringInvokeApplyFromTheNextInvoke) {
    Event<> ev;
    int added = 0;
    ev.Add([&] { ev.Add([&] { ++added; }); });
    ev.Invoke();
    EXPECT_EQ(added, 0);
    // The first Invoke added one counting listener, which runs now. The outer listener adds
    // another in this round, but that one has to wait too, so the count is 1 and not 2.
    ev.Invoke();
    EXPECT_EQ(added, 1);
}

// A listener that closes something removes that thing's listeners; they must not run afterwards.
TEST(EventTest, ListenerRemovedDuringInvokeIsSkipped) {
    Event<> ev;
    std::vector<int> calls;
    // Declared before the listeners so the lambdas can capture them by reference and see the
    // tokens assigned further down.
    ListenerToken second = 0, third = 0;
    ev.Add([&] {
        calls.push_back(1);
        ev.Remove(second);
    });
    second = ev.Add([&] { calls.push_back(2); });
    third = ev.Add([&] {
        calls.push_back(3);
        // Clear removes the fourth listener before its turn, and the running one as well. With the
        // second removed by the first, only 1 and 3 are called.
        ev.Clear();
    });
    ev.Add([&] { calls.push_back(4); });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_FALSE(ev.HasListeners());
    EXPECT_FALSE(ev.Remove(third));
}

TEST(EventTest, ListenerMayDestroyTheEvent) {
    auto ev = std::make_unique<Event<>>();
    int after = 0;
    // Destroys the event from inside its own Invoke. The round must not depend on the Event object
    // any longer, and the next listener still runs, unlike after Clear.
    ev->Add([&] { ev.reset(); });
    ev->Add([&] { ++after; });
    ev->Invoke();
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(after, 1);
}

TEST(EventTest, ConcurrentAddAndRemoveLoseNoListener) {
    Event<int> ev;
    constexpr int Threads = 8, PerThread = 500;
    std::atomic<int> calls{0};
    std::vector<std::thread> workers;
    // One list per thread, sized up front, so the workers store their tokens without a lock.
    std::vector<std::vector<ListenerToken>> kept(Threads);
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                auto token = ev.Add([&](int) { calls.fetch_add(1); });
                // Even rounds take their listener out again and odd ones keep it, so each thread
                // leaves 250 of its 500, or 2000 in all.
                if (i % 2 == 0)
                    ASSERT_TRUE(ev.Remove(token));
                else
                    kept[static_cast<std::size_t>(t)].push_back(token);
                ev.Invoke(0); // raising concurrently reads a consistent snapshot
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(ev.ListenerCount(), static_cast<size_t>(Threads * PerThread / 2));
    // The calls counted while the threads ran depend on timing. Starting from 0 after the join
    // makes the next Invoke count each remaining listener exactly once.
    calls = 0;
    ev.Invoke(0);
    EXPECT_EQ(calls.load(), Threads * PerThread / 2);
}

} // namespace
