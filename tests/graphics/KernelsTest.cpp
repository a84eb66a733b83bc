// Every fast kernel at every level this processor offers against the
// reference, on random data of odd and even sizes (the tails that do not fill
// a vector register included).
#include "core/graphics/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace nocteva {
namespace {

class KernelsTest : public ::testing::TestWithParam<TSimdLevel> {
protected:
    const TGraphicsKernels& K() const { return KernelsForLevel(GetParam()); }

    std::vector<std::uint32_t> Pixels(std::size_t n)
    {
        std::vector<std::uint32_t> v(n);
        for (auto& p : v)
            p = static_cast<std::uint32_t>(FRandom());
        // Extremes where overflow and saturation show.
        if (n > 2) {
            v[0] = 0xFFFFFFFF;
            v[1] = 0x00000000;
        }
        return v;
    }
    std::vector<std::int16_t> Heights(std::size_t n, int range)
    {
        std::uniform_int_distribution<int> d(-range, range - 1);
        std::vector<std::int16_t> v(n);
        for (auto& h : v)
            h = static_cast<std::int16_t>(d(FRandom));
        return v;
    }
    std::mt19937 FRandom{12345};
};

const std::size_t Counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 101, 1000, 4097};

TEST_P(KernelsTest, FadeEqualsReferenceForEveryShift)
{
    for (std::size_t n : Counts)
        for (int shift = 0; shift <= 8; ++shift) {
            auto ref = Pixels(n);
            auto fast = ref;
            Fade_ref(ref.data(), n, shift);
            K().Fade(fast.data(), n, shift);
            ASSERT_EQ(fast, ref) << "n " << n << " shift " << shift;
        }
}

TEST_P(KernelsTest, BlendEqualsReferenceAlsoInPlace)
{
    for (std::size_t n : Counts) {
        const auto a = Pixels(n), b = Pixels(n);
        std::vector<std::uint8_t> w(n);
        for (std::size_t i = 0; i < n; ++i)
            w[i] = static_cast<std::uint8_t>(i < 4 ? (i & 1) * 255 : FRandom());
        std::vector<std::uint32_t> ref(n), fast(n, 0xDEADBEEF);
        Blend_ref(a.data(), b.data(), w.data(), ref.data(), n);
        K().Blend(a.data(), b.data(), w.data(), fast.data(), n);
        ASSERT_EQ(fast, ref) << "n " << n;
        auto inA = a, inB = b;
        K().Blend(inA.data(), b.data(), w.data(), inA.data(), n);
        K().Blend(a.data(), inB.data(), w.data(), inB.data(), n);
        ASSERT_EQ(inA, ref);
        ASSERT_EQ(inB, ref);
    }
}

TEST_P(KernelsTest, SmoothEqualsReference)
{
    for (std::size_t w : {2, 3, 5, 8, 17, 34, 640})
        for (std::size_t h : {3, 4, 7}) {
            const auto src = Pixels(w * h);
            std::vector<std::uint32_t> ref(w * h, 7), fast(w * h, 7);
            Smooth_ref(src.data(), ref.data(), w, w * (h - 1), w);
            K().Smooth(src.data(), fast.data(), w, w * (h - 1), w);
            ASSERT_EQ(fast, ref) << w << " x " << h;
        }
}

TEST_P(KernelsTest, SmoothFadeEqualsSmoothingThenFade)
{
    for (std::size_t w : {2, 3, 5, 8, 17, 34, 640})
        for (std::size_t h : {3, 4, 7})
            for (int shift = 0; shift <= 8; ++shift) {
                const auto src = Pixels(w * h);
                std::vector<std::uint32_t> ref(w * h, 7), fast(w * h, 7);
                Smooth_ref(src.data(), ref.data(), w, w * (h - 1), w);
                Fade_ref(ref.data() + w, w * (h - 2), shift);
                K().SmoothFade(src.data(), fast.data(), w, w * (h - 1), w, shift);
                ASSERT_EQ(fast, ref) << w << " x " << h << " shift " << shift;
            }
}

