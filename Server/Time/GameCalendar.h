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
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr std::chrono::hours DayStartOffset{5};

    static std::int64_t GameDayNumber(TimePoint moment);
    // yyyy-MM-dd of a day number.
    static std::string FormatDate(std::int64_t dayNumber);
    static std::optional<std::int64_t> ParseDate(std::string_view text);

    // "2024-03-10T04:59:59Z"; fractions of a second and a numeric offset ("+01:00") are accepted.
    static std::optional<TimePoint> ParseDateTime(std::string_view text);
    // UTC with whole seconds and a Z.
    static std::string FormatDateTime(TimePoint moment);
};

} // namespace Server
