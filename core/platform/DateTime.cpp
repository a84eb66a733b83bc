/*
 * Converts between the system clock and day-count date-time values. The current instant is shifted
 * into local wall-clock seconds and then scaled to days. A value is split back into calendar
 * fields by counting whole days from 1899-12-30 and rounding the fraction of the day to seconds.
 */
#include "core/platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace nocteva {

std::int64_t LocalWallClockSeconds(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    // timegm reads the local calendar fields as if they were UTC, which gives seconds that include
    // the zone's offset.
    return static_cast<std::int64_t>(::timegm(&local));
}

double NowAsDateTime()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::int64_t wall = LocalWallClockSeconds(ms / 1000);
    return WallClockSecondsToDateTime(static_cast<double>(wall) + static_cast<double>(ms % 1000) / 1000.0);
}

std::optional<TDateTimeParts> DecodeDateTime(double value)
{
    using namespace std::chrono;
    if (!std::isfinite(value) || value < 0 || value > 2958466.0) // up to the end of the year 9999
        return std::nullopt;
    const double wholeDays = std::floor(value);
    auto seconds = static_cast<long long>(std::llround((value - wholeDays) * 86400.0));
    auto day = sys_days(year(1899) / December / 30) + days(static_cast<long long>(wholeDays));
    // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, which becomes
    // 00:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days(1);
    }
    const year_month_day ymd(day);
    return TDateTimeParts{static_cast<int>(ymd.year()),   static_cast<int>(static_cast<unsigned>(ymd.month())),
                          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(seconds / 3600),
                          static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

std::string DateTimeText(double value)
{
    const auto parts = DecodeDateTime(value);
    if (!parts)
        return std::to_string(value) + " (not a date)";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts->Year, parts->Month, parts->Day,
                  parts->Hour, parts->Minute, parts->Second);
    return text;
}

} // namespace nocteva
