#include "core/graphics/Filters.h"
#include "core/graphics/Kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace nocteva {
namespace {

void FillIndexed(TDIBRaster& r)
{
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        r.Bits()[i] = static_cast<std::uint32_t>(i * 0x010203u) & 0x00FFFFFF;
}

bool SamePixels(const TDIBRaster& a, const TDIBRaster& b, std::size_t count)
{
    return std::equal(a.Bits(), a.Bits() + count, b.Bits());
}

// The source pixel (x, y) a translation map lets destination (dx, dy) copy.
TPoint SourceOf(const TTranslationMap& map, int dx, int dy)
{
    const int offset = map.Map()[static_cast<std::size_t>(dy * map.MapWidth() + dx)] / 4;
    return TPoint{offset % map.MapWidth(), offset / map.MapWidth()};
}

TEST(TranslationMapTest, IdentityAndZeroAmplitudesCopyTheSource)
{
    TDIBRaster source(10, 6), dest(10, 6);
    FillIndexed(source);
    TTranslationMap map(9, 5); // rounded up to the raster's size
    map.Execute(source, dest);
    EXPECT_TRUE(SamePixels(source, dest, 60));

    const TFilterParams zero{};
    for (int style = 0; style < 4; ++style) {
        dest.Clear(0);
        switch (style) {
        case 0: map.BuildWaved(zero); break;
        case 1: map.BuildZoom(zero, 3, 2, false); break;
        case 2: map.BuildZoom(zero, 3, 2, true); break;
        case 3: map.BuildCombined(zero, zero, 3, 2); break;
        }
        map.Execute(source, dest);
        EXPECT_TRUE(SamePixels(source, dest, 60)) << "style " << style;
    }
}

TEST(TranslationMapTest, SetEntryMirrorsAtTheEdges)
{
    EXPECT_EQ(TTranslationMap::Reflect(-3, 0, 9), 3);
    EXPECT_EQ(TTranslationMap::Reflect(12, 0, 9), 6);
    EXPECT_EQ(TTranslationMap::Reflect(-12, 0, 9), 3); // 12 mod 9
    EXPECT_EQ(TTranslationMap::Reflect(5, 0, 9), 5);
    EXPECT_EQ(TTranslationMap::Reflect(4, 0, 0), 0);

    TTranslationMap map(10, 10);
    map.SetEntry(0, 0, -3, 0);
    EXPECT_EQ(SourceOf(map, 0, 0), (TPoint{3, 0}));
    map.SetEntry(9, 9, 11, -1);
    EXPECT_EQ(SourceOf(map, 9, 9), (TPoint{7, 1}));
    map.SetEntry(10, 0, 1, 1); // outside the map: ignored
    map.SetEntry(-1, 3, 1, 1);
    EXPECT_EQ(SourceOf(map, 0, 1), (TPoint{0, 1}));
}

TEST(TranslationMapTest, AChangedMapIsFollowedAfterRepeatedUse)
{
    // Repeated use of one map lets the fast paths prepare it; a change must
    // reach the next frame all the same.
    TDIBRaster source(32, 4), dest(32, 4);
    FillIndexed(source);
    TTranslationMap map(32, 4);
    for (int use = 0; use < 3; ++use)
        map.Execute(source, dest);
    EXPECT_TRUE(SamePixels(source, dest, 128));
    map.SetEntry(5, 1, 6, 2);
    map.Execute(source, dest);
    EXPECT_EQ(dest.Bits()[32 + 5], source.Bits()[64 + 6]);
    map.Reset();
    map.Execute(source, dest);
    map.Execute(source, dest);
    EXPECT_TRUE(SamePixels(source, dest, 128));
}

TEST(TranslationMapTest, BuildersSetTheEntriesTheirFormulasGive)
{
    // Each builder against SetEntry of its formula, entry by entry, on a
    // picture whose sources leave it on every side (mirrored back).
    const int w = 38, h = 26, cx = 11, cy = 17;
    TFilterParams waves{}, zoom{};
    waves[0] = 7; waves[4] = 2; waves[1] = 3; waves[5] = 5; waves[8] = 9; waves[12] = 1;
    zoom[0] = -0.6f; zoom[4] = 1; zoom[1] = 0.3f; zoom[5] = 3; zoom[8] = 0.45f; zoom[12] = 2;
    const auto cw = TTranslationMap::WavedTable(&waves[0], &waves[4], w);
    const auto rw = TTranslationMap::WavedTable(&waves[8], &waves[12], h);
    const auto cz = TTranslationMap::ZoomTable(&zoom[0], &zoom[4], w);
    const auto rz = TTranslationMap::ZoomTable(&zoom[8], &zoom[12], h);
    for (int style = 0; style < 4; ++style) {
        TTranslationMap built(w, h), expected(w, h);
        switch (style) {
        case 0: built.BuildWaved(waves); break;
        case 1: built.BuildZoom(zoom, cx, cy, false); break;
        case 2: built.BuildZoom(zoom, cx, cy, true); break;
        case 3: built.BuildCombined(waves, zoom, cx, cy); break;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float t = 1.0f - (cz[x] + rz[y]) / 2.0f;
                switch (style) {
                case 0: expected.SetEntry(x, y, x + rw[y], y + cw[x]); break;
                case 1: expected.SetEntry(x, y, LerpRound(cx, x, 1.0f - cz[x]), LerpRound(cy, y, 1.0f - rz[y])); break;
                case 2: expected.SetEntry(x, y, LerpRound(cx, x, t), LerpRound(cy, y, t)); break;
                case 3: expected.SetEntry(x, y, LerpRound(cx, x + rw[y], t), LerpRound(cy, y + cw[x], t)); break;
                }
            }
        EXPECT_EQ(built.Map(), expected.Map()) << "style " << style;
    }
}

TEST(TranslationMapTest, WavedMapShiftsRowsByTheRowTable)
{
    TFilterParams p{};
    p[8] = 2.0f; // row amplitude
    p[12] = 1.0f; // one period over the height
    const auto rows = TTranslationMap::WavedTable(&p[8], &p[12], 8);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 1, 2, 1, 0, -1, -2, -1}));

    TTranslationMap map(8, 8);
    map.BuildWaved(p);
    EXPECT_EQ(SourceOf(map, 3, 2), (TPoint{5, 2}));
    EXPECT_EQ(SourceOf(map, 7, 2), (TPoint{5, 2})); // 9 mirrored at 7
    EXPECT_EQ(SourceOf(map, 0, 6), (TPoint{2, 6})); // -2 mirrored at 0
    EXPECT_EQ(SourceOf(map, 4, 4), (TPoint{4, 4}));
}

