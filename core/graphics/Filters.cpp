#include "core/graphics/Filters.h"

#include "core/graphics/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace nocteva {

namespace {

// Degrees to radians divide by this (the design holds it in extended
// precision; the quotient is then a single as all arithmetic of the player).
constexpr long double DegreesPerRadian = 57.295779513082320877L;

// sin of an angle in degrees, in the single-precision arithmetic of the
// editor and the player.
float SinDegrees(float degrees)
{
    const float radians = static_cast<float>(static_cast<long double>(degrees) / DegreesPerRadian);
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

std::int32_t EvenPositive(std::int32_t v)
{
    if (v <= 0 || v == INT32_MAX)
        return 0;
    return v + (v & 1);
}

// a + b kept within 32 bits: table values from damaged effect data may lie
// near the ends of the range.
std::int32_t AddClamped(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// The argument of the table sines: x * 360 * F / Size, left to right.
float TableAngle(std::int32_t x, float frequency, std::int32_t size)
{
    return static_cast<float>(x * 360) * frequency / static_cast<float>(size);
}

} // namespace

// ---- TMonadicFilter

void TMonadicFilter::SetSource(TDIBRaster* Raster)
{
    FSource = Raster;
    if (Raster) {
        FWidth = Raster->Width();
        FHeight = Raster->Height();
    }
}

void TMonadicFilter::SetDest(TDIBRaster* Raster) { FDest = Raster; }

void TMonadicFilter::Execute(TDIBRaster& ASource, TDIBRaster& ADest)
{
    SetSource(&ASource);
    SetDest(&ADest);
    Apply();
}

void TMonadicFilter::CheckRasters(const char* routine, std::int32_t w, std::int32_t h) const
{
    if (!FSource || !FDest)
        throw EGraphicException(std::string(routine) + " : source or destination missing");
    if (FSource->Width() != w || FSource->Height() != h || FDest->Width() != w || FDest->Height() != h)
        throw EGraphicException(std::string(routine) + " : raster size does not match the filter");
}

// ---- TTranslationMap

namespace {
// v mirrored into 0..hi, the common case without a call.
inline std::int32_t Mirror(std::int32_t v, std::int32_t hi)
{
    return v >= 0 && v <= hi ? v : TTranslationMap::Reflect(v, 0, hi);
}
} // namespace

TTranslationMap::TTranslationMap(std::int32_t AWidth, std::int32_t AHeight)
    : TMonadicFilter(EvenPositive(AWidth), EvenPositive(AHeight)),
      FMapWidth(FWidth),
      FMapHeight(FHeight),
      FMap(static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight))
{
    Reset();
}

void TTranslationMap::MapChanged()
{
    FPath = TPath::Undecided;
    FRingLead = -1;
    if (!FPlan.empty())
        FPlan.clear();
    if (!FWindows.empty())
        FWindows.clear();
    if (!FColumnShift.empty()) {
        FColumnShift.clear();
        FShiftGroups.clear();
    }
    if (!FSourceRows.empty()) {
        FSourceColumns.clear();
        FSourceRows.clear();
    }
}

void TTranslationMap::Reset()
{
    MapChanged();
    for (std::size_t i = 0; i < FMap.size(); ++i)
        FMap[i] = static_cast<std::int32_t>(i * 4);
}

std::int32_t TTranslationMap::Reflect(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    const std::int64_t span = std::int64_t(hi) - lo;
    if (v >= lo && v <= hi)
        return v;
    if (span <= 0)
        return lo;
    if (v < lo)
        return static_cast<std::int32_t>(lo + (std::int64_t(lo) - v) % span);
    return static_cast<std::int32_t>(hi - (std::int64_t(v) - hi) % span);
}

std::int32_t TTranslationMap::EntryOf(std::int32_t SrcX, std::int32_t SrcY) const
{
    return (Mirror(SrcY, FMapHeight - 1) * FMapWidth + Mirror(SrcX, FMapWidth - 1)) * 4;
}

void TTranslationMap::SetEntry(std::int32_t X, std::int32_t Y, std::int32_t SrcX, std::int32_t SrcY)
{
    if (X < 0 || Y < 0 || X >= FMapWidth || Y >= FMapHeight)
        return;
    MapChanged();
    FMap[static_cast<std::size_t>(Y) * FMapWidth + X] = EntryOf(SrcX, SrcY);
}

std::vector<std::int32_t> TTranslationMap::WavedTable(const float* Amplitudes, const float* Frequencies, std::int32_t Size)
{
    std::vector<std::int32_t> t(static_cast<std::size_t>(std::max(Size, 0)));
    for (std::int32_t x = 0; x < Size; ++x) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += Amplitudes[k] * SinDegrees(TableAngle(x, Frequencies[k], Size));
        t[static_cast<std::size_t>(x)] = Round(sum);
    }
    return t;
}

