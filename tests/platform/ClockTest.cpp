/*
 * Checks that a manual clock scope can replace the time source and that time differences still
 * work across a 32-bit wrap.
 */
#include "core/platform/Clock.h"

#include <gtest/gtest.h>

using namespace nocteva;

TEST(Clock, ClockSourceIsReplaceableAndDifferencesSurviveTheWrap)
{
    const std::uint32_t system = CurrentTime();
    {
        TManualClockScope scope(0xFFFFFF00u);
        EXPECT_EQ(CurrentTime(), 0xFFFFFF00u);
        const std::uint32_t start = CurrentTime();
        // 0xFFFFFF00 plus 0x200 wraps around to 0x100, yet TimeDifference still gives 0x200.
        scope.Clock().Advance(0x200);
        EXPECT_EQ(CurrentTime(), 0x100u);
        EXPECT_EQ(TimeDifference(CurrentTime(), start), 0x200);
    }
    // The system clock is back and monotonic.
    EXPECT_GE(TimeDifference(CurrentTime(), system), 0);
}