TEST_P(KernelsTest, SmoothFadeRowEqualsTheWholePictureForm)
{
    // The row form on rows lying apart (a ring), against the reference's
    // row form and that against the middle row of the whole-picture form;
    // destinations on and off a register boundary.
    for (std::size_t count : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 1598})
        for (std::size_t offset : {0, 1, 5})
            for (int shift = 0; shift <= 8; ++shift) {
                const std::size_t w = count + 2;
                const auto rows = Pixels(3 * w + 64);
                const std::uint32_t *up = rows.data() + 2 * w + 40, *mid = rows.data() + 1, *down = rows.data() + w + 20;
                std::vector<std::uint32_t> ref(count + 16, 7), fast(count + 16, 7);
                SmoothFadeRow_ref(up + 1, mid + 1, down + 1, ref.data() + offset, count, shift);
                K().SmoothFadeRow(up + 1, mid + 1, down + 1, fast.data() + offset, count, shift);
                ASSERT_EQ(fast, ref) << "count " << count << " offset " << offset << " shift " << shift;
                std::vector<std::uint32_t> picture(3 * w), whole(3 * w);
                std::copy_n(up, w, picture.begin());
                std::copy_n(mid, w, picture.begin() + static_cast<std::ptrdiff_t>(w));
                std::copy_n(down, w, picture.begin() + static_cast<std::ptrdiff_t>(2 * w));
                SmoothFade_ref(picture.data(), whole.data(), w + 1, 2 * w - 1, w, shift);
                ASSERT_TRUE(std::equal(whole.begin() + static_cast<std::ptrdiff_t>(w + 1),
                                       whole.begin() + static_cast<std::ptrdiff_t>(2 * w - 1), ref.begin() + static_cast<std::ptrdiff_t>(offset)))
                    << "count " << count << " shift " << shift;
            }
}

TEST_P(KernelsTest, TranslateEqualsReferenceWithAndWithoutPlan)
{
    // Random maps leave no step to the plan; maps of runs that move by a few
    // displacements in turn give steps of one to four groups (four is one
    // too many); a byte offset that is not a whole pixel leaves its step to
    // the map.
    for (std::size_t n : Counts)
        for (int runs : {0, 5, 7}) {
            const auto src = Pixels(n + 40);
            std::vector<std::int32_t> map(n);
            std::uniform_int_distribution<std::int32_t> d(0, static_cast<std::int32_t>(n));
            const std::int32_t shifts[] = {0, 3, 17, 40};
            for (std::size_t i = 0; i < n; ++i)
                map[i] = runs == 0 ? d(FRandom) * 4 : static_cast<std::int32_t>(i + shifts[i / runs % 4]) * 4;
            if (runs == 7 && n > 20)
                map[20] += 1;
            std::vector<TTranslationStep> plan(n / 16);
            const std::size_t steps = PlanTranslation(map.data(), n, plan.data());
            if (K().PlanTranslate) {
                std::vector<TTranslationStep> own(n / 16);
                ASSERT_EQ(K().PlanTranslate(map.data(), n, own.data()), steps);
                for (std::size_t k = 0; k < own.size(); ++k)
                    for (int g = 0; g < 3; ++g) {
                        ASSERT_EQ(own[k].Lanes[g], plan[k].Lanes[g]) << "step " << k;
                        if (plan[k].Lanes[g]) {
                            ASSERT_EQ(own[k].Shift[g], plan[k].Shift[g]) << "step " << k;
                        }
                    }
            }
            std::vector<std::uint32_t> ref(n), fast(n, 1), planned(n, 1);
            Translate_ref(src.data(), map.data(), nullptr, ref.data(), n);
            K().Translate(src.data(), map.data(), nullptr, fast.data(), n);
            K().Translate(src.data(), map.data(), plan.data(), planned.data(), n);
            ASSERT_EQ(fast, ref) << "n " << n << " runs " << runs;
            ASSERT_EQ(planned, ref) << "n " << n << " runs " << runs;
        }
}