// Two uses of the map give exactly the words its entries name.
void ExpectTheWordsOfTheEntries(TTranslationMap& map, TDIBRaster& source, TDIBRaster& dest, const std::string& when)
{
    std::vector<std::uint32_t> expected(source.PixelCount());
    Translate_ref(source.Bits(), map.Map().data(), nullptr, expected.data(), expected.size());
    // The first use follows the map, the second chooses the map's fast path,
    // the third follows what was chosen.
    for (int use = 0; use < 3; ++use) {
        dest.Clear(0);
        map.Execute(source, dest);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), dest.Bits())) << when << " use " << use;
    }
}

TEST(TranslationMapTest, WavedMapsGiveTheWordsOfTheirEntriesAlsoAfterAChange)
{
    // Waved maps are applied from the shifts they were built from: shifts
    // that leave the picture (mirrored), widths with columns beyond the last
    // 16, and an entry changed after building, which the next frame follows.
    struct Case {
        int w, h;
        float columnAmplitude, rowAmplitude;
    };
    for (const Case c : {Case{64, 48, 6, 5}, Case{50, 30, 20, 40}, Case{160, 40, 3, 70}}) {
        TDIBRaster source(c.w, c.h), dest(c.w, c.h);
        FillIndexed(source);
        TFilterParams p{};
        p[0] = c.columnAmplitude; p[4] = 3; p[1] = 2; p[5] = 7;
        p[8] = c.rowAmplitude; p[12] = 2;
        TTranslationMap map(c.w, c.h);
        map.BuildWaved(p);
        const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
        ExpectTheWordsOfTheEntries(map, source, dest, size + " as built");
        map.SetEntry(c.w / 2, c.h / 2, 0, 0);
        ExpectTheWordsOfTheEntries(map, source, dest, size + " after SetEntry");
        map.BuildWaved(p);
        map.Reset();
        ExpectTheWordsOfTheEntries(map, source, dest, size + " after Reset");
    }
}

