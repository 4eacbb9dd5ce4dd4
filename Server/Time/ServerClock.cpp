#include "Server/Time/ServerClock.h"

namespace Server {

ServerClock::ServerClock(std::optional<TimePoint> start, Source source) : _source(std::move(source)) {
    if (start) {
        Set(*start);
    }
}

ServerClock::TimePoint ServerClock::Now() const {
    {
        std::lock_guard lock(_mutex);
        if (_setMoment) {
            return *_setMoment +
                   std::chrono::duration_cast<TimePoint::duration>(std::chrono::steady_clock::now() - _setAt);
        }
    }
    return std::chrono::time_point_cast<TimePoint::duration>(_source ? _source()
                                                                     : std::chrono::system_clock::now());
}

std::int64_t ServerClock::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

void ServerClock::Set(TimePoint moment) {
    std::lock_guard lock(_mutex);
    _setMoment = moment;
    _setAt = std::chrono::steady_clock::now();
}

} // namespace Server
