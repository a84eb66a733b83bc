// Reference implementations of the pixel kernels: they define the results
// every fast path must reproduce word for word.
#include "core/graphics/Kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nocteva {

namespace {

// Scales each of blue, green and red by (2^shift - 1) / 2^shift, rounding down, and drops the top
// byte. With shift 3, 200 becomes (1600 - 200) >> 3 = 175. A channel of 1 becomes 0, so faint
// colours go fully dark. Shift 0 clears every channel.
inline std::uint32_t FadeWord(std::uint32_t p, int shift)
{
    std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    // Subtracting before the shift keeps the multiply to a shift and a subtraction. b << shift
    // must stay within 32 bits.
    b = ((b << shift) - b) >> shift;
    g = ((g << shift) - g) >> shift;
    r = ((r << shift) - r) >> shift;
    return (r << 16) | (g << 8) | b;
}

// Blue and red share one word (four sums of 255 stay below bit 10), green
// goes alone.
inline std::uint32_t SmoothWord(const std::uint32_t* src, std::size_t i, std::size_t row)
{
    // The caller must keep i at least one row and one word from both ends of src, because all four
    // neighbours are read unchecked.
    const std::uint32_t up = src[i - row], left = src[i - 1], right = src[i + 1], down = src[i + row];
    const std::uint32_t rb = ((up & 0xFF00FF) + (left & 0xFF00FF) + (right & 0xFF00FF) + (down & 0xFF00FF)) >> 2;
    const std::uint32_t g = ((up & 0xFF00) + (left & 0xFF00) + (right & 0xFF00) + (down & 0xFF00)) >> 2;
    // Each mask drops the bits that the shared shift moved in from the next field. For example,
    // red's two low bits land in bits 14 and 15, and green's fraction lands in bits 6 and 7.
    return (rb & 0xFF00FF) | (g & 0xFF00);
}

} // namespace

// Fades in place, one word at a time. A count of zero leaves the buffer untouched.
void Fade_ref(std::uint32_t* pixels, std::size_t count, int shift)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = FadeWord(pixels[i], shift);
}

// Mixes a toward b per channel, where a weight of 0 gives b exactly. Even 255 falls just short of
// a: with ca = 255, cb = 0 and w = 255, d = 65025 >> 8 = 254. The top byte of each output is zero.
void Blend_ref(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
               std::uint32_t* dest, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t w = weights[i];
        const std::uint32_t pa = a[i], pb = b[i];
        std::uint32_t out = 0;
        // The loop covers blue, green and red at bits 0, 8 and 16. Alpha is skipped.
        for (int s = 0; s < 24; s += 8) {
            const std::int32_t ca = (pa >> s) & 0xFF, cb = (pb >> s) & 0xFF;
            // The shift floors, so the sum always stays within 0..255.
            const std::int32_t d = ((ca - cb) * w) >> 8;
            // With ca = 0, cb = 10 and w = 255, d = -2550 >> 8 = -10, so the result is 0 and never
            // negative.
            out |= static_cast<std::uint32_t>((cb + d) & 0xFF) << s;
        }
        dest[i] = out;
    }
}

// Reads only src and writes only dest, so every result uses unsmoothed neighbours whatever the
// order. Begin and end must keep all neighbours in range.
void Smooth_ref(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                std::size_t row)
{
    for (std::size_t i = begin; i < end; ++i)
        dest[i] = SmoothWord(src, i, row);
}

// Equivalent to Smooth_ref followed by Fade_ref, but in one pass and without an intermediate
// buffer.
void SmoothFade_ref(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                    std::size_t row, int shift)
{
    for (std::size_t i = begin; i < end; ++i)
        dest[i] = FadeWord(SmoothWord(src, i, row), shift);
}

// Gives the same words as SmoothFade_ref, but takes the three rows as separate pointers. For this
// reason mid[-1] and mid[count] must be readable.
void SmoothFadeRow_ref(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down,
                       std::uint32_t* dest, std::size_t count, int shift)
{
    // The row's neighbours one word to each side (the words around a row
    // belong to it): an index of x - 1 would wrap round at x = 0.
    const std::uint32_t* left = mid - 1;
    const std::uint32_t* right = mid + 1;
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t u = up[x], l = left[x], r = right[x], d = down[x];
        const std::uint32_t rb = ((u & 0xFF00FF) + (l & 0xFF00FF) + (r & 0xFF00FF) + (d & 0xFF00FF)) >> 2;
        const std::uint32_t g = ((u & 0xFF00) + (l & 0xFF00) + (r & 0xFF00) + (d & 0xFF00)) >> 2;
        dest[x] = FadeWord((rb & 0xFF00FF) | (g & 0xFF00), shift);
    }
}

// The map holds a byte offset into src for each output pixel. The plan argument plays no part in
// the result.
void Translate_ref(const std::uint32_t* src, const std::int32_t* map, const TTranslationStep* /*plan*/,
                   std::uint32_t* dest, std::size_t count)
{
    // Byte offsets need not be whole pixels: the word is copied, not read
    // through a pointer that may be misaligned.
    const auto* base = reinterpret_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(dest + i, base + map[i], 4);
}