TEST(TranslationMapTest, ZoomedAndCombinedMapsGiveTheWordsOfTheirEntriesAlsoAfterAChange)
{
    // A zoom without overlay is applied from its source columns and rows,
    // zooms with overlay and combined maps from windows of a few source rows
    // where the fast paths have them: zooms in (sources gathered toward the
    // centre, repeated), out (beyond the edges, mirrored) and far out
    // (sources spread wider than any window), widths with and without
    // columns beyond the last register, and a change after building.
    struct Case {
        int w, h;
        float amplitude;
    };
    for (const char* style : {"zoom", "zoom with overlay", "combined"})
        for (const Case c : {Case{64, 48, 0.2f}, Case{50, 30, -0.4f}, Case{200, 40, 0.45f}, Case{16, 8, 0.1f},
                             Case{96, 20, -2.0f}}) {
            TDIBRaster source(c.w, c.h), dest(c.w, c.h);
            FillIndexed(source);
            TFilterParams p{};
            p[0] = c.amplitude; p[4] = 1; p[1] = c.amplitude / 4; p[5] = 5;
            p[8] = c.amplitude; p[12] = 2;
            TFilterParams waves{};
            waves[0] = 3; waves[4] = 2; waves[8] = 2; waves[12] = 1;
            TTranslationMap map(c.w, c.h);
            auto build = [&] {
                if (style[0] == 'c')
                    map.BuildCombined(waves, p, c.w / 3, c.h / 2);
                else
                    map.BuildZoom(p, c.w / 3, c.h / 2, std::string(style) != "zoom");
            };
            build();
            const std::string name = std::string(style) + " " + std::to_string(c.w) + " x " + std::to_string(c.h);
            ExpectTheWordsOfTheEntries(map, source, dest, name + " as built");
            map.SetEntry(c.w / 2, c.h / 2, 0, 0);
            ExpectTheWordsOfTheEntries(map, source, dest, name + " after SetEntry");
            build();
            map.Reset();
            ExpectTheWordsOfTheEntries(map, source, dest, name + " after Reset");
        }
}

TEST(TranslationMapTest, MapSmoothedAndFadedInPlaceGivesTheWordsOfTheThreeSteps)
{
    // ExecuteSmoothFaded against the map into a second raster, the
    // smoothing back and the fade, at every level: waved maps whose rows
    // read a few rows above them (the ring) and far above (through the
    // scratch raster), widths with columns beyond the last register and
    // narrow pictures, a picture several strips wide whose height is no
    // whole number of bands (rows made ahead of the finished ones), a zoom,
    // the identity and every fade.
    const TSimdLevel before = CurrentSimdLevel();
    struct Case {
        int w, h;
        float rowAmplitude, columnAmplitude;
        const char* style;
    };
    for (const Case c : {Case{64, 48, 5, 6, "waved"}, Case{50, 30, 2, 20, "waved"}, Case{160, 40, 30, 3, "waved"},
                         Case{322, 24, 4, 9, "waved"}, Case{400, 45, 3, 8, "waved"}, Case{2, 6, 1, 1, "waved"},
                         Case{6, 4, 1, 1, "waved"},
                         Case{96, 32, 0.2f, 0, "zoom"}, Case{70, 20, 0, 0, "identity"}})
        for (TSimdLevel level : AvailableSimdLevels())
            for (int shift : {0, 1, 3, 8}) {
                SetSimdLevel(level);
                TTranslationMap map(c.w, c.h);
                TFilterParams p{};
                p[0] = c.rowAmplitude; p[4] = 3; p[1] = c.rowAmplitude / 2; p[5] = 5;
                p[8] = c.columnAmplitude; p[12] = 2;
                if (std::string(c.style) == "waved")
                    map.BuildWaved(p);
                else if (std::string(c.style) == "zoom")
                    map.BuildZoom(p, c.w / 3, c.h / 2, false);
                TDIBRaster picture(c.w, c.h), scratch(c.w, c.h), expected(c.w, c.h), back(c.w, c.h);
                std::mt19937 random(7);
                for (std::size_t i = 0; i < picture.PixelCount(); ++i)
                    picture.Bits()[i] = static_cast<std::uint32_t>(random());
                std::copy_n(picture.Bits(), picture.PixelCount(), expected.Bits());
                TFastSmooth smooth;
                // Three frames: the map's path may change on its second use.
                for (int frame = 0; frame < 3; ++frame) {
                    map.Execute(expected, back);
                    smooth.Execute(back, expected);
                    expected.Fade(shift);
                    map.ExecuteSmoothFaded(picture, scratch, shift);
                    ASSERT_TRUE(SamePixels(picture, expected, picture.PixelCount()))
                        << c.style << " " << c.w << " x " << c.h << " level " << SimdLevelName(level) << " shift " << shift
                        << " frame " << frame;
                }
            }
    SetSimdLevel(before);
}

