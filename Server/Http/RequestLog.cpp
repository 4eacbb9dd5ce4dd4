#include "Server/Http/RequestLog.h"

#include <vector>

namespace Server {

namespace {

// Lines of a burst are written together: once woken, the thread waits this long for the rest of the
// burst (or for half a queue), so a busy server wakes it once a batch rather than once a request.
constexpr std::chrono::milliseconds GatherTime{2};

} // namespace

RequestLog::RequestLog(Sink sink, std::size_t capacity)
    : _sink(std::move(sink)), _capacity(capacity < 1 ? 1 : capacity), _thread([this] { Run(); }) {}

RequestLog::~RequestLog() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

void RequestLog::Write(std::string line) {
    bool wake = false;
    {
        std::lock_guard lock(_mutex);
        ++_written;
        if (_queue.size() >= _capacity) {
            ++_dropped;
            ++_finished;
        } else {
            _queue.push_back(std::move(line));
        }
        wake = !_gathering || _queue.size() >= GatherLines();
    }
    if (wake) {
        _changed.notify_all();
    }
}

void RequestLog::Flush() {
    std::unique_lock lock(_mutex);
    ++_flushing;
    _changed.notify_all();
    std::size_t target = _written;
    _changed.wait(lock, [&] { return _finished >= target; });
    --_flushing;
}

void RequestLog::Deliver(const std::string& line) {
    try {
        _sink(line);
    } catch (...) {
        // A sink that fails loses its line, not the log.
    }
}

void RequestLog::Run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _stopping || !_queue.empty() || _dropped > 0; });
        if (_queue.empty() && _dropped == 0) {
            return;
        }
        _gathering = true;
        _changed.wait_for(lock, GatherTime,
                          [this] { return _stopping || _flushing > 0 || _queue.size() >= GatherLines(); });
        _gathering = false;
        std::deque<std::string> batch;
        batch.swap(_queue);
        std::size_t dropped = _dropped;
        _dropped = 0;
        lock.unlock();
        if (dropped > 0) {
            Deliver("request log: " + std::to_string(dropped) + " lines dropped, the log could not keep up");
        }
        for (const std::string& line : batch) {
            Deliver(line);
        }
        lock.lock();
        _finished += batch.size();
        _changed.notify_all();
    }
}

} // namespace Server
