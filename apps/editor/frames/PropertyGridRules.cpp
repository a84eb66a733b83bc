/*
 * Reads typed texts as whole numbers and turns values into the grid's display texts.
 * IsWholeNumberText is the only parser: IntegerOfText, and through it DurationOfText, falls back
 * to a default whenever it refuses a text. Captions and the empty pick-list text pass their keys
 * through TranslateText.
 */
#include "apps/editor/frames/PropertyGridRules.h"

#include "core/translation/MessageRoutines.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace nocteva {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::int32_t IntegerOfText(std::string_view text, std::int32_t defaultValue)
{
    std::int32_t value = defaultValue;
    return IsWholeNumberText(text, value) ? value : defaultValue;
}

// Only spaces and tabs count as blanks; a sign with no digits, inner blanks or any other character
// is refused.
bool IsWholeNumberText(std::string_view text, std::int32_t& result)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // The bound is INT32_MAX + 1, so "-2147483648" gets through and is negated to INT32_MIN,
        // while "2147483648" passes here but fails the range check below; stopping early keeps
        // long digit strings from overflowing 64 bits.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

std::int64_t DurationOfText(std::string_view tenths)
{
    // Tenths to milliseconds, e.g. "15" gives 15 * 1000 / 10 = 1500, and "abc" gives 80, that is
    // 8000.
    return std::int64_t{IntegerOfText(tenths, DefaultDurationTenths)} * 1000 / 10;
}

std::int32_t ClampedTo(std::int64_t value, std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, high));
}

std::string ColorText(std::uint32_t color)
{
    // The value keeps red in its lowest byte; people read colours as
    // #RRGGBB.
    char text[8];
    // Bytes are taken from the low end, e.g. 0x00FF8000 gives red 00, green 80, blue FF, so
    // "#0080FF"; the buffer holds seven characters plus the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(color & 0xFF),
                  static_cast<unsigned>((color >> 8) & 0xFF), static_cast<unsigned>((color >> 16) & 0xFF));
    return text;
}

std::string FontText(std::string_view name, std::int32_t points)
{
    return std::string(name) + ", " + std::to_string(points);
}

std::string PropertyCaptionText(std::string_view captionKey, bool readOnly)
{
    std::string text = TranslateText(captionKey);
    if (readOnly)
        text += " (" + TranslateText("dicReadonly") + ")";
    return text;
}

std::string NothingSelectedText()
{
    return "< " + TranslateText("dicNothingSelected") + " >";
}

} // namespace nocteva
