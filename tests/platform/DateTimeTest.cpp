/*
 * Checks the text of day-count date values, rounded to the second, and that the current time
 * matches the local wall clock.
 */
#include "core/platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

using namespace nocteva;

TEST(DateTime, ValuesReadAsCalendarDatesToTheSecond)
{
    struct Case {
        double value;
        std::string text;
    };
    // Values count days from 1899-12-30. For example, 36525.999995 days is 86399.57 seconds into
    // the day, which rounds up to midnight of the next day.
    const Case cases[] = {
        {45000.5, "2023-03-15 12:00:00"},
        {0.0, "1899-12-30 00:00:00"},
        {25569.0 + 1.0 / 86400.0, "1970-01-01 00:00:01"},
        {36525.99998, "1999-12-31 23:59:58"},    // rounds to the second
        {36525.999995, "2000-01-01 00:00:00"},   // and over midnight
        {2958465.5, "9999-12-31 12:00:00"},
        {-1.0, "-1.000000 (not a date)"},
        {3e6, "3000000.000000 (not a date)"},
    };
    // Values outside the calendar range print as the raw number followed by "(not a date)".
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeText(c.value), c.text) << c.value;
    EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::infinity()));
}

TEST(DateTime, NowIsTheLocalWallClock)
{
    const double now = NowAsDateTime();
    const auto unixNow = static_cast<std::int64_t>(std::time(nullptr));
    const double expected = WallClockSecondsToDateTime(static_cast<double>(LocalWallClockSeconds(unixNow)));
    // Allows 5 seconds of difference, expressed as a fraction of a day, between the two readings
    // of the clock.
    EXPECT_NEAR(now, expected, 5.0 / 86400.0);
}
