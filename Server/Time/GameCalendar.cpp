/*
 * Converts between moments, game day numbers and their text forms. A game day begins
 * DayStartOffset after midnight UTC, and its number counts days from 1970-01-01. The parsers share
 * Digits and Date and return nullopt for text they do not accept; ParseClockMoment adds a narrower
 * range to ParseDateTime. Moments with an offset are brought to UTC before their range is checked.
 */
#include "Server/Time/GameCalendar.h"

#include <cstdio>

namespace Server {

namespace {

using namespace std::chrono;

// `value` is meaningful just after a true result; on a bad digit it holds the part read so far.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

std::optional<sys_days> Date(std::string_view text) {
    int y, m, d;
    // Text after the tenth character is ignored, so ParseDateTime can pass its whole input;
    // ParseDate checks the length itself.
    if (text.size() < 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
        text[7] != '-' || !Digits(text, 8, 2, d)) {
        return std::nullopt;
    }
    year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days such as 2023-02-29 but accepts year 0, hence the extra test.
    if (!date.ok() || y == 0) {
        return std::nullopt;
    }
    return sys_days{date};
}

const GameCalendar::TimePoint FirstWireMoment{sys_days{year{1} / January / 1}};
const GameCalendar::TimePoint EndOfWire{sys_days{year{10000} / January / 1}};

} // namespace

// An earlier moment would fall in a game day of year 0 or before, whose date ParseDate refuses.
const GameCalendar::TimePoint GameCalendar::FirstClockMoment{sys_days{year{1} / January / 1} +
                                                             DayStartOffset};
const GameCalendar::TimePoint GameCalendar::LastClockMoment{EndOfWire - microseconds{1}};

std::int64_t GameCalendar::GameDayNumber(TimePoint moment) {
    // floor rounds down before 1970 as well: one hour before the start of day 0 is day -1, where
    // plain truncation would give 0.
    return floor<days>(moment - DayStartOffset).time_since_epoch().count();
}

std::int64_t GameCalendar::GameDayNumber(system_clock::time_point moment) {
    return GameDayNumber(time_point_cast<microseconds>(moment));
}

std::string GameCalendar::FormatDate(std::int64_t dayNumber) {
    year_month_day date{sys_days{days{dayNumber}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<std::int64_t> GameCalendar::ParseDate(std::string_view text) {
    if (text.size() != 10) {
        return std::nullopt;
    }
    auto date = Date(text);
    if (!date) {
        return std::nullopt;
    }
    return date->time_since_epoch().count();
}

std::optional<GameCalendar::TimePoint> GameCalendar::ParseDateTime(std::string_view text) {
    auto date = Date(text);
    int h, m, s;
    if (!date || text.size() < 19 || (text[10] != 'T' && text[10] != 't') || !Digits(text, 11, 2, h) ||
        text[13] != ':' || !Digits(text, 14, 2, m) || text[16] != ':' || !Digits(text, 17, 2, s) || h > 23 ||
        m > 59 || s > 60) {
        return std::nullopt;
    }
    // A second of 60 rolls over in the sum: 2016-12-31T23:59:60Z becomes 2017-01-01T00:00:00Z.
    TimePoint moment = *date + hours{h} + minutes{m} + seconds{s};
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        std::int64_t nanos = 0;
        int scale = 100000000;
        ++at;
        std::size_t first = at;
        // For ".1234567" the sum is 123456700 nanoseconds, cut to 123456 microseconds below. After
        // nine digits the scale is 0, so further digits are read but add nothing.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            nanos += (text[at] - '0') * scale;
            scale /= 10;
        }
        if (at == first) {
            return std::nullopt;
        }
        moment += duration_cast<microseconds>(nanoseconds{nanos});
    }
    int oh, om;
    if (at + 1 == text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        // UTC as it is
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && Digits(text, at + 1, 2, oh) &&
               text[at + 3] == ':' && Digits(text, at + 4, 2, om) && oh <= 23 && om <= 59) {
        minutes offset{oh * 60 + om};
        // Local time with a plus sign is ahead of UTC, so 12:00+02:00 becomes 10:00.
        moment = text[at] == '+' ? moment - offset : moment + offset;
    } else {
        return std::nullopt;
    }
    // The offset can push a valid date out of range: 0001-01-01T00:00:00+01:00 lies in year 0.
    if (moment < FirstWireMoment || moment >= EndOfWire) {
        return std::nullopt;
    }
    return moment;
}

std::optional<GameCalendar::TimePoint> GameCalendar::ParseClockMoment(std::string_view text) {
    auto moment = ParseDateTime(text);
    if (!moment || *moment < FirstClockMoment || *moment > LastClockMoment) {
        return std::nullopt;
    }
    return moment;
}

std::string GameCalendar::FormatDateTime(TimePoint moment) {
    auto day = floor<days>(moment);
    // A fraction is dropped and not rounded, so 12:00:00.999999 is written as 12:00:00Z. The floor
    // to days above keeps the time of day from going negative before 1970.
    hh_mm_ss time{floor<seconds>(moment - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ", FormatDate(day.time_since_epoch().count()).c_str(),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace Server
