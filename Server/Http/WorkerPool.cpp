#include "Server/Http/WorkerPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Server {

namespace {

constexpr int BackgroundNice = 10;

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
    // Below the event loops: when every core is busy, moving bytes comes before making tokens.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), BackgroundNice);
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
