#include "Server/Http/WorkerPool.h"

#include <cstdint>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Server {

namespace {

constexpr int BackgroundNice = 10;
constexpr std::uint64_t BackgroundSliceNanoseconds = 100'000;

// The kernel's struct sched_attr, first version (its header clashes with the C library's sched.h).
struct SchedulingAttributes {
    std::uint32_t Size = sizeof(SchedulingAttributes);
    std::uint32_t Policy = SCHED_OTHER;
    std::uint64_t Flags = 0;
    std::int32_t Nice = 0;
    std::uint32_t Priority = 0;
    std::uint64_t Runtime = 0; // for SCHED_OTHER: the slice
    std::uint64_t Deadline = 0;
    std::uint64_t Period = 0;
};
static_assert(sizeof(SchedulingAttributes) == 48);

// Below the event loops: when every core is busy, moving bytes comes before making tokens. The lower
// weight alone still lets a worker finish its slice (a few milliseconds on a busy machine) before a
// loop that wakes on its core runs; with the shortest slice the loop has the core within 0.1 ms.
// Kernels without slices of a task's own keep their default one.
void LowerPriority() {
    auto thread = static_cast<pid_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread), BackgroundNice);
    SchedulingAttributes attributes;
    attributes.Nice = BackgroundNice;
    attributes.Runtime = BackgroundSliceNanoseconds;
    syscall(SYS_sched_setattr, thread, &attributes, 0u);
}

} // namespace

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < (threads < 1 ? 1 : threads); ++i) {
        _threads.emplace_back([this] { Run(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    for (auto& thread : _threads) {
        thread.join();
    }
}

void WorkerPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _changed.notify_one();
}

void WorkerPool::Run() {
    LowerPriority();
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) {
            return;
        }
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task reports its own failures; one that escapes must not end the pool.
        }
        lock.lock();
    }
}

} // namespace Server
