/*
 * Probes the processor's instruction-set features once and answers feature and SIMD-level queries
 * from the stored result. The first Flags() call runs ProbeProcessor, and the acquire load of
 * GProbed lets later calls skip it. AvailableSimdLevels builds an ascending list from the Has*
 * queries, and DefaultSimdLevel takes its last entry, lowered by NOCTEVA_SIMD.
 * TFloatingPointUnit's methods only edit the shared GDefaultWord: each instance saves the word
 * when built and restores it when destroyed.
 */
#include "core/graphics/Processor.h"

#include <atomic>
#include <cstdlib>
#include <strings.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define NOCTEVA_X86 1
#endif

namespace nocteva {

namespace {

struct TProcessorFlags {
    bool MMX = false;
    bool SSE = false;
    bool ThreeDNow = false;
    bool SSE2 = false;
    bool AVX2 = false;
    bool AVX512 = false;
};

TProcessorFlags GFlags;
std::atomic<bool> GProbed{false};

void DoProbe()
{
#ifdef NOCTEVA_X86
    // Every x86-64 processor has the identification instruction, so the old
    // test of the flags register's bit 21 has nothing left to decide.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 EDX bits 23, 25 and 26 are MMX, SSE and SSE2; if the call fails, all three stay
    // false.
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        GFlags.MMX = (d >> 23) & 1;
        GFlags.SSE = (d >> 25) & 1;
        GFlags.SSE2 = (d >> 26) & 1;
    }
    // Leaf 0x80000001 is read only when the highest extended leaf reaches it; EDX bit 31 there is
    // 3DNow!.
    unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest != 0 && highest >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
        GFlags.ThreeDNow = (d >> 31) & 1;
    // AVX2 needs the operating system to save the wide registers as well;
    // the compiler's check covers both.
    __builtin_cpu_init();
    GFlags.AVX2 = __builtin_cpu_supports("avx2");
    // All four AVX-512 subsets must be present, so a processor with only AVX-512F reports false.
    GFlags.AVX512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#endif
}

const TProcessorFlags& Flags()
{
    // The acquire load pairs with the release store in ProbeProcessor, so seeing true also means
    // the GFlags writes are visible.
    if (!GProbed.load(std::memory_order_acquire))
        ProbeProcessor();
    return GFlags;
}

// The control word shared by every TFloatingPointUnit method, starting at the reinitialised value.
std::uint16_t GDefaultWord = TFloatingPointUnit::InitialControlWord;

} // namespace

void ProbeProcessor()
{
    // A static local is initialised once even under concurrent calls, so DoProbe runs a single
    // time and other callers wait for it.
    static const bool once = (DoProbe(), true);
    (void)once;
    GProbed.store(true, std::memory_order_release);
}

bool HasMMX() { return Flags().MMX; }
bool HasSSE() { return Flags().SSE; }
bool Has3DNow() { return Flags().ThreeDNow; }
bool HasSSE2() { return Flags().SSE2; }
bool HasAVX2() { return Flags().AVX2; }
bool HasAVX512() { return Flags().AVX512; }

std::vector<TSimdLevel> AvailableSimdLevels()
{
    std::vector<TSimdLevel> levels{TSimdLevel::Reference};
#ifdef NOCTEVA_HAVE_X86_KERNELS
    // Each level also requires the ones below it, so the list stays ascending and back() is the
    // highest level.
    if (HasSSE2())
        levels.push_back(TSimdLevel::SSE2);
    if (HasSSE2() && HasAVX2())
        levels.push_back(TSimdLevel::AVX2);
    if (HasSSE2() && HasAVX2() && HasAVX512())
        levels.push_back(TSimdLevel::AVX512);
#endif
    return levels;
}

const char* SimdLevelName(TSimdLevel level)
{
    switch (level) {
    case TSimdLevel::Reference: return "ref";
    case TSimdLevel::SSE2: return "sse2";
    case TSimdLevel::AVX2: return "avx2";
    case TSimdLevel::AVX512: return "avx512";
    }
    // Reached only for a value outside the enumerators.
    return "ref";
}

bool ParseSimdLevel(const std::string& text, TSimdLevel& level)
{
    // Matching ignores case, so "AVX2" selects TSimdLevel::AVX2.
    for (TSimdLevel l : {TSimdLevel::Reference, TSimdLevel::SSE2, TSimdLevel::AVX2, TSimdLevel::AVX512}) {
        if (strcasecmp(text.c_str(), SimdLevelName(l)) == 0) {
            level = l;
            return true;
        }
    }
    return false;
}

TSimdLevel DefaultSimdLevel()
{
    TSimdLevel best = AvailableSimdLevels().back();
    const char* env = std::getenv("NOCTEVA_SIMD");
    TSimdLevel wanted;
    // The variable can only lower the level: with best AVX2, "sse2" gives SSE2, while "avx512" or
    // an unparsable value gives AVX2.
    if (env && ParseSimdLevel(env, wanted) && wanted < best)
        return wanted;
    return best;
}

// ---- control word

TFloatingPointUnit::TFloatingPointUnit() : FSavedControlWord(GDefaultWord) {}

// Objects destroyed in reverse order restore each earlier word in turn.
TFloatingPointUnit::~TFloatingPointUnit() { GDefaultWord = FSavedControlWord; }

void TFloatingPointUnit::ResetFPU() { GDefaultWord = InitialControlWord; }

void TFloatingPointUnit::SetPrecision(int mode)
{
    static constexpr std::uint16_t bits[] = {0x0000, 0x0200, 0x0300};
    if (mode < 0 || mode > 2)
        return;
    // Clears bits 8-9 and sets the mode's bits: 0x037F with mode 1 becomes 0x027F.
    GDefaultWord = static_cast<std::uint16_t>((GDefaultWord & ~0x0300) | bits[mode]);
}

void TFloatingPointUnit::SetRounding(int mode)
{
    if (mode < 0 || mode > 3)
        return;
    // Bits 10-11 hold the mode: 0x037F with mode 3 becomes 0x0F7F.
    GDefaultWord = static_cast<std::uint16_t>((GDefaultWord & ~0x0C00) | (mode << 10));
}

std::uint16_t TFloatingPointUnit::ControlWord() { return GDefaultWord; }

} // namespace nocteva