std::vector<float> TTranslationMap::ZoomTable(const float* Amplitudes, const float* Frequencies, std::int32_t Size)
{
    std::vector<float> t(static_cast<std::size_t>(std::max(Size, 0)));
    for (std::int32_t x = 0; x < Size; ++x) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += Amplitudes[k] * (1.0f + SinDegrees(TableAngle(x, Frequencies[k], Size)));
        t[static_cast<std::size_t>(x)] = sum;
    }
    return t;
}

void TTranslationMap::BuildWaved(const TFilterParams& Params)
{
    const auto c = WavedTable(&Params[0], &Params[4], FMapWidth);
    const auto r = WavedTable(&Params[8], &Params[12], FMapHeight);
    MapChanged();
    std::int32_t* entry = FMap.data();
    for (std::int32_t y = 0; y < FMapHeight; ++y)
        for (std::int32_t x = 0; x < FMapWidth; ++x)
            *entry++ = EntryOf(AddClamped(x, r[y]), AddClamped(y, c[x]));
    // Kept while the map stays as built, unless the column shifts spread so
    // far that their groups would outweigh the map; whole pixel offsets of
    // the picture must fit the map's words.
    if (FMap.empty() || FMap.size() > std::size_t(INT32_MAX / 4))
        return;
    const auto [least, most] = std::minmax({*std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()), 0});
    const std::size_t groups = static_cast<std::size_t>(FMapWidth) / 16;
    const std::size_t shifts = static_cast<std::size_t>(std::int64_t(most) - least + 1);
    if (shifts * groups * sizeof(TShiftGroup) > FMap.size() * sizeof(std::int32_t))
        return;
    FShiftGroups.resize(shifts * groups);
    FDeepest = 0;
    for (std::size_t d = 0; d < shifts; ++d)
        ShiftGroups(c.data(), static_cast<std::size_t>(FMapWidth), static_cast<std::int32_t>(least + std::int64_t(d)),
                    FShiftGroups.data() + d * groups);
    for (const TShiftGroup& g : FShiftGroups)
        if (g.Rows)
            FDeepest = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(g.Low) + g.Rows - 1, FDeepest, INT32_MAX));
    FLeastShift = least;
    FColumnShift = r;
}

void TTranslationMap::BuildZoom(const TFilterParams& Params, std::int32_t CenterX, std::int32_t CenterY, bool Overlay)
{
    const auto c = ZoomTable(&Params[0], &Params[4], FMapWidth);
    const auto r = ZoomTable(&Params[8], &Params[12], FMapHeight);
    MapChanged();
    std::int32_t* entry = FMap.data();
    if (Overlay) {
        for (std::int32_t y = 0; y < FMapHeight; ++y)
            for (std::int32_t x = 0; x < FMapWidth; ++x) {
                const float t = 1.0f - (c[x] + r[y]) / 2.0f;
                *entry++ = EntryOf(LerpRound(CenterX, x, t), LerpRound(CenterY, y, t));
            }
        return;
    }
    // Without overlay every column takes one source column and every row one
    // source row; the map keeps both while it stays as built.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(FMapWidth)), rows(static_cast<std::size_t>(FMapHeight));
    for (std::int32_t x = 0; x < FMapWidth; ++x)
        columns[static_cast<std::size_t>(x)] = Mirror(LerpRound(CenterX, x, 1.0f - c[x]), FMapWidth - 1);
    for (std::int32_t y = 0; y < FMapHeight; ++y)
        rows[static_cast<std::size_t>(y)] = Mirror(LerpRound(CenterY, y, 1.0f - r[y]), FMapHeight - 1);
    for (std::int32_t y = 0; y < FMapHeight; ++y)
        for (std::int32_t x = 0; x < FMapWidth; ++x)
            *entry++ = (rows[static_cast<std::size_t>(y)] * FMapWidth + columns[static_cast<std::size_t>(x)]) * 4;
    if (FMap.empty())
        return;
    FSourceColumns = std::move(columns);
    FSourceRows = std::move(rows);
}

