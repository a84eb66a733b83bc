#pragma once
// The pixel kernels behind the raster, the alpha channel and the filters.
// Each operation has a plain reference implementation (the `_ref` functions,
// which define the results) and fast paths for SSE2, AVX2 and AVX-512 that give the
// same words, bit for bit. The processor is probed once at start-up and the
// table of the best level is filled then; hot code calls through the table
// and never tests flags again.

#include "core/graphics/Processor.h"

#include <cstddef>
#include <cstdint>

namespace nocteva {

// The displacement tables of a refraction map, each pointing at its entry
// for a height difference of 0 and indexed -2048..2047.
struct TRefractionTables {
    // The design's table: never negative, negated for negative differences.
    const std::int32_t* Offsets;
    // The same with the sign already applied: columns, and rows in pixels
    // (times the row length). Fast paths read these.
    const std::int32_t* SignedColumns;
    const std::int32_t* SignedRows;
};

// A translation map prepared for the fast paths, one step for each 16
// destination pixels: the source displacements (in pixels) of up to three
// groups of them and the pixels (bits 0..15) of each group. A step whose
// pixels need more displacements, or a byte offset that is not a whole
// pixel, has no pixels in any group; those pixels follow the map.
struct TTranslationStep {
    std::int32_t Shift[3];
    std::uint16_t Lanes[3];
    std::uint16_t Unused;
};

// The plan of the first count entries of a map: count / 16 steps, each with
// its groups in the order of their first pixels. Returns the number of steps
// that have groups.
std::size_t PlanTranslation(const std::int32_t* map, std::size_t count, TTranslationStep* plan);

// Sixteen map entries whose sources lie in a window of up to four
// consecutive rows of 32 columns of a picture: the window's top-left pixel
// (-1: the step follows the map), each entry's column in the window and the
// entries (bits 0..15) taken from each of its rows.
struct TWindowStep {
    std::int32_t First;
    std::uint8_t Column[16];
    std::uint16_t Lanes[4];
};

// The window steps of a map of a picture width pixels wide holding count
// pixels: count / 16 steps. Returns the number of steps that have a window.
std::size_t PlanWindows(const std::int32_t* map, std::size_t width, std::size_t count, TWindowStep* steps);

// Sixteen source columns of a shifted map (below), one aligned register of
// a source row: the least row shift of the destination columns that take
// them, the number of row shifts Low, Low + 1, ... those span (0 when more
// than eight: the columns then follow the map), and the columns (bits 0..15)
// taken from each. A column no destination column takes counts as Low.
struct TShiftGroup {
    std::int32_t Low;
    std::int32_t Rows;
    std::uint16_t Lanes[8];
};

// A map whose entry (x, y) is the source pixel (x + ColumnShift[y],
// y + RowShift[x]) wherever that lies inside the picture (a waved map; its
// other entries are mirrored, and the fast paths take those from the map).
// A destination row is then a choice per column among a few source rows,
// all moved by one column shift. Groups holds, for every column shift d
// from LeastShift to LeastShift + Shifts - 1 (0 among them), the Width / 16
// groups of a row moved by d (ShiftGroups).
struct TShiftedMap {
    std::size_t Width;
    std::size_t Height;
    const std::int32_t* ColumnShift; // Height entries
    std::int32_t LeastShift;
    std::size_t Shifts;
    const TShiftGroup* Groups;
    // The greatest Low + Rows - 1 of any group.
    std::int32_t Deepest;
};

// The groups of the width / 16 source registers of a row moved by
// columnShift: source column s is taken by destination column
// s - columnShift, whose row shift is rowShift[s - columnShift].
void ShiftGroups(const std::int32_t* rowShift, std::size_t width, std::int32_t columnShift, TShiftGroup* groups);

// A map whose every row takes its pixels from one source row and whose
// every column from one source column (a zoom without overlay): entry
// (x, y) is the source pixel (Columns[x], Rows[y]), both inside the picture.
struct TSeparableMap {
    std::size_t Width;
    std::size_t Height;
    const std::int32_t* Columns; // Width entries, 0..Width - 1
    const std::int32_t* Rows;    // Height entries, 0..Height - 1
};

// Called by a kernel that writes a picture row by row after each row y.
using TRowDone = void (*)(void* context, std::size_t y);

// Kernels a level does not have stay null (tables are filled by name).
struct TGraphicsKernels {
    // Each colour byte v becomes ((v << shift) - v) >> shift; shift in 0..8;
    // the fourth byte becomes 0.
    void (*Fade)(std::uint32_t* pixels, std::size_t count, int shift) = nullptr;
    // Per colour byte: b + (((a - b) * w) >> 8), shift with sign; fourth byte 0.
    // dest may be a or b.
    void (*Blend)(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
                  std::uint32_t* dest, std::size_t count) = nullptr;
    // dest[i] = per byte (src[i - row] + src[i - 1] + src[i + 1] + src[i + row]) / 4
    // for i in [begin, end); fourth byte 0. src must be readable from
    // begin - row to end + row.
    void (*Smooth)(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                   std::size_t row) = nullptr;
    // Smooth, each result word then faded as Fade does: one pass where a
    // frame smooths and fades. dest must not overlap src.
    void (*SmoothFade)(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                       std::size_t row, int shift) = nullptr;
    // The same for one row: dest[x] for x in [0, count) from up[x], down[x],
    // mid[x - 1] and mid[x + 1] (mid is read from -1 to count), faded by
    // shift. The rows may lie anywhere (a ring of rows).
    void (*SmoothFadeRow)(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down,
                          std::uint32_t* dest, std::size_t count, int shift) = nullptr;
    // dest[i] = the source word at byte offset map[i]. plan, when not null,
    // is the map's plan (PlanTranslation); it changes no result.
    void (*Translate)(const std::uint32_t* src, const std::int32_t* map, const struct TTranslationStep* plan,
                      std::uint32_t* dest, std::size_t count) = nullptr;
    // Refraction of src through the height field into dest for i in [begin, end);
    // total is the pixel count of the picture (source indices outside it are
    // not read, and those pixels keep their value). The heights are read from
    // begin to end + row; the whole field must be readable up to total - 1.
    void (*Refract)(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                    const struct TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                    std::size_t total) = nullptr;
    // One water step for i in [begin, end): v = (N + S + E + W) / 2 - previous[i]
    // (division toward zero), v -= floor(v / 16), previous[i] = v as 16 bits.
    void (*WaterStep)(const std::int16_t* current, std::int16_t* previous, std::size_t begin,
                      std::size_t end, std::size_t row) = nullptr;
    // Fills the plan of a map that Translate follows, as PlanTranslation does
    // (the same steps); null at levels whose Translate follows no plan.
    std::size_t (*PlanTranslate)(const std::int32_t* map, std::size_t count, TTranslationStep* plan) = nullptr;
    // The translation of a whole shifted map (map holds all Width x Height
    // entries): the words of Translate, reading the map only where the
    // shifts leave the picture. Null at levels that take the map throughout.
    void (*TranslateShifted)(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                             std::uint32_t* dest) = nullptr;
    // TranslateShifted row by row into a ring of ringRows rows (destination
    // row y at dest + (y % ringRows) * Width), calling rowDone (when not
    // null) for each row y in turn once it is complete, so that a caller
    // takes each row while it is in the cache: the same words. Null where
    // TranslateShifted is.
    void (*TranslateShiftedRing)(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                                 std::uint32_t* dest, std::size_t ringRows, TRowDone rowDone, void* context) = nullptr;
    // The most rows beyond row y that TranslateShiftedRing may have written
    // when it calls rowDone for y (never more than ringRows - 1): a caller
    // that still reads rows before y keeps that many more in its ring.
    std::size_t ShiftedRingAhead = 0;
    // The translation of a whole separable map.
    void (*TranslateSeparable)(const std::uint32_t* src, const TSeparableMap& separable, std::uint32_t* dest) = nullptr;
    // Fills the window steps of a map, as PlanWindows does (the same steps);
    // null where TranslateWindows is.
    std::size_t (*PlanWindows)(const std::int32_t* map, std::size_t width, std::size_t count, TWindowStep* steps) = nullptr;
    // Translate along window steps (PlanWindows) of a picture width pixels
    // wide; null at levels that do not follow them.
    void (*TranslateWindows)(const std::uint32_t* src, const std::int32_t* map, const TWindowStep* steps,
                             std::size_t width, std::uint32_t* dest, std::size_t count) = nullptr;
};

// The table in use; filled once at start-up with the default level.
extern TGraphicsKernels GraphicsKernels;

// The table of a given level (the reference table for a level the build or
// the processor lacks).
const TGraphicsKernels& KernelsForLevel(TSimdLevel level);
// Forces a level for the whole process (tests, benchmarks, NOCTEVA_SIMD);
// a level the processor lacks falls back to the best it has.
void SetSimdLevel(TSimdLevel level);
TSimdLevel CurrentSimdLevel();
// Counts the changes of the table in use, so that what was chosen for one
// table (a translation map's path) is chosen again for another.
std::uint32_t KernelTableGeneration();

// ---- reference implementations
void Fade_ref(std::uint32_t* pixels, std::size_t count, int shift);
void Blend_ref(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
               std::uint32_t* dest, std::size_t count);
void Smooth_ref(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                std::size_t row);
void SmoothFade_ref(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                    std::size_t row, int shift);
void SmoothFadeRow_ref(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down,
                       std::uint32_t* dest, std::size_t count, int shift);
void Translate_ref(const std::uint32_t* src, const std::int32_t* map, const TTranslationStep* plan,
                   std::uint32_t* dest, std::size_t count);
void TranslateSeparable_ref(const std::uint32_t* src, const TSeparableMap& separable, std::uint32_t* dest);
void Refract_ref(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                 const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                 std::size_t total);
// The same formula without branches, over the signed tables (what the SSE2
// path falls back to).
void Refract_scalar(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                    const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                    std::size_t total);
// The differences -R..R that displace nothing in either direction (a real
// refraction index leaves differences below 8 in place), R at most 2047;
// -1 when even a difference of 0 displaces. Fast paths copy such pixels.
int RefractionStillRange(const TRefractionTables& tables);
void WaterStep_ref(const std::int16_t* current, std::int16_t* previous, std::size_t begin,
                   std::size_t end, std::size_t row);

// Tables of the fast levels (defined only in x86-64 builds).
const TGraphicsKernels& KernelsSse2();
const TGraphicsKernels& KernelsAvx2();
const TGraphicsKernels& KernelsAvx512();

} // namespace nocteva
