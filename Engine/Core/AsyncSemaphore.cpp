/*
 * Counts free slots and queues a completion source for each caller that finds none.
 */
#include "Engine/Core/AsyncSemaphore.h"

namespace Engine {

Task<void> AsyncSemaphore::WaitAsync() {
    if (_count > 0 && _waiters.empty()) {
        --_count;
        return Task<void>::CompletedTask();
    }
    _waiters.emplace_back();
    return _waiters.back().GetTask();
}

void AsyncSemaphore::Release() {
    if (_waiters.empty()) {
        ++_count;
        return;
    }
    // Dequeued before completion, because the resumed waiter may call back into this semaphore.
    auto next = std::move(_waiters.front());
    _waiters.pop_front();
    next.TrySetResult();
}

} // namespace Engine
