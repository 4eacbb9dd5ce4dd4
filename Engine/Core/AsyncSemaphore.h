#pragma once
// AsyncSemaphore: admits a fixed number of holders; the rest wait, first come first served.
// WaitAsync completes at once while a slot is free; Release hands the slot straight to the longest
// waiter and resumes it inside Release. Main thread only.
#include "Engine/Core/Task.h"

#include <deque>

namespace Engine {

class AsyncSemaphore {
public:
    explicit AsyncSemaphore(int initialCount = 1) : _count(initialCount) {}

    Task<void> WaitAsync();
    void Release();
    int CurrentCount() const { return _count; }
    size_t WaitingCount() const { return _waiters.size(); }

private:
    int _count;
    std::deque<TaskCompletionSource<void>> _waiters;
};

} // namespace Engine
