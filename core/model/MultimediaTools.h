#pragma once
// The conversion of media time formats to milliseconds. The millisecond
// clock the show reads is the process clock of the platform layer, included
// here for the callers that use both.

#include "core/platform/Clock.h"

#include <cstdint>

namespace nocteva {

// Time formats of media positions and lengths.
enum TMediaTimeFormat : std::uint32_t {
    tfMilliseconds = 0,
    tfHMS = 1,          // hours, minutes, seconds in bytes 0, 1, 2
    tfMSF = 2,          // minutes, seconds, frames in bytes 0, 1, 2
    tfFrames = 3,
    tfSMPTE24 = 4,      // hours, minutes, seconds, frames in bytes 0..3
    tfSMPTE25 = 5,
    tfSMPTE30 = 6,
    tfSMPTE30Drop = 7,
    tfBytes = 8,
    tfSamples = 9,
    tfTMSF = 10,        // tracks, minutes, seconds, frames in bytes 0..3
};

// Milliseconds of a position value in the given format; frames, tracks and
// unknown formats count as nothing. A zero rate for the frames, bytes or
// samples format gives 0 rather than a division by zero.
std::uint32_t MCITimeToMilliseconds(std::uint32_t value, std::uint32_t timeFormat, std::uint32_t framesPerSecond,
                                    std::uint32_t bytesPerSecond, std::uint32_t samplesPerSecond);

} // namespace nocteva