TEST_P(KernelsTest, TranslateShiftedEqualsTheMapItWasBuiltFrom)
{
    // Row shifts of every slope (one to eight rows a register, and more),
    // column shifts that leave the picture on both sides (mirrored entries,
    // taken from the map), widths with and without a tail beyond the last
    // 16 columns, and a source on a cache line or one pixel past it; a wide
    // picture whose row shifts are flat but for one steep column (the few
    // deep registers among many shallow ones); a picture several strips of
    // registers wide and no whole number of bands of rows high.
    const auto shifted = K().TranslateShifted;
    if (!shifted)
        GTEST_SKIP() << "this level takes the map throughout";
    auto reflect = [](std::int64_t v, std::int64_t n) {
        while (v < 0 || v >= n)
            v = v < 0 ? -v : 2 * (n - 1) - v;
        return v;
    };
    struct Case {
        std::size_t w, h;
        double rowAmplitude, rowSlope;
        int columnAmplitude;
        bool spike = false;
    };
    const Case cases[] = {{64, 40, 5, 0.2, 3},  {64, 40, 12, 0.9, 20}, {50, 30, 3, 0.1, 30},
                          {160, 24, 9, 0.05, 9}, {32, 12, 0, 0, 0},     {96, 20, 30, 2.5, 100},
                          {1600, 24, 0, 0, 9, true}, {720, 45, 7, 0.05, 12}};
    for (const Case& c : cases)
        for (std::size_t misalign : {0, 1}) {
            std::vector<std::int32_t> rowShift(c.w), columnShift(c.h);
            for (std::size_t x = 0; x < c.w; ++x)
                rowShift[x] = c.spike ? (x == 37 ? 6 : 0)
                                      : static_cast<std::int32_t>(std::lround(c.rowAmplitude * std::sin(c.rowSlope * double(x))));
            std::uniform_int_distribution<int> d(-c.columnAmplitude, c.columnAmplitude);
            for (auto& s : columnShift)
                s = d(FRandom);
            const std::size_t n = c.w * c.h;
            std::vector<std::int32_t> map(n);
            for (std::size_t y = 0; y < c.h; ++y)
                for (std::size_t x = 0; x < c.w; ++x)
                    map[y * c.w + x] = static_cast<std::int32_t>(
                        (reflect(std::int64_t(y) + rowShift[x], c.h) * c.w + reflect(std::int64_t(x) + columnShift[y], c.w)) * 4);
            const std::int32_t least = std::min(0, *std::min_element(columnShift.begin(), columnShift.end()));
            const std::int32_t most = std::max(0, *std::max_element(columnShift.begin(), columnShift.end()));
            const std::size_t groups = c.w / 16, shifts = static_cast<std::size_t>(most - least + 1);
            std::vector<TShiftGroup> table(shifts * groups);
            for (std::size_t k = 0; k < shifts; ++k)
                ShiftGroups(rowShift.data(), c.w, least + static_cast<std::int32_t>(k), table.data() + k * groups);
            std::int32_t mostRows = 1, deepest = 0;
            for (const TShiftGroup& g : table) {
                mostRows = std::max(mostRows, g.Rows);
                if (g.Rows)
                    deepest = std::max(deepest, g.Low + g.Rows - 1);
            }
            const TShiftedMap m{c.w, c.h, columnShift.data(), least, shifts, table.data(), deepest};
            // The source on a cache line, or one pixel past it.
            std::vector<std::uint32_t> storage = Pixels(n + 32);
            const std::uint32_t* src = storage.data() + (16 - reinterpret_cast<std::uintptr_t>(storage.data()) / 4 % 16) % 16 + misalign;
            std::vector<std::uint32_t> ref(n), fast(n, 1);
            Translate_ref(src, map.data(), nullptr, ref.data(), n);
            shifted(src, map.data(), m, fast.data());
            ASSERT_EQ(fast, ref) << c.w << " x " << c.h << " most rows " << mostRows << " misaligned " << misalign;
            // The ring form: rows 0, 1, ... in turn, each complete in its slot
            // when announced, in a ring of three and of five rows.
            for (std::size_t ringRows : {3, 5}) {
                std::vector<std::uint32_t> ring(ringRows * c.w, 1);
                struct TCheck {
                    const std::uint32_t* Ring;
                    const std::uint32_t* Ref;
                    std::size_t Width, Rows, Next = 0;
                    bool Same = true;
                } check{ring.data(), ref.data(), c.w, ringRows};
                const TRowDone done = [](void* context, std::size_t y) {
                    auto& k = *static_cast<TCheck*>(context);
                    k.Same = k.Same && y == k.Next++ &&
                             std::equal(k.Ring + (y % k.Rows) * k.Width, k.Ring + (y % k.Rows + 1) * k.Width, k.Ref + y * k.Width);
                };
                K().TranslateShiftedRing(src, map.data(), m, ring.data(), ringRows, done, &check);
                EXPECT_TRUE(check.Same && check.Next == c.h) << c.w << " x " << c.h << " ring of " << ringRows;
            }
        }
}