TEST(TranslationMapTest, AMapChoosesItsPathAgainForAnotherKernelTable)
{
    // A path chosen at one level may not exist at the next (the reference
    // has no shifted or window kernels): the map chooses again.
    const TSimdLevel before = CurrentSimdLevel();
    TDIBRaster source(64, 48), dest(64, 48);
    FillIndexed(source);
    TFilterParams waves{};
    waves[0] = 6; waves[4] = 3; waves[8] = 5; waves[12] = 2;
    TFilterParams zoom{};
    zoom[0] = 0.3f; zoom[4] = 1; zoom[8] = 0.3f; zoom[12] = 2;
    for (int kind = 0; kind < 2; ++kind) {
        TTranslationMap map(64, 48);
        if (kind == 0)
            map.BuildWaved(waves);
        else
            map.BuildCombined(waves, zoom, 20, 24);
        for (TSimdLevel level : AvailableSimdLevels()) {
            SetSimdLevel(level);
            ExpectTheWordsOfTheEntries(map, source, dest, "kind " + std::to_string(kind) + " at level " +
                                                              std::to_string(static_cast<int>(level)));
        }
    }
    SetSimdLevel(before);
}

TEST(TranslationMapTest, TablesAtTheLimitsOfTheRangeStillNameSourcePixels)
{
    // A row table value of 2147483520 (the largest single below 2^31) on
    // row 1 and one of -2^31 (out of range) on row 3; the sums with the
    // column must not overflow.
    TFilterParams p{};
    p[8] = 2147483520.0f;
    p[12] = 1.0f;
    p[0] = 3e9f;
    p[4] = 1.0f;
    TTranslationMap map(256, 4);
    for (int build = 0; build < 2; ++build) {
        if (build == 0)
            map.BuildWaved(p);
        else
            map.BuildCombined(p, TFilterParams{}, INT32_MIN, INT32_MAX);
        for (std::int32_t e : map.Map())
            ASSERT_TRUE(e >= 0 && e < 256 * 4 * 4 && e % 4 == 0) << build << ": " << e;
    }
}

TEST(TranslationMapTest, ZoomPullsTowardTheCentreAndTruncates)
{
    TFilterParams p{};
    p[0] = 0.5f; // frequency 0: a constant factor of 0.5 for every column
    const auto cols = TTranslationMap::ZoomTable(&p[0], &p[4], 8);
    EXPECT_FLOAT_EQ(cols[5], 0.5f);

    TTranslationMap map(8, 8);
    map.BuildZoom(p, 4, 4, false);
    // x: Round(4 + (x - 4) * 0.5); y unchanged (row factor 0, t = 1).
    EXPECT_EQ(SourceOf(map, 0, 3), (TPoint{2, 3}));
    EXPECT_EQ(SourceOf(map, 1, 3), (TPoint{2, 3})); // 2.5 toward zero
    EXPECT_EQ(SourceOf(map, 7, 6), (TPoint{5, 6})); // 5.5
    map.BuildZoom(p, 4, 4, true);
    // Overlay: t = 1 - (0.5 + 0) / 2 = 0.75 on both coordinates.
    EXPECT_EQ(SourceOf(map, 0, 0), (TPoint{1, 1}));
    EXPECT_EQ(SourceOf(map, 7, 7), (TPoint{6, 6})); // 6.25

    TFilterParams w{};
    w[0] = 1.0f; // column table: sin of 0 everywhere for frequency 0, so no shift
    w[8] = 1.0f;
    w[12] = 1.0f; // rows 0..7: 0, 0, 1, 0, 0, 0, -1, 0 after truncation
    map.BuildCombined(w, p, 4, 4);
    // t = 0.75; x: Round(4 + ((0 + 1) - 4) * 0.75) = Round(1.75) = 1; y: Round(4 + (2 - 4) * 0.75) = 2.
    EXPECT_EQ(SourceOf(map, 0, 2), (TPoint{1, 2}));
}

