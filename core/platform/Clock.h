#pragma once
// The process clock: the millisecond counter all timing of the show reads.
//
// CurrentTime() is an unsigned 32-bit millisecond counter. Differences are
// taken in 32-bit arithmetic and read as signed numbers (TimeDifference), so
// intervals stay right across the counter's wrap as long as they are shorter
// than about 24.8 days. The counter comes from a process-wide clock source:
// the monotonic system clock by default; tests and offline rendering install
// a manual clock.

#include <cstdint>

namespace nocteva {

class TClockSource {
public:
    virtual ~TClockSource() = default;
    virtual std::uint32_t Now() = 0;
};

// Monotonic milliseconds of the system, truncated to 32 bits.
class TSystemClock : public TClockSource {
public:
    std::uint32_t Now() override;
};

// A clock that moves only when told to.
class TManualClock : public TClockSource {
public:
    explicit TManualClock(std::uint32_t start = 0) : FNow(start) {}
    std::uint32_t Now() override { return FNow; }
    void Set(std::uint32_t now) { FNow = now; }
    void Advance(std::uint32_t milliseconds) { FNow += milliseconds; }

private:
    std::uint32_t FNow;
};

// Installs a clock source for the whole process (not owned); none restores
// the system clock.
void SetClockSource(TClockSource* source);
TClockSource& ClockSource();

std::uint32_t CurrentTime();

// later − earlier in 32-bit arithmetic, as a signed number.
inline std::int32_t TimeDifference(std::uint32_t later, std::uint32_t earlier)
{
    return static_cast<std::int32_t>(later - earlier);
}

// Installs a manual clock for the lifetime of the scope.
class TManualClockScope {
public:
    explicit TManualClockScope(std::uint32_t start = 0);
    ~TManualClockScope();
    TManualClockScope(const TManualClockScope&) = delete;
    TManualClockScope& operator=(const TManualClockScope&) = delete;
    TManualClock& Clock() { return FClock; }

private:
    TManualClock FClock;
    TClockSource* FPrevious;
};

} // namespace nocteva
