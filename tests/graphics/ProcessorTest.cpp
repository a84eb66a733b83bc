/*
 * Checks three parts of the graphics processor layer: float-to-int conversion, the floating-point
 * control word helper and runtime SIMD level selection. The control word is process-wide state, so
 * each test resets it first, and a TFloatingPointUnit object puts back, when it is destroyed, the
 * word it saved when it was built. The SIMD test changes the global kernel table and restores the
 * previous level at the end.
 */
#include "core/graphics/Kernels.h"
#include "core/graphics/Processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nocteva {
namespace {

TEST(RoundTest, TruncatesTowardZero)
{
    EXPECT_EQ(Round(2.7f), 2);
    EXPECT_EQ(Round(-2.7f), -2);
    // Even a fraction of .745 is dropped, giving 254, not rounded up.
    EXPECT_EQ(Round(254.745f), 254);
    // -0.5 gives 0, not -1.
    EXPECT_EQ(Round(-0.5), 0);
    // Out of range and NaN give the integer-indefinite value, not undefined behaviour.
    EXPECT_EQ(Round(3.0e9), INT32_MIN);
    EXPECT_EQ(Round(-3.0e9f), INT32_MIN);
    EXPECT_EQ(Round(std::nanf("")), INT32_MIN);
    // The largest int32 is exact as a double, so it comes back unchanged.
    EXPECT_EQ(Trunc(2147483647.0), 2147483647);
}

TEST(FloatingPointUnitTest, SettingsAccumulateFromTheDefaultWord)
{
    // Built before the reset, so its destructor restores the word that was current when the test
    // began.
    TFloatingPointUnit unit;
    TFloatingPointUnit::ResetFPU();
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x037F);
    TFloatingPointUnit::SetPrecision(0);
    // Precision sits in bits 8–9: 0x037F with precision 0 becomes 0x007F, and the rounding below
    // sets bits 10–11.
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x007F);
    TFloatingPointUnit::SetRounding(3);
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x0C7F); // the editor's and player's word
    TFloatingPointUnit::SetPrecision(1);
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x0E7F);
    TFloatingPointUnit::SetRounding(1);
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x067F);
    TFloatingPointUnit::SetRounding(7); // not a mode: ignored
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x067F);
}

TEST(FloatingPointUnitTest, DestructionRestoresTheSavedWord)
{
    TFloatingPointUnit::ResetFPU();
    {
        TFloatingPointUnit unit;
        EXPECT_EQ(unit.SavedControlWord(), 0x037F);
        TFloatingPointUnit::SetRounding(3);
        EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x0F7F);
    }
    EXPECT_EQ(TFloatingPointUnit::ControlWord(), 0x037F);
}

TEST(SimdLevelTest, LevelsParseAndForcingFallsBackToWhatExists)
{
    TSimdLevel level;
    EXPECT_TRUE(ParseSimdLevel("AVX2", level));
    EXPECT_EQ(level, TSimdLevel::AVX2);
    // Lower case is accepted as well.
    EXPECT_TRUE(ParseSimdLevel("avx512", level));
    EXPECT_EQ(level, TSimdLevel::AVX512);
    EXPECT_TRUE(ParseSimdLevel("ref", level));
    EXPECT_EQ(level, TSimdLevel::Reference);
    EXPECT_FALSE(ParseSimdLevel("mmx", level));

    const auto levels = AvailableSimdLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), TSimdLevel::Reference);
    const TSimdLevel before = CurrentSimdLevel();
    SetSimdLevel(TSimdLevel::AVX512);
    // Asking for a level above what the machine offers yields the highest available one.
    EXPECT_EQ(CurrentSimdLevel(), levels.back());
    SetSimdLevel(TSimdLevel::AVX2);
    EXPECT_LE(CurrentSimdLevel(), TSimdLevel::AVX2);
    SetSimdLevel(TSimdLevel::Reference);
    // The reference level installs the _ref kernels in the global table.
    EXPECT_EQ(GraphicsKernels.Blend, &Blend_ref);
    SetSimdLevel(before);
}

} // namespace
} // namespace nocteva
