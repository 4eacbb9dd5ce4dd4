#pragma once

#include "Server/Time/GameCalendar.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace Server {

// The backend's idea of "now": the system clock, an outside source (the game's virtual clock), or a
// moment set for tests from which it runs on in real time. Read from every request thread.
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
    mutable std::mutex _mutex;
    std::optional<TimePoint> _setMoment;
    std::chrono::steady_clock::time_point _setAt;
    Source _source;
};

} // namespace Server