TEST_P(KernelsTest, TranslateSeparableEqualsItsMap)
{
    // Source columns of zooms whose factor runs from one value to another
    // across the width: in (registers within a window of the row), out to
    // the edges and back (mirrored), out by about two (registers spanning
    // just under, at and just beyond the windows of 8 and 16 lanes), and at
    // random (gathered); widths below, at and beyond the windows.
    struct TZoom {
        double From, To; // 0: random columns
    };
    for (const TZoom zoom : {TZoom{0.45, 0.95}, TZoom{2.5, 2.5}, TZoom{1.9, 2.35}, TZoom{0, 0}})
        for (std::size_t w : {1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 48, 100, 333})
            for (std::size_t h : {1, 3}) {
                std::vector<std::int32_t> columns(w), rows(h), map(w * h);
                const auto n = static_cast<std::int64_t>(w);
                for (std::size_t x = 0; x < w; ++x) {
                    const double centre = double(w) / 3, t = zoom.From + (zoom.To - zoom.From) * double(x) / double(w);
                    std::int64_t v = std::abs(std::llround(centre + (double(x) - centre) * t)) % (2 * n);
                    v = v < n ? v : 2 * n - 1 - v; // mirrored into the row
                    columns[x] = static_cast<std::int32_t>(zoom.From == 0 ? FRandom() % w : static_cast<std::size_t>(v));
                }
                for (auto& r : rows)
                    r = static_cast<std::int32_t>(FRandom() % h);
                for (std::size_t y = 0; y < h; ++y)
                    for (std::size_t x = 0; x < w; ++x)
                        map[y * w + x] = static_cast<std::int32_t>((rows[y] * w + columns[x]) * 4);
                const auto src = Pixels(w * h);
                std::vector<std::uint32_t> ref(w * h), fast(w * h, 1);
                Translate_ref(src.data(), map.data(), nullptr, ref.data(), w * h);
                K().TranslateSeparable(src.data(), TSeparableMap{w, h, columns.data(), rows.data()}, fast.data());
                ASSERT_EQ(fast, ref) << "zoom " << zoom.From << " to " << zoom.To << ", " << w << " x " << h;
            }
}

TEST_P(KernelsTest, TranslateWindowsEqualsItsMap)
{
    // Maps whose sources move smoothly by up to a few rows and columns (the
    // steps fit windows), with some steps spread over more than four rows,
    // wider than 32 columns, at byte offsets that are not whole pixels, or
    // at the picture's first and last rows and columns; widths below the
    // window, with and without a tail beyond the last 16 entries.
    const auto windows = K().TranslateWindows;
    if (!windows)
        GTEST_SKIP() << "this level takes the map or its plan";
    for (std::size_t w : {16, 31, 32, 33, 40, 64, 100, 250})
        for (std::size_t h : {5, 9}) {
            const std::size_t n = w * h;
            std::vector<std::int32_t> map(n);
            for (std::size_t y = 0; y < h; ++y)
                for (std::size_t x = 0; x < w; ++x) {
                    const double dx = 6 * std::sin(0.3 * double(y) + 0.05 * double(x));
                    const double dy = 1.6 * std::sin(0.2 * double(x)) - 0.8;
                    const auto sx = std::clamp<std::int64_t>(std::llround(double(x) + dx), 0, std::int64_t(w) - 1);
                    const auto sy = std::clamp<std::int64_t>(std::llround(double(y) + dy), 0, std::int64_t(h) - 1);
                    map[y * w + x] = static_cast<std::int32_t>((sy * std::int64_t(w) + sx) * 4);
                }
            // Spoilers, one step in eight at most.
            for (std::size_t i = 16 * 3 + 5; i < n; i += 16 * 8) {
                const int kind = static_cast<int>(i / 16 % 3);
                map[i] = kind == 0 ? static_cast<std::int32_t>(((n - 1) - FRandom() % w) * 4) // rows away
                         : kind == 1 ? map[i] + 2                                              // half a pixel
                                     : static_cast<std::int32_t>((i / w * w + (i % w + 40) % w) * 4);  // columns away
            }
            std::vector<TWindowStep> steps(n / 16), reference(n / 16);
            const std::size_t planned = K().PlanWindows(map.data(), w, n, steps.data());
            ASSERT_EQ(planned, PlanWindows(map.data(), w, n, reference.data()));
            for (std::size_t k = 0; k < steps.size(); ++k)
                ASSERT_EQ(std::memcmp(&steps[k], &reference[k], sizeof(TWindowStep)), 0) << "step " << k;
            if (w >= 32)
                EXPECT_GE(planned, steps.size() / 2) << w << " x " << h;
            else
                EXPECT_EQ(planned, 0u);
            const auto src = Pixels(n);
            std::vector<std::uint32_t> ref(n), fast(n, 1);
            Translate_ref(src.data(), map.data(), nullptr, ref.data(), n);
            windows(src.data(), map.data(), steps.data(), w, fast.data(), n);
            ASSERT_EQ(fast, ref) << w << " x " << h;
        }
}

