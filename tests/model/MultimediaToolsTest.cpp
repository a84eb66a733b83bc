/*
 * Checks MCITimeToMilliseconds against one table of cases, one per time format, plus rate edge
 * cases; each row gives the packed time value, the format, the frame, byte and sample rates, and
 * the expected milliseconds.
 */
#include "core/model/MultimediaTools.h"

#include <gtest/gtest.h>

using namespace nocteva;

TEST(MultimediaTools, TimeFormatsToMilliseconds)
{
    // Packs up to four byte-sized fields, lowest first: pack(1, 2, 3) is 0x030201, and the HMS row
    // expects 3723000 = 1 h + 2 min + 3 s in milliseconds.
    auto pack = [](std::uint32_t b0, std::uint32_t b1, std::uint32_t b2, std::uint32_t b3 = 0) {
        return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    };
    struct Case {
        std::uint32_t value, format, fps, bps, sps, expected;
    };
    // The 0xFFFFFFFF frames at 1000 fps row expects the value back unchanged, so the conversion
    // must not overflow 32 bits on the way.
    const Case cases[] = {
        {12345, tfMilliseconds, 0, 0, 0, 12345},
        {pack(1, 2, 3), tfHMS, 0, 0, 0, 3723000},
        {pack(1, 30, 12), tfMSF, 0, 0, 0, 90000},
        {300, tfFrames, 30, 0, 0, 10000},
        {pack(1, 0, 5, 20), tfSMPTE25, 0, 0, 0, 3605000},
        {pack(0, 1, 1, 29), tfSMPTE30Drop, 0, 0, 0, 61000},
        {88200, tfBytes, 0, 176400, 0, 500},
        {44100 * 3, tfSamples, 0, 0, 44100, 3000},
        {pack(5, 1, 2, 0), tfTMSF, 0, 0, 0, 62000},
        {0xFFFFFFFF, tfFrames, 1000, 0, 0, 0xFFFFFFFF},
        {999, 11, 30, 30, 30, 0},
        // A zero rate gives 0 instead of dividing by zero.
        {300, tfFrames, 0, 0, 0, 0},
        {300, tfBytes, 30, 0, 30, 0},
        {300, tfSamples, 30, 30, 0, 0},
    };
    // The streamed format and value name the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(MCITimeToMilliseconds(c.value, c.format, c.fps, c.bps, c.sps), c.expected)
            << "format " << c.format << " value " << c.value;
}