// The output pixel (x, y) is taken from source row Rows[y] and column Columns[x]. Both images use
// Width as their row length.
void TranslateSeparable_ref(const std::uint32_t* src, const TSeparableMap& separable, std::uint32_t* dest)
{
    const std::size_t w = separable.Width;
    for (std::size_t y = 0; y < separable.Height; ++y) {
        // The row index is widened before multiplying so that large images do not overflow.
        const std::uint32_t* from = src + static_cast<std::size_t>(separable.Rows[y]) * w;
        std::uint32_t* to = dest + y * w;
        for (std::size_t x = 0; x < w; ++x)
            to[x] = from[separable.Columns[x]];
    }
}

// For each group of 16 map entries, tries to fit all their source pixels into one window of 4 rows
// by 32 columns. A group that fits gets First, Column and Lanes filled in. Any other group keeps
// First = -1. The count % 16 trailing entries get no step. Returns how many groups fit.
std::size_t PlanWindows(const std::int32_t* map, std::size_t width, std::size_t count, TWindowStep* steps)
{
    std::size_t planned = 0;
    const bool usable = width >= 32 && count <= std::size_t(INT32_MAX);
    // If the image is unusable, n becomes 0 so that every p < n test fails.
    const auto w = static_cast<std::uint32_t>(usable ? width : 1), n = static_cast<std::uint32_t>(usable ? count : 0);
    for (std::size_t step = 0; step < count / 16; ++step) {
        const std::int32_t* m = map + step * 16;
        TWindowStep s{};
        s.First = -1;
        // Each entry's source row and column, one division each.
        std::uint32_t rows[16], columns[16];
        bool fits = usable;
        for (std::size_t k = 0; k < 16 && fits; ++k) {
            // An entry must be a non-negative, word-aligned byte offset to a pixel below count.
            // The first entry that fails ends the loop.
            const auto p = static_cast<std::uint32_t>(m[k]) / 4;
            fits = m[k] >= 0 && m[k] % 4 == 0 && p < n;
            rows[k] = p / w;
            columns[k] = p - rows[k] * w;
        }
        if (fits) {
            const std::uint32_t top = *std::min_element(rows, rows + 16), bottom = *std::max_element(rows, rows + 16);
            const std::uint32_t left = *std::min_element(columns, columns + 16);
            const std::uint32_t right = *std::max_element(columns, columns + 16);
            if (bottom - top < 4 && right - left < 32) {
                // The window start is clamped so that all 32 columns stay inside the row. With w =
                // 40, left = 20 and right = 35, the start is 8 and the column offsets run from 12
                // to 27.
                const std::uint32_t column = std::min(left, w - 32);
                s.First = static_cast<std::int32_t>(top * w + column);
                for (std::size_t k = 0; k < 16; ++k) {
                    s.Column[k] = static_cast<std::uint8_t>(columns[k] - column);
                    // Lanes[r] is a bitmask of the entries whose source lies r rows below top.
                    s.Lanes[rows[k] - top] = static_cast<std::uint16_t>(s.Lanes[rows[k] - top] | (1u << k));
                }
                ++planned;
            }
        }
        steps[step] = s;
    }
    return planned;
}

// Rewrites each group of 16 byte offsets as at most three pixel shifts (source index minus output
// index). Lanes[g] marks the entries that use Shift[g]. A group with a misaligned offset, or one
// needing a fourth shift, is stored zeroed and is not counted.
std::size_t PlanTranslation(const std::int32_t* map, std::size_t count, TTranslationStep* plan)
{
    std::size_t planned = 0;
    for (std::size_t step = 0; step < count / 16; ++step) {
        TTranslationStep s{};
        int groups = 0;
        for (std::size_t k = 0; k < 16; ++k) {
            const std::size_t i = step * 16 + k;
            if (map[i] % 4 != 0) {
                groups = -1;
                break;
            }
            // If map[i] = 4 * (i + 5) everywhere, every entry gets shift 5 and Lanes[0] = 0xFFFF.
            const auto shift = static_cast<std::int32_t>(static_cast<std::int64_t>(map[i] / 4) - static_cast<std::int64_t>(i));
            int g = 0;
            while (g < groups && s.Shift[g] != shift)
                ++g;
            if (g == groups) {
                if (groups == 3) {
                    groups = -1;
                    break;
                }
                s.Shift[groups++] = shift;
            }
            s.Lanes[g] = static_cast<std::uint16_t>(s.Lanes[g] | (1u << k));
        }
        plan[step] = groups < 0 ? TTranslationStep{} : s;
        planned += groups > 0;
    }
    return planned;
}