TEST_P(KernelsTest, RefractEqualsReference)
{
    // Wide tables send most sources far away; narrow ones (offsets 0..2, as a
    // real refraction index gives for small slopes) keep them beside the
    // pixel, in its row or the rows above and below; calm ones also displace
    // nothing for differences below 8, as the real index does; even ones are
    // wide but displace nothing for a difference of 0. Height ranges
    // of 4 and 20 give differences inside and across -32..31; 32768 gives
    // differences beyond 16 bits.
    // Stripes: heights that change along rows only, so nothing moves up or down.
    struct TField {
        int Range;
        bool Stripes;
    };
    const TField Fields[] = {{4, false}, {4, true}, {20, false}, {20, true}, {300, false}, {32768, false}, {32768, true}};
    std::vector<std::int32_t> table(4096), columns(4096), rows(4096);
    for (const char* kind : {"wide", "narrow", "calm", "even"})
        for (std::size_t w : {2, 4, 6, 18, 64, 100})
            for (std::size_t h : {2, 3, 8})
                for (const TField field : Fields) {
                    const int range = field.Range;
                    const bool stripes = field.Stripes;
                    auto entry = [&](int d) -> std::uint32_t {
                        switch (kind[0]) {
                        case 'w': return FRandom() % 256;
                        case 'e': return d == 0 ? 0 : FRandom() % 256;
                        case 'c': return std::abs(d) < 8 ? 0 : FRandom() % 3;
                        default: return FRandom() % 3;
                        }
                    };
                    for (int d = -2048; d < 2048; ++d)
                        table[static_cast<std::size_t>(d + 2048)] = static_cast<std::int32_t>(entry(d));
                    const std::size_t total = w * h;
                    for (int d = -2048; d < 2048; ++d) {
                        const std::int32_t o = table[static_cast<std::size_t>(d + 2048)];
                        columns[static_cast<std::size_t>(d + 2048)] = d < 0 ? -o : o;
                        rows[static_cast<std::size_t>(d + 2048)] = (d < 0 ? -o : o) * static_cast<std::int32_t>(w);
                    }
                    const TRefractionTables tables{table.data() + 2048, columns.data() + 2048, rows.data() + 2048};
                    const auto src = Pixels(total);
                    auto heights = Heights(total, range);
                    for (std::size_t i = w; stripes && i < total; ++i)
                        heights[i] = heights[i % w];
                    std::vector<std::uint32_t> ref(total, 9), fast(total, 9);
                    const std::size_t count = total - w - 1;
                    Refract_ref(src.data(), ref.data(), heights.data(), tables, 0, count, w, total);
                    K().Refract(src.data(), fast.data(), heights.data(), tables, 0, count, w, total);
                    ASSERT_EQ(fast, ref) << w << " x " << h << " range " << range << (stripes ? " stripes, " : ", ") << kind << " table";
                    // In two parts split at an odd place, as a band of rows at a time does.
                    std::vector<std::uint32_t> parts(total, 9), scalar(total, 9);
                    K().Refract(src.data(), parts.data(), heights.data(), tables, 0, count / 3 | 1, w, total);
                    K().Refract(src.data(), parts.data(), heights.data(), tables, count / 3 | 1, count, w, total);
                    ASSERT_EQ(parts, ref);
                    Refract_scalar(src.data(), scalar.data(), heights.data(), tables, 0, count, w, total);
                    ASSERT_EQ(scalar, ref);
                }
}

TEST_P(KernelsTest, WaterStepEqualsReference)
{
    for (std::size_t w : {2, 3, 6, 17, 40, 100})
        for (std::size_t h : {3, 5})
            for (int range : {16, 32768, 0}) {
                // Range 0: the extremes of the 16-bit calm range and, now and
                // then, the values just beyond it.
                auto field = [&] {
                    if (range != 0)
                        return Heights(w * h, range);
                    const std::int16_t values[] = {-8192, 8191, 0, -8193, 8192};
                    std::vector<std::int16_t> v(w * h);
                    for (auto& x : v)
                        x = values[FRandom() % 40 == 0 ? 3 + FRandom() % 2 : FRandom() % 3];
                    return v;
                };
                const auto current = field();
                auto ref = field();
                auto fast = ref;
                WaterStep_ref(current.data(), ref.data(), w, w * (h - 1), w);
                K().WaterStep(current.data(), fast.data(), w, w * (h - 1), w);
                ASSERT_EQ(fast, ref) << w << " x " << h << " range " << range;
            }
}

std::string LevelName(const ::testing::TestParamInfo<TSimdLevel>& info) { return SimdLevelName(info.param); }

INSTANTIATE_TEST_SUITE_P(EveryLevel, KernelsTest, ::testing::ValuesIn(AvailableSimdLevels()), LevelName);

} // namespace
} // namespace nocteva
