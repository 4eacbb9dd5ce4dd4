#pragma once

#include "Server/Time/GameCalendar.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Server {

// The backend's idea of "now": the system clock, an outside source (the game's virtual clock), or a
// moment set for tests from which it runs on in real time. Read from every request thread, the event
// loops' and the worker pool's alike, so reading it takes no lock.
class ServerClock {
public:
    using TimePoint = GameCalendar::TimePoint;
    // An outside clock reads the system clock's type: its moments lie within that clock's years.
    using Source = std::function<std::chrono::system_clock::time_point()>;

    // `start` fixes the clock at that moment (it then runs on); otherwise `source`, else the system clock.
    ServerClock(std::optional<TimePoint> start, Source source);

    TimePoint Now() const;
    std::int64_t NowSeconds() const;
    // From now on the clock reads `moment`, advancing in real time.
    void Set(TimePoint moment);

private:
    static std::int64_t SteadyMicroseconds();

    // Once set: the moment set less the steady clock's reading then, in microseconds.
    std::atomic<bool> _isSet{false};
    std::atomic<std::int64_t> _offset{0};
    Source _source;
};

} // namespace Server
