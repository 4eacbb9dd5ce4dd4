#pragma once
// The main thread's work queue, run once per frame by the runtime:
//   1. frame pumps (the HTTP client and other polled sources), in order of adding;
//   2. timers whose time has come on the monotonic clock, earliest first;
//   3. coroutines that awaited NextFrame() during the previous frame.
// Everything resumes on the main thread; work queued while a step runs waits for the next frame.
#include "Engine/Core/CancellationToken.h"
#include "Engine/Core/Coroutine.h"
#include "Engine/Core/Task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Engine {

class Scheduler {
public:
    static void RunFrame();

    // Calls fn at the start of every frame until removed.
    static std::uint64_t AddFramePump(std::function<void()> fn);
    static void RemoveFramePump(std::uint64_t id);

    // Calls fn once when the monotonic clock reaches dueSeconds; returns an id for CancelTimer.
    static std::uint64_t AddTimer(double dueSeconds, std::function<void()> fn);
    static bool CancelTimer(std::uint64_t id);
    // The earliest timer's due time, if any (the desktop runtime sleeps until then when idle).
    static std::optional<double> NextTimerDue();

    static void QueueNextFrame(std::coroutine_handle<> frame);
    static size_t PendingNextFrameCount();

    // Drops every queued resumption, timer and pump (runtime shutdown, between tests).
    static void Reset();
};

// co_await NextFrame(): resumes during the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Scheduler::QueueNextFrame(h); }
    void await_resume() const noexcept {}
};

// A timer wait of milliseconds on the monotonic clock, independent of the frame rate. Completes during
// the first frame at or after its due time; fails with OperationCanceledError when the token is cancelled
// first (at once if it already is).
Task<void> Delay(int milliseconds, CancellationToken token = {});

} // namespace Engine
