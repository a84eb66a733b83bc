#pragma once
// Date-time values as the byte format keeps them: days since 1899-12-30 in a
// double, the fraction being the time of day, in local wall-clock time.

#include <cstdint>
#include <optional>
#include <string>

namespace nocteva {

// Days from 1899-12-30 to 1970-01-01.
inline constexpr double UnixEpochDateTime = 25569.0;

// Seconds since 1970-01-01 as the local wall clock shows them (the time
// zone's offset added).
std::int64_t LocalWallClockSeconds(std::int64_t unixSeconds);
// Wall-clock seconds since 1970-01-01 as a date-time value.
inline double WallClockSecondsToDateTime(double seconds)
{
    return UnixEpochDateTime + seconds / 86400.0;
}

// Now, to the millisecond.
double NowAsDateTime();

struct TDateTimeParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The calendar date and time of a value, to the second (rounded); nothing
// for values that are no date of the years 1899 to 9999.
std::optional<TDateTimeParts> DecodeDateTime(double value);

// "2023-03-15 12:00:00"; a value that is no date reads "<value> (not a date)".
std::string DateTimeText(double value);

} // namespace nocteva