void TTranslationMap::BuildCombined(const TFilterParams& Params, const TFilterParams& Params2, std::int32_t CenterX,
                                    std::int32_t CenterY)
{
    const auto cw = WavedTable(&Params[0], &Params[4], FMapWidth);
    const auto rw = WavedTable(&Params[8], &Params[12], FMapHeight);
    const auto cz = ZoomTable(&Params2[0], &Params2[4], FMapWidth);
    const auto rz = ZoomTable(&Params2[8], &Params2[12], FMapHeight);
    MapChanged();
    std::int32_t* entry = FMap.data();
    for (std::int32_t y = 0; y < FMapHeight; ++y)
        for (std::int32_t x = 0; x < FMapWidth; ++x) {
            const float t = 1.0f - (cz[x] + rz[y]) / 2.0f;
            *entry++ = EntryOf(LerpRound(CenterX, AddClamped(x, rw[y]), t), LerpRound(CenterY, AddClamped(y, cw[x]), t));
        }
}

void TTranslationMap::ChoosePath()
{
    const TGraphicsKernels& k = GraphicsKernels;
    if (FPath == TPath::Undecided || FPathGeneration != KernelTableGeneration()) {
        FPathGeneration = KernelTableGeneration();
        FPlan.clear();
        FWindows.clear();
        if (!FColumnShift.empty() && k.TranslateShifted)
            FPath = TPath::Shifted;
        else if (!FSourceRows.empty() && k.TranslateSeparable)
            FPath = TPath::Separable;
        else
            FPath = TPath::FirstUse;
        return;
    }
    // The second use of an unchanged map: its steps are made now, so a map
    // rebuilt for every frame never pays for them, and only at levels that
    // follow them. Windows of a few source rows where three steps in four
    // fit them (measured faster than the plan where both fit); else the plan
    // where three in four fit it (the others cost more than the map alone);
    // else windows where one in four fit (their other steps follow the map
    // at its own cost).
    std::size_t windowsFit = 0;
    if (k.PlanWindows && k.TranslateWindows) {
        FWindows.resize(FMap.size() / 16);
        windowsFit = k.PlanWindows(FMap.data(), static_cast<std::size_t>(FMapWidth), FMap.size(), FWindows.data());
        if (windowsFit < FWindows.size() / 4 || windowsFit == 0)
            FWindows = {};
    }
    FPath = TPath::Map;
    if (!FWindows.empty() && windowsFit >= FWindows.size() / 4 * 3) {
        FPath = TPath::Windows;
        return;
    }
    if (k.PlanTranslate) {
        FPlan.resize(FMap.size() / 16);
        if (k.PlanTranslate(FMap.data(), FMap.size(), FPlan.data()) < FPlan.size() / 4 * 3)
            FPlan.clear();
    }
    if (!FPlan.empty())
        FPath = TPath::Plan;
    else if (!FWindows.empty())
        FPath = TPath::Windows;
}

