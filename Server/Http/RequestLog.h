#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Server {

// Log lines written by a thread of their own, so a slow file or terminal never holds up a request.
// The queue is bounded: while it is full, new lines are dropped and counted, and the count is
// written as a line of its own once there is room.
class RequestLog {
public:
    using Sink = std::function<void(const std::string&)>;

    RequestLog(Sink sink, std::size_t capacity);
    // Writes what is queued, then stops the thread.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Never waits for the sink.
    void Write(std::string line);
    // Returns once every line written before has reached the sink.
    void Flush();

private:
    void Run();
    void Deliver(const std::string& line);
    std::size_t GatherLines() const { return (_capacity + 1) / 2; }

    Sink _sink;
    std::size_t _capacity;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::string> _queue;
    std::size_t _dropped = 0;
    std::size_t _written = 0;  // lines handed over, dropped ones included
    std::size_t _finished = 0; // of those, lines the sink has had or that were dropped
    bool _stopping = false;
    bool _gathering = false; // waiting for the rest of a burst: only a half-full queue wakes it
    int _flushing = 0;       // callers of Flush waiting: no gathering then
    std::thread _thread;
};

} // namespace Server
