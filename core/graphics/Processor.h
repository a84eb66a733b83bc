#pragma once
// Processor probe, the recorded floating-point control word, and the numeric
// helpers every graphics and particle routine rounds with.
//
// The editor and the player compute "toward zero": Round truncates. That is a
// helper here, never a process-wide rounding mode, which would also reach the
// toolkit's own code. TFloatingPointUnit keeps the control-word arithmetic of
// the design (so callers and tests can see the word each step produces) but
// does not load it into the processor.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace nocteva {

// ---- processor probe (runs once at start-up; flags are false before and on
// processors that are not x86-64)
void ProbeProcessor();
bool HasMMX();
bool HasSSE();
bool Has3DNow();
bool HasSSE2();
bool HasAVX2();
// AVX-512 with byte and word instructions, 128/256-bit forms and byte
// permutes (F, BW, VL, VBMI), with the operating system saving the state.
bool HasAVX512();

// ---- instruction-set levels of the pixel kernels
enum class TSimdLevel { Reference = 0, SSE2 = 1, AVX2 = 2, AVX512 = 3 };

// Levels this processor can run, lowest first (Reference always).
std::vector<TSimdLevel> AvailableSimdLevels();
// The best level the processor offers, lowered by the environment variable
// NOCTEVA_SIMD=ref|sse2|avx2|avx512 when it is set.
TSimdLevel DefaultSimdLevel();
const char* SimdLevelName(TSimdLevel level);
// Parses "ref", "sse2", "avx2", "avx512" (case ignored); false for anything else.
bool ParseSimdLevel(const std::string& text, TSimdLevel& level);

// ---- numbers
// Round in the graphics and particle code converts toward zero
// (Round(2.7) = 2, Round(-2.7) = -2). Values outside the 32-bit range and NaN
// give the integer-indefinite value -2^31, as the processor's conversion does.
template <class F>
constexpr std::int32_t Trunc(F v)
{
    if (!(v > F(-2147483649.0) && v < F(2147483648.0)))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
template <class F>
constexpr std::int32_t Round(F v)
{
    return Trunc(v);
}

// Control word bits: 0-5 exception masks, 8-9 precision (00 single, 10 double,
// 11 extended), 10-11 rounding (00 nearest, 01 down, 10 up, 11 toward zero).
class TFloatingPointUnit {
public:
    // Remembers the current default word; destruction puts it back.
    TFloatingPointUnit();
    ~TFloatingPointUnit();
    TFloatingPointUnit(const TFloatingPointUnit&) = delete;
    TFloatingPointUnit& operator=(const TFloatingPointUnit&) = delete;

    // The word after reinitialising: all exceptions masked, extended
    // precision, round to nearest (0x037F).
    static constexpr std::uint16_t InitialControlWord = 0x037F;

    static void ResetFPU();
    // Mode 0 single, 1 double, 2 extended; other modes are ignored.
    static void SetPrecision(int mode);
    // Mode 0 nearest, 1 down, 2 up, 3 toward zero; other modes are ignored.
    static void SetRounding(int mode);
    // The program's default word (every setting updates it).
    static std::uint16_t ControlWord();

    std::uint16_t SavedControlWord() const { return FSavedControlWord; }

private:
    std::uint16_t FSavedControlWord;
};

} // namespace nocteva