void TTranslationMap::Apply()
{
    CheckRasters("TTranslationMap.Apply", FMapWidth, FMapHeight);
    if (FPath == TPath::Undecided || FPath == TPath::FirstUse || FPathGeneration != KernelTableGeneration())
        ChoosePath();
    const TGraphicsKernels& k = GraphicsKernels;
    switch (FPath) {
    case TPath::Shifted: {
        const TShiftedMap shifted{static_cast<std::size_t>(FMapWidth),
                                  static_cast<std::size_t>(FMapHeight),
                                  FColumnShift.data(),
                                  FLeastShift,
                                  FShiftGroups.size() / std::max<std::size_t>(static_cast<std::size_t>(FMapWidth) / 16, 1),
                                  FShiftGroups.data(),
                                  FDeepest};
        k.TranslateShifted(FSource->Bits(), FMap.data(), shifted, FDest->Bits());
        return;
    }
    case TPath::Separable: {
        const TSeparableMap separable{static_cast<std::size_t>(FMapWidth), static_cast<std::size_t>(FMapHeight),
                                      FSourceColumns.data(), FSourceRows.data()};
        k.TranslateSeparable(FSource->Bits(), separable, FDest->Bits());
        return;
    }
    case TPath::Windows:
        k.TranslateWindows(FSource->Bits(), FMap.data(), FWindows.data(), static_cast<std::size_t>(FMapWidth),
                           FDest->Bits(), FMap.size());
        return;
    case TPath::Plan:
        k.Translate(FSource->Bits(), FMap.data(), FPlan.data(), FDest->Bits(), FMap.size());
        return;
    case TPath::Undecided:
    case TPath::FirstUse:
    case TPath::Map:
        k.Translate(FSource->Bits(), FMap.data(), nullptr, FDest->Bits(), FMap.size());
        return;
    }
}

namespace {

// ExecuteSmoothFaded's ring: destination row t of the map lands in slot
// t % Rows; once row t is there, row t - Lead is finished into the picture.
struct TSmoothRing {
    std::uint32_t* Picture;
    std::uint32_t* Ring;
    std::size_t Width, Height, Rows, Lead;
    int Shift;

    const std::uint32_t* Slot(std::size_t y) const { return Ring + (y % Rows) * Width; }

    // Row s of the result: the first and last black, the others smoothed
    // from the map's rows s - 1..s + 1, whose words follow each other in
    // the picture (the first pixel's left neighbour is the last of the row
    // above, the last pixel's right one the first of the row below).
    void Finish(std::size_t s) const
    {
        std::uint32_t* dest = Picture + s * Width;
        if (s == 0 || s + 1 == Height) {
            std::fill_n(dest, Width, 0u);
            return;
        }
        const std::uint32_t *up = Slot(s - 1), *mid = Slot(s), *down = Slot(s + 1);
        const std::size_t w = Width;
        const std::uint32_t first[3] = {up[w - 1], mid[0], w > 1 ? mid[1] : down[0]};
        SmoothFadeRow_ref(up, first + 1, down, dest, 1, Shift);
        if (w < 2)
            return;
        const std::uint32_t last[3] = {mid[w - 2], mid[w - 1], down[0]};
        SmoothFadeRow_ref(up + w - 1, last + 1, down + w - 1, dest + w - 1, 1, Shift);
        if (w > 2)
            GraphicsKernels.SmoothFadeRow(up + 1, mid + 1, down + 1, dest + 1, w - 2, Shift);
    }

    static void RowDone(void* context, std::size_t t)
    {
        const auto& ring = *static_cast<const TSmoothRing*>(context);
        if (t >= ring.Lead)
            ring.Finish(t - ring.Lead);
    }
};

} // namespace

