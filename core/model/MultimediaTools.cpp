/*
 * Converts a media position to milliseconds, using packed byte fields for clock formats and a rate
 * for counted units.
 */
#include "core/model/MultimediaTools.h"

namespace nocteva {

namespace {

std::uint32_t Byte(std::uint32_t value, int index)
{
    // Byte 0 is the lowest.
    return (value >> (8 * index)) & 0xFF;
}

std::uint32_t PerRate(std::uint32_t value, std::uint32_t rate)
{
    if (rate == 0)
        return 0;
    // Widened to 64 bits so that value × 1000 cannot overflow; 90 frames at 30 per second give
    // 3000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 1000u / rate);
}

} // namespace

std::uint32_t MCITimeToMilliseconds(std::uint32_t value, std::uint32_t timeFormat, std::uint32_t framesPerSecond,
                                    std::uint32_t bytesPerSecond, std::uint32_t samplesPerSecond)
{
    switch (timeFormat) {
    case tfMilliseconds:
        return value;
    case tfHMS:
    case tfSMPTE24:
    case tfSMPTE25:
    case tfSMPTE30:
    case tfSMPTE30Drop:
        // Frames in byte 3 are dropped: 0x00020301 reads 1 h, 3 min, 2 s and gives 3782000.
        return (Byte(value, 0) * 3600 + Byte(value, 1) * 60 + Byte(value, 2)) * 1000;
    case tfMSF:
        return (Byte(value, 0) * 60 + Byte(value, 1)) * 1000;
    case tfFrames:
        return PerRate(value, framesPerSecond);
    case tfBytes:
        return PerRate(value, bytesPerSecond);
    case tfSamples:
        return PerRate(value, samplesPerSecond);
    case tfTMSF:
        // The track in byte 0 and the frames in byte 3 are ignored.
        return (Byte(value, 1) * 60 + Byte(value, 2)) * 1000;
    default:
        return 0;
    }
}

} // namespace nocteva