TEST(FastSmoothTest, AveragesFourNeighboursAlongTheLinearRun)
{
    TDIBRaster grey(6, 4), dest(6, 4);
    grey.Clear(0x00808080);
    dest.Clear(0x00FFFFFF);
    TFastSmooth smooth;
    smooth.Execute(grey, dest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dest.Pixel(x, y), (y == 0 || y == 3) ? 0u : 0x00808080u);

    // Column 0 takes the previous row's last pixel as its left neighbour.
    TDIBRaster src(4, 4);
    src.Pixel(3, 0) = 0x00000040; // left of (0, 1)
    src.Pixel(0, 0) = 0x00000400; // up of (0, 1)
    src.Pixel(1, 1) = 0x00040000; // right of (0, 1)
    src.Pixel(0, 2) = 0x000000FF; // down of (0, 1)
    TDIBRaster out(4, 4);
    smooth.Execute(src, out);
    EXPECT_EQ(out.Pixel(0, 1), 0x0001014Fu); // (0x40 + 0xFF) div 4 = 0x4F
}

TEST(RefractionMapTest, OffsetsTableKeepsTheLowEightBits)
{
    TRefractionMap map(4, 4);
    map.SetRefraction(2.0f);
    EXPECT_FLOAT_EQ(map.RefractionIndex(), 2.0f);
    // q = d div 4; Offsets = q^2 / sqrt(4 + 3 q^2) truncated, and 255.
    struct Case {
        int d, offset;
    };
    for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{-5, 0}, Case{16, 2}, Case{-16, 2}, Case{32, 4},
                          Case{1776, 0} /* 256 */, Case{1772, 255}, Case{2047, 39}, Case{-2048, 39}}) {
        EXPECT_EQ(map.Offset(c.d), c.offset) << "d " << c.d;
    }
    for (int d = -2048; d < 2048; ++d)
        ASSERT_GE(map.Offset(d), 0);
}

TEST(RefractionMapTest, FlatSurfaceCopiesAllButTheTail)
{
    TDIBRaster source(6, 4), dest(6, 4);
    FillIndexed(source);
    dest.Clear(0x00ABCDEF);
    TRefractionMap map(6, 4);
    map.SetRefraction(2.0f);
    map.Execute(source, dest);
    EXPECT_TRUE(SamePixels(source, dest, 24 - 6 - 1));
    for (std::size_t i = 24 - 6 - 1; i < 24; ++i)
        EXPECT_EQ(dest.Bits()[i], 0x00ABCDEFu);
}

TEST(RefractionMapTest, SlopesDisplaceAndOutOfPictureSamplesKeepTheDestination)
{
    TDIBRaster source(8, 4), dest(8, 4);
    FillIndexed(source);
    TRefractionMap map(8, 4);
    map.SetRefraction(2.0f);
    // Height step of 32 (offset 4) to the right of (1, 1), and of -32 below (1, 0).
    map.Height(2, 1) = 32;
    map.Height(1, 1) = 0;
    map.Height(0, 1) = -32; // below (0, 0): dy -32, oy = -4 rows: outside, kept
    dest.Clear(0x00ABCDEF);
    map.Execute(source, dest);
    EXPECT_EQ(dest.Pixel(1, 1), source.Pixel(5, 1)); // dx 32 -> 4 columns right
    EXPECT_EQ(dest.Pixel(0, 0), 0x00ABCDEFu);
}

TEST(RefractionMapTest, ApplyRefusesRastersOfAnotherSize)
{
    TRefractionMap map(8, 4);
    TDIBRaster small(4, 4), other(4, 4), big(8, 4);
    EXPECT_THROW(map.Execute(small, other), EGraphicException);
    EXPECT_THROW(map.Execute(big, small), EGraphicException);
    TTranslationMap translation(4, 4);
    TDIBRaster large(16, 16), large2(16, 16);
    EXPECT_THROW(translation.Execute(large, large2), EGraphicException);
    TFastSmooth smooth;
    EXPECT_THROW(smooth.Execute(large, small), EGraphicException);
}