void TTranslationMap::ExecuteSmoothFaded(TDIBRaster& Raster, TDIBRaster& Scratch, int Shift)
{
    SetSource(&Raster);
    SetDest(&Scratch);
    CheckRasters("TTranslationMap.Apply", FMapWidth, FMapHeight);
    // As TDIBRaster::Fade takes it.
    Shift = std::clamp(Shift, 0, 8);
    if (FPath == TPath::Undecided || FPath == TPath::FirstUse || FPathGeneration != KernelTableGeneration())
        ChoosePath();
    const TGraphicsKernels& k = GraphicsKernels;
    const auto w = static_cast<std::size_t>(FMapWidth), h = static_cast<std::size_t>(FMapHeight);
    if (FRingLead < 0 && h > 0 && w > 0) {
        // Entries are whole pixels of the picture.
        std::int64_t lead = 1;
        for (std::size_t y = 0; y < h; ++y) {
            const std::int32_t* entry = FMap.data() + y * w;
            const std::int32_t least = *std::min_element(entry, entry + w);
            lead = std::max<std::int64_t>(lead, static_cast<std::int64_t>(y) - least / 4 / FMapWidth);
        }
        FRingLead = lead;
    }
    // The ring serves where the map's rows come from a shifted map's kernel
    // or, at levels without plans, from the map row by row.
    const bool shifted = FPath == TPath::Shifted && k.TranslateShiftedRing;
    const bool rows = FPath != TPath::Separable && !k.PlanTranslate && !k.PlanWindows;
    if (h < 3 || static_cast<std::uint64_t>(FRingLead) + 2 >= h || !(shifted || rows)) {
        Apply();
        TFastSmooth smooth;
        smooth.ExecuteFaded(Scratch, Raster, Shift);
        return;
    }
    const auto lead = static_cast<std::size_t>(FRingLead);
    // Finishing row t - lead reads the map's rows from t - lead - 1; the
    // kernel may have made rows beyond t by then.
    const std::size_t ringRows = lead + 2 + (shifted ? k.ShiftedRingAhead : 0);
    FRing.resize(ringRows * w);
    TSmoothRing ring{Raster.Bits(), FRing.data(), w, h, ringRows, lead, Shift};
    if (shifted) {
        const TShiftedMap map{w,
                              h,
                              FColumnShift.data(),
                              FLeastShift,
                              FShiftGroups.size() / std::max<std::size_t>(w / 16, 1),
                              FShiftGroups.data(),
                              FDeepest};
        k.TranslateShiftedRing(Raster.Bits(), FMap.data(), map, FRing.data(), ring.Rows, TSmoothRing::RowDone, &ring);
    } else {
        for (std::size_t t = 0; t < h; ++t) {
            k.Translate(Raster.Bits(), FMap.data() + t * w, nullptr, FRing.data() + (t % ring.Rows) * w, w);
            TSmoothRing::RowDone(&ring, t);
        }
    }
    for (std::size_t s = h - lead; s < h; ++s)
        ring.Finish(s);
}

// ---- TFastSmooth

void TFastSmooth::Apply() { Run(-1); }

void TFastSmooth::ExecuteFaded(TDIBRaster& ASource, TDIBRaster& ADest, int Shift)
{
    SetSource(&ASource);
    SetDest(&ADest);
    // As TDIBRaster::Fade takes it.
    Run(std::clamp(Shift, 0, 8));
}

void TFastSmooth::Run(int Shift)
{
    if (!FSource || !FDest)
        throw EGraphicException("TFastSmooth.Apply : source or destination missing");
    CheckRasters("TFastSmooth.Apply", FSource->Width(), FSource->Height());
    const std::size_t w = static_cast<std::size_t>(FSource->Width());
    const std::size_t h = static_cast<std::size_t>(FSource->Height());
    if (w == 0 || h == 0)
        return;
    std::uint32_t* dest = FDest->Bits();
    std::fill_n(dest, w, 0u);
    std::fill_n(dest + w * (h - 1), w, 0u);
    // The black rows stay black when faded.
    if (h <= 2)
        return;
    if (Shift < 0)
        GraphicsKernels.Smooth(FSource->Bits(), dest, w, w * (h - 1), w);
    else
        GraphicsKernels.SmoothFade(FSource->Bits(), dest, w, w * (h - 1), w, Shift);
}

// ---- TRefractionMap

TRefractionMap::TRefractionMap(std::int32_t AWidth, std::int32_t AHeight)
    : TMonadicFilter(EvenPositive(AWidth), EvenPositive(AHeight)),
      FMapWidth(FWidth),
      FMapHeight(FHeight),
      FHeights(static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight), 0)
{
}

void TRefractionMap::SetRefraction(float Index)
{
    FRefractionIndex = Index;
    for (std::int32_t d = -2048; d <= 2047; ++d) {
        const std::int32_t q = d / 4;
        const double t = std::tan(std::asin(std::sin(std::atan(static_cast<double>(q))) / Index));
        const std::int32_t offset = Round(static_cast<float>(q) * static_cast<float>(t)) & 255;
        const std::size_t k = static_cast<std::size_t>(d + 2048);
        FOffsets[k] = offset;
        FSignedColumns[k] = d < 0 ? -offset : offset;
        FSignedRows[k] = FSignedColumns[k] * FMapWidth;
    }
}

