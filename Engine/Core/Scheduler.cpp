/*
 * Runs work on the frame loop: each RunFrame calls the pumps, then the timers that are due, then
 * resumes the coroutines queued for the next frame. Each stage works from a list taken beforehand,
 * so callbacks may add or remove entries while it runs. Delay joins a timer and a cancellation
 * token to one task, and whichever comes first completes it.
 */
#include "Engine/Core/Scheduler.h"

#include "Engine/Core/Error.h"
#include "Engine/Core/Time.h"

#include <memory>

namespace Engine {

namespace {
struct TimerEntry {
    std::uint64_t Id;
    std::function<void()> Fn;
};
struct State {
    std::uint64_t NextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> Pumps;
    std::multimap<double, TimerEntry> Timers;
    std::vector<Detail::FrameTicket> NextFrame;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void Scheduler::RunFrame() {
    auto& s = S();
    // Pumps may add or remove pumps; call a snapshot.
    auto pumps = s.Pumps;
    for (auto& [id, fn] : pumps)
        fn();

    // Read after the pumps, so a timer that a pump adds with a due time already reached fires in
    // this frame.
    const double now = Time::MonotonicSeconds();
    std::vector<std::uint64_t> due;
    for (auto it = s.Timers.begin(); it != s.Timers.end() && it->first <= now; ++it)
        due.push_back(it->second.Id);
    // Looked up again by id, because an earlier callback may have cancelled it. A timer added by a
    // callback waits for the next frame even if already due.
    for (auto id : due) {
        for (auto it = s.Timers.begin(); it != s.Timers.end(); ++it) {
            if (it->second.Id == id) {
                // Taken out before the call, so a callback cancelling its own id finds nothing.
                auto fn = std::move(it->second.Fn);
                s.Timers.erase(it);
                fn();
                break;
            }
        }
    }

    // Coroutines that queue themselves again while being resumed land in the emptied list and run
    // next frame, not in an endless loop here.
    auto frames = std::move(s.NextFrame);
    s.NextFrame.clear();
    for (auto& ticket : frames)
        Detail::ResumeIfAlive(ticket);
}

std::uint64_t Scheduler::AddFramePump(std::function<void()> fn) {
    auto id = S().NextId++;
    S().Pumps.emplace_back(id, std::move(fn));
    return id;
}

void Scheduler::RemoveFramePump(std::uint64_t id) {
    auto& p = S().Pumps;
    std::erase_if(p, [id](auto& e) { return e.first == id; });
}

std::uint64_t Scheduler::AddTimer(double dueSeconds, std::function<void()> fn) {
    auto id = S().NextId++;
    S().Timers.emplace(dueSeconds, TimerEntry{id, std::move(fn)});
    return id;
}

bool Scheduler::CancelTimer(std::uint64_t id) {
    auto& t = S().Timers;
    for (auto it = t.begin(); it != t.end(); ++it) {
        if (it->second.Id == id) {
            t.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<double> Scheduler::NextTimerDue() {
    auto& t = S().Timers;
    if (t.empty())
        return std::nullopt;
    return t.begin()->first;
}

void Scheduler::QueueNextFrame(std::coroutine_handle<> frame) {
    S().NextFrame.push_back(Detail::TicketOf(frame));
}
size_t Scheduler::PendingNextFrameCount() {
    return S().NextFrame.size();
}

// Drops everything without calling it. NextId keeps counting, so an id from before cannot match a
// newer timer.
void Scheduler::Reset() {
    auto& s = S();
    s.Pumps.clear();
    s.Timers.clear();
    s.NextFrame.clear();
}

Task<void> Delay(int milliseconds, CancellationToken token) {
    if (token.IsCancellationRequested())
        return Task<void>::FromException(std::make_exception_ptr(OperationCanceledError()));
    TaskCompletionSource<void> tcs;
    // The timer callback needs the registration's id, which exists only after the timer does; the
    // shared slot is filled in below.
    auto registration = std::make_shared<std::uint64_t>(0);
    // 1500 ms is 1.5 s from now. Zero or less is due at once but still completes in RunFrame, not
    // in this call.
    const double due = Time::MonotonicSeconds() + milliseconds / 1000.0;
    auto timer = Scheduler::AddTimer(due, [tcs, token, registration]() mutable {
        token.Unregister(*registration);
        tcs.TrySetResult();
    });
    *registration = token.Register([tcs, timer]() mutable {
        Scheduler::CancelTimer(timer);
        tcs.TrySetException(std::make_exception_ptr(OperationCanceledError()));
    });
    return tcs.GetTask();
}

} // namespace Engine
