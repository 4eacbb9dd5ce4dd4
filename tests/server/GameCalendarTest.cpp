/*
 * Pins down how GameCalendar turns text into moments, and moments into game days and back into
 * text. A moment goes through ParseDateTime, GameDayNumber and FormatDate, with the day changing
 * at 05:00 UTC. The tests favour the edges: the change of day, leap days, UTC offsets, and years
 * that do not fit a 64-bit count of nanoseconds.
 */
#include "Server/Time/GameCalendar.h"

#include <gtest/gtest.h>

using Server::GameCalendar;

namespace {

struct GameDayCase {
    const char* Moment;
    const char* GameDay;
};

class GameCalendarDayTest : public ::testing::TestWithParam<GameDayCase> {};

TEST_P(GameCalendarDayTest, GameDayIsUtcDateFiveHoursEarlier) {
    auto moment = GameCalendar::ParseDateTime(GetParam().Moment);
    ASSERT_TRUE(moment.has_value());
    EXPECT_EQ(GameCalendar::FormatDate(GameCalendar::GameDayNumber(*moment)), GetParam().GameDay);
}

// Offsets are applied before the five hours are taken off: 00:00-05:00 is 05:00 UTC and belongs to
// the new day, while 05:30+01:00 is 04:30 UTC and still belongs to the old one.
INSTANTIATE_TEST_SUITE_P(Boundaries, GameCalendarDayTest,
                         ::testing::Values(GameDayCase{"2024-03-10T04:59:59Z", "2024-03-09"},
                                           GameDayCase{"2024-03-10T05:00:00Z", "2024-03-10"},
                                           GameDayCase{"2024-03-10T04:59:59.999Z", "2024-03-09"},
                                           GameDayCase{"2024-01-01T03:00:00Z", "2023-12-31"},
                                           GameDayCase{"2024-03-01T04:00:00Z", "2024-02-29"},
                                           GameDayCase{"2024-03-10T00:00:00-05:00", "2024-03-10"},
                                           GameDayCase{"2024-03-10T05:30:00+01:00", "2024-03-09"},
                                           GameDayCase{"9999-12-31T23:59:59Z", "9999-12-31"},
                                           GameDayCase{"0001-01-01T05:00:00Z", "0001-01-01"},
                                           GameDayCase{"1600-01-01T12:00:00Z", "1600-01-01"},
                                           GameDayCase{"1677-09-21T00:00:00Z", "1677-09-20"},
                                           GameDayCase{"2262-04-12T06:00:00Z", "2262-04-12"}));

TEST(GameCalendarTest, RejectsMalformedDateTimes) {
    // Each text breaks one rule: no time, no zone, month 13, 30 February, hour 24, a space for the
    // T, trailing text, an empty fraction, a one-digit month.
    for (const char* text : {"", "2024-03-10", "2024-03-10T04:59:59", "2024-13-01T00:00:00Z",
                             "2024-02-30T00:00:00Z", "2024-03-10T24:00:00Z", "2024-03-10 04:59:59Z",
                             "2024-03-10T04:59:59Zjunk", "2024-03-10T04:59:59.Z", "2024-3-10T04:59:59Z"}) {
        EXPECT_FALSE(GameCalendar::ParseDateTime(text).has_value()) << text;
    }
}

TEST(GameCalendarTest, EveryMomentOfTheYears0001To9999IsExactAndNoOtherIsTaken) {
    // The system clock's nanoseconds end in 1677 and 2262: these must not wrap.
    for (const char* text : {"9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z", "1600-01-01T00:00:00Z",
                             "2262-04-12T00:00:00Z", "1677-09-21T00:12:43Z", "2000-02-29T12:00:00Z"}) {
        auto moment = GameCalendar::ParseDateTime(text);
        ASSERT_TRUE(moment.has_value()) << text;
        EXPECT_EQ(GameCalendar::FormatDateTime(*moment), text);
    }
    // The last accepted moment is given to the microsecond, and +00:00 means the same as Z.
    auto shifted = GameCalendar::ParseDateTime("9999-12-31T23:59:59.999999+00:00");
    ASSERT_TRUE(shifted.has_value());
    EXPECT_EQ(*shifted, GameCalendar::LastClockMoment);
    // The range is checked after the offset: 23:30-01:00 on the last day is already the year 10000
    // in UTC, and 00:30+01:00 on the first day is still the year 0.
    for (const char* outside : {"0000-12-31T23:00:00Z", "9999-12-31T23:30:00-01:00",
                                "0001-01-01T00:30:00+01:00", "10000-01-01T00:00:00Z"}) {
        EXPECT_FALSE(GameCalendar::ParseDateTime(outside).has_value()) << outside;
    }
    // The clock may stand only where the game day is a date of those years too.
    EXPECT_FALSE(GameCalendar::ParseClockMoment("0001-01-01T04:59:59Z").has_value());
    // Five hours into the year 1 is the first moment whose game day is not in the year 0.
    EXPECT_EQ(GameCalendar::ParseClockMoment("0001-01-01T05:00:00Z"), GameCalendar::FirstClockMoment);
    EXPECT_EQ(GameCalendar::ParseClockMoment("9999-12-31T23:59:59.999999Z"), GameCalendar::LastClockMoment);
}

TEST(GameCalendarTest, FormatsWhatItParses) {
    auto moment = GameCalendar::ParseDateTime("2024-02-29T23:05:09Z");
    ASSERT_TRUE(moment.has_value());
    EXPECT_EQ(GameCalendar::FormatDateTime(*moment), "2024-02-29T23:05:09Z");
    auto day = GameCalendar::ParseDate("2024-02-29");
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(GameCalendar::FormatDate(*day), "2024-02-29");
    // 2023 is no leap year, so the date is refused and not rolled over to 1 March.
    EXPECT_FALSE(GameCalendar::ParseDate("2023-02-29").has_value());
}

} // namespace