void TRefractionMap::Apply() { ApplyRows(0, FMapHeight); }

void TRefractionMap::ApplyRows(std::int32_t FirstRow, std::int32_t EndRow)
{
    CheckRasters("TRefractionMap.Apply", FMapWidth, FMapHeight);
    const std::size_t w = static_cast<std::size_t>(FMapWidth);
    const std::size_t total = w * static_cast<std::size_t>(FMapHeight);
    // The last row and the pixel before it have no neighbour below.
    const std::size_t last = total > w ? total - w - 1 : 0;
    const std::size_t begin = std::min(static_cast<std::size_t>(std::max(FirstRow, 0)) * w, last);
    const std::size_t end = std::min(static_cast<std::size_t>(std::max(EndRow, 0)) * w, last);
    if (begin >= end)
        return;
    const TRefractionTables tables{FOffsets.data() + 2048, FSignedColumns.data() + 2048, FSignedRows.data() + 2048};
    GraphicsKernels.Refract(FSource->Bits(), FDest->Bits(), FHeights.data(), tables, begin, end, w, total);
}

// ---- TWaterize

TWaterize::TWaterize(std::int32_t AWidth, std::int32_t AHeight)
    : TMonadicFilter(EvenPositive(AWidth), EvenPositive(AHeight)),
      FCurrent(std::make_unique<TRefractionMap>(AWidth, AHeight)),
      FPrevious(std::make_unique<TRefractionMap>(AWidth, AHeight))
{
    FCurrent->SetRefraction(2.0f);
    FPrevious->SetRefraction(2.0f);
}

void TWaterize::Apply()
{
    if (!FSource || !FDest)
        throw EGraphicException("TWaterize.Apply : source or destination missing");
    FCurrent->SetSource(FSource);
    FCurrent->SetDest(FDest);
    const std::int32_t h = FCurrent->MapHeight();
    const std::size_t w = static_cast<std::size_t>(FCurrent->MapWidth());
    // 32 rows of 1600 heights are 100 KB, which the second-level cache keeps
    // (bands of 4, 8 and 32 rows and whole passes measured within 8 %, 32 best).
    constexpr std::int32_t Band = 32;
    for (std::int32_t y = 0; y < std::max(h, 1); y += Band) {
        const std::int32_t next = std::min(y + Band, h);
        FCurrent->ApplyRows(y, next);
        // The step covers the inner rows 1..h - 2.
        const std::int32_t first = std::max(y, 1), end = std::min(next, h - 1);
        if (first < end)
            GraphicsKernels.WaterStep(FPrevious->Heights(), FCurrent->Heights(), static_cast<std::size_t>(first) * w,
                                      static_cast<std::size_t>(end) * w, w);
    }
    std::swap(FCurrent, FPrevious);
}

// ---- surface routines

void AddWave(TRefractionMap& Surface, float Amplitude, float Phase, float Frequency)
{
    const std::int32_t w = Surface.MapWidth(), h = Surface.MapHeight();
    const long double scale = static_cast<long double>(w) * DegreesPerRadian;
    for (std::int32_t x = 1; x < w - 1; ++x) {
        const float arg = static_cast<float>(x * 360) * Frequency + Phase;
        const float radians = static_cast<float>(static_cast<long double>(arg) / scale);
        const std::int32_t add = Round(Amplitude * static_cast<float>(std::sin(static_cast<double>(radians))));
        for (std::int32_t y = 1; y < h - 1; ++y) {
            std::int16_t& v = Surface.Height(x, y);
            v = static_cast<std::int16_t>(v + add);
        }
    }
}

void SetHeightBlock(TRefractionMap& Surface, std::int32_t X, std::int32_t Y, std::int16_t Height,
                    std::int32_t BlockWidth, std::int32_t BlockHeight)
{
    const std::int32_t x0 = std::max(X, 0), x1 = std::min<std::int64_t>(std::int64_t(X) + BlockWidth, Surface.MapWidth());
    const std::int32_t y0 = std::max(Y, 0), y1 = std::min<std::int64_t>(std::int64_t(Y) + BlockHeight, Surface.MapHeight());
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x)
            Surface.Height(x, y) = Height;
}

} // namespace nocteva
