#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

// Game days and the UTC date-time texts of the wire. A game day runs from 05:00 to 05:00 UTC: it is
// the date of the UTC time minus five hours. Day numbers count days since 1970-01-01.
class GameCalendar {
public:
    // Microseconds since 1970 in 64 bits: every moment of the wire's years 0001 to 9999 (and far
    // beyond), where the system clock's nanoseconds end in 1677 and 2262.
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

    static constexpr std::chrono::hours DayStartOffset{5};

    // The moments the backend's clock may be set to: each one's game day and time are dates of the
    // wire (years 0001 to 9999).
    static const TimePoint FirstClockMoment; // 0001-01-01T05:00:00Z, the first game day's start
    static const TimePoint LastClockMoment;  // 9999-12-31T23:59:59.999999Z

    static std::int64_t GameDayNumber(TimePoint moment);
    static std::int64_t GameDayNumber(std::chrono::system_clock::time_point moment);
    // yyyy-MM-dd of a day number.
    static std::string FormatDate(std::int64_t dayNumber);
    static std::optional<std::int64_t> ParseDate(std::string_view text);

    // "2024-03-10T04:59:59Z"; fractions of a second and a numeric offset ("+01:00") are accepted.
    // Years 0001 to 9999 only, also after the offset is applied.
    static std::optional<TimePoint> ParseDateTime(std::string_view text);
    // ParseDateTime within FirstClockMoment..LastClockMoment.
    static std::optional<TimePoint> ParseClockMoment(std::string_view text);
    // UTC with whole seconds and a Z.
    static std::string FormatDateTime(TimePoint moment);
};

} // namespace Server