// For each 16 output columns, reads the row shift of the source column x - columnShift. If the
// shifts span fewer than 8 values, records the lowest and sorts the columns into Lanes by their
// offset from it. Otherwise Rows stays 0 and Lanes stays empty.
void ShiftGroups(const std::int32_t* rowShift, std::size_t width, std::int32_t columnShift, TShiftGroup* groups)
{
    const auto w = static_cast<std::int64_t>(width);
    for (std::size_t g = 0; g < width / 16; ++g) {
        std::int64_t shift[16];
        std::int64_t low = INT64_MAX, high = INT64_MIN;
        for (int k = 0; k < 16; ++k) {
            const std::int64_t x = static_cast<std::int64_t>(g * 16) + k - columnShift;
            // INT64_MAX marks a source column outside the row. Such columns are left out of low
            // and high.
            shift[k] = x >= 0 && x < w ? rowShift[x] : INT64_MAX;
            if (shift[k] != INT64_MAX) {
                low = std::min(low, shift[k]);
                high = std::max(high, shift[k]);
            }
        }
        // A group whose columns all fall outside the row gets low = high = 0.
        if (low > high)
            low = high = 0;
        TShiftGroup s{static_cast<std::int32_t>(low), 0, {}};
        if (high - low < 8) {
            s.Rows = static_cast<std::int32_t>(high - low + 1);
            for (int k = 0; k < 16; ++k) {
                // Shifts 3, 5 and 4 give low = 3 and Rows = 3. Outside columns go into Lanes[0].
                const std::int64_t row = shift[k] == INT64_MAX ? 0 : shift[k] - low;
                s.Lanes[row] = static_cast<std::uint16_t>(s.Lanes[row] | (1u << k));
            }
        }
        groups[g] = s;
    }
}

namespace {
// A height difference reduced to the table's range, keeping its sign.
inline std::int32_t ReduceDifference(std::int32_t d) { return d % 2048; }
} // namespace

// Each pixel copies the source pixel displaced by table offsets chosen from the height slope to
// the right and below. A pixel whose source lands outside 0..total keeps its old dest value.
void Refract_ref(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                 const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                 std::size_t total)
{
    const std::int32_t* offsets = tables.Offsets;
    const auto w = static_cast<std::int64_t>(row);
    for (std::size_t i = begin; i < end; ++i) {
        const std::int32_t h = heights[i];
        const std::int32_t dx = ReduceDifference(heights[i + 1] - h);
        const std::int32_t dy = ReduceDifference(heights[i + row] - h);
        // The tables are indexed by differences from -2047 to 2047. For example, -3000 reduces to
        // -952.
        std::int64_t ox = offsets[dx];
        if (dx < 0)
            ox = -ox;
        std::int64_t oy = offsets[dy] * w;
        if (dy < 0)
            oy = -oy;
        const std::int64_t j = static_cast<std::int64_t>(i) + ox + oy;
        if (j >= 0 && j < static_cast<std::int64_t>(total))
            dest[i] = src[j];
    }
}

// Uses SignedColumns and SignedRows, which already include the sign and the row stride, so each
// pixel costs two lookups and one add.
void Refract_scalar(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                    const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                    std::size_t total)
{
    const auto n = static_cast<std::int64_t>(total);
    for (std::size_t i = begin; i < end; ++i) {
        const std::int32_t h = heights[i];
        const std::int64_t j = static_cast<std::int64_t>(i) + tables.SignedColumns[ReduceDifference(heights[i + 1] - h)] +
                               tables.SignedRows[ReduceDifference(heights[i + row] - h)];
        // One unsigned comparison covers both ends.
        if (static_cast<std::uint64_t>(j) < static_cast<std::uint64_t>(n))
            dest[i] = src[j];
    }
}

// Finds the largest r for which every difference from -r to r moves no pixel. Returns -1 if a
// difference of zero already moves one. For example, if ±1 and ±2 are still but 3 is not, the
// result is 2. The result is capped at 2047, the reduced range.
int RefractionStillRange(const TRefractionTables& tables)
{
    auto still = [&](int d) { return tables.SignedColumns[d] == 0 && tables.SignedRows[d] == 0; };
    if (!still(0))
        return -1;
    int range = 0;
    while (range < 2047 && still(range + 1) && still(-range - 1))
        ++range;
    return range;
}

// Computes the next height from four neighbours of current minus the older height, writing it over
// previous. For this reason current and previous must not overlap.
void WaterStep_ref(const std::int16_t* current, std::int16_t* previous, std::size_t begin,
                   std::size_t end, std::size_t row)
{
    for (std::size_t i = begin; i < end; ++i) {
        // Division by 2 truncates toward zero, while the damping shift floors. So v = 100 damps to
        // 94, but -100 damps to -93.
        std::int32_t v = (current[i - row] + current[i + row] + current[i + 1] + current[i - 1]) / 2 - previous[i];
        v -= v >> 4; // damping by a sixteenth, the shift floors
        previous[i] = static_cast<std::int16_t>(v);
    }
}

} // namespace nocteva