TEST(WaterizeTest, DampingFloorsASixteenth)
{
    // The north neighbour of (2, 2) alone is disturbed: v = h div 2 - 0.
    struct Case {
        int north, stored;
    };
    for (const Case& c : {Case{40, 19}, Case{-40, -18}, Case{2, 1}, Case{30, 15}, Case{32, 15},
                          Case{-2, 0}, Case{3, 1}, Case{-3, 0}}) {
        TWaterize water(6, 6);
        TDIBRaster source(6, 6), dest(6, 6);
        water.Surface().Height(2, 1) = static_cast<std::int16_t>(c.north);
        water.Execute(source, dest);
        EXPECT_EQ(water.Surface().Height(2, 2), c.stored) << "north " << c.north;
    }
}

TEST(WaterizeTest, DisturbanceSpreadsOutwards)
{
    const int size = 32;
    TWaterize water(size, size);
    TDIBRaster source(size, size), dest(size, size);
    FillIndexed(source);
    SetHeightBlock(water.Surface(), 15, 15, 1600, 3, 3);
    auto reach = [&] {
        int far = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (water.Surface().Height(x, y) != 0)
                    far = std::max(far, std::max(std::abs(x - 16), std::abs(y - 16)));
        return far;
    };
    EXPECT_EQ(reach(), 1);
    int last = reach();
    for (int step = 0; step < 4; ++step) {
        water.Execute(source, dest);
        water.Execute(source, dest);
        EXPECT_GT(reach(), last);
        last = reach();
    }
    // The refraction now moves pixels.
    EXPECT_FALSE(SamePixels(source, dest, size * (size - 1) - 1));
}

TEST(WaterizeTest, BandsOfRowsGiveTheWordsOfWholePasses)
{
    // 30 rows: three bands of eight and one of six. Heights within +-40 give
    // slopes on both sides of the kernels' near range.
    const int w = 40, h = 30;
    const std::size_t total = static_cast<std::size_t>(w) * h;
    TWaterize water(w, h);
    TDIBRaster source(w, h), dest(w, h);
    FillIndexed(source);
    std::mt19937 random(7);
    std::vector<std::int16_t> current(total), previous(total);
    for (std::size_t i = 0; i < total; ++i) {
        current[i] = water.Current().Heights()[i] = static_cast<std::int16_t>(random() % 81) - 40;
        previous[i] = water.Surface().Heights()[i] = static_cast<std::int16_t>(random() % 81) - 40;
    }
    std::vector<std::int32_t> offsets(4096), columns(4096), rows(4096);
    for (int d = -2048; d < 2048; ++d) {
        const auto k = static_cast<std::size_t>(d + 2048);
        offsets[k] = water.Current().Offset(d);
        columns[k] = d < 0 ? -offsets[k] : offsets[k];
        rows[k] = columns[k] * w;
    }
    const TRefractionTables tables{offsets.data() + 2048, columns.data() + 2048, rows.data() + 2048};
    std::vector<std::uint32_t> expected(dest.Bits(), dest.Bits() + total);
    for (int frame = 0; frame < 3; ++frame) {
        Refract_ref(source.Bits(), expected.data(), current.data(), tables, 0, total - w - 1, w, total);
        WaterStep_ref(previous.data(), current.data(), w, total - w, w);
        std::swap(current, previous);
        water.Execute(source, dest);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), dest.Bits())) << "frame " << frame;
        ASSERT_TRUE(std::equal(current.begin(), current.end(), water.Current().Heights()));
        ASSERT_TRUE(std::equal(previous.begin(), previous.end(), water.Surface().Heights()));
    }
}

TEST(SurfaceTest, AddWaveMakesVerticalStripesAndHeightBlocksClip)
{
    TRefractionMap surface(8, 6);
    AddWave(surface, 1200, 0, 2);
    // x = 2: sin(2 * 720 / 8 degrees) = sin(180) ~ 0; x = 1: sin(90) = 1.
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(surface.Height(1, y), 1200);
        EXPECT_EQ(surface.Height(2, y), 0);
        EXPECT_EQ(surface.Height(3, y), -1200);
    }
    EXPECT_EQ(surface.Height(1, 0), 0);
    EXPECT_EQ(surface.Height(0, 2), 0);

    SetHeightBlock(surface, 6, -1, 77, 3, 3); // reaches beyond two edges
    EXPECT_EQ(surface.Height(6, 0), 77);
    EXPECT_EQ(surface.Height(7, 1), 77);
    EXPECT_EQ(surface.Height(7, 2), 0);
}

} // namespace
} // namespace nocteva
