/*
 * CurrentTime reads whichever clock source is installed, or else a system clock built on first
 * use; a manual clock scope puts back the source it replaced, so nested scopes must end in reverse
 * order.
 */
#include "core/platform/Clock.h"

#include <chrono>

namespace nocteva {

namespace {

TSystemClock& SystemClock()
{
    static TSystemClock clock;
    return clock;
}

TClockSource* gClockSource = nullptr;

} // namespace

std::uint32_t TSystemClock::Now()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Only the low 32 bits are kept, so the count wraps.
    return static_cast<std::uint32_t>(ms.count());
}

void SetClockSource(TClockSource* source)
{
    gClockSource = source;
}

TClockSource& ClockSource()
{
    return gClockSource ? *gClockSource : SystemClock();
}

std::uint32_t CurrentTime()
{
    return ClockSource().Now();
}

TManualClockScope::TManualClockScope(std::uint32_t start) : FClock(start), FPrevious(gClockSource)
{
    SetClockSource(&FClock);
}

TManualClockScope::~TManualClockScope()
{
    SetClockSource(FPrevious);
}

} // namespace nocteva
