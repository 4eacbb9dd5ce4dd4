/*
 * Until a moment is set, the clock passes on the outside source or the system clock; afterwards it
 * reads the steady clock plus a fixed offset, so later changes to the system time do not move it.
 */
#include "Server/Time/ServerClock.h"

namespace Server {

ServerClock::ServerClock(std::optional<TimePoint> start, Source source) : _source(std::move(source)) {
    if (start) {
        Set(*start);
    }
}

std::int64_t ServerClock::SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ServerClock::TimePoint ServerClock::Now() const {
    if (_isSet.load(std::memory_order_acquire)) {
        return TimePoint(
            std::chrono::microseconds(SteadyMicroseconds() + _offset.load(std::memory_order_relaxed)));
    }
    return std::chrono::time_point_cast<TimePoint::duration>(_source ? _source()
                                                                     : std::chrono::system_clock::now());
}

std::int64_t ServerClock::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

void ServerClock::Set(TimePoint moment) {
    // The offset is stored before the flag is released, so a reader that sees the flag also sees
    // this offset or a later one.
    _offset.store(moment.time_since_epoch().count() - SteadyMicroseconds(), std::memory_order_relaxed);
    _isSet.store(true, std::memory_order_release);
}

} // namespace Server
