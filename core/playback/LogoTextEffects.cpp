/*
 * Computes, with no window involved, the numbers that the logo, flying-text and scroll-text
 * sequences draw with: blend weights, the flight area around the frame, the scale effect's
 * percentage, and a scroll text's band, travel and origin. Every function is pure. Values that
 * could leave 32 bits are formed in 64-bit integers and brought back through Clamped32, so damaged
 * inputs saturate instead of wrapping.
 */
#include "core/playback/LogoTextEffects.h"

#include <algorithm>
#include <limits>

namespace nocteva {

namespace {

// Saturates at the int32 limits, so a 64-bit 3000000000 becomes 2147483647.
std::int32_t Clamped32(std::int64_t v)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------- logo and flying text

bool DrawsBlended(std::int32_t Transparency, bool FadeIn)
{
    return Transparency > 0 || FadeIn;
}

// Example: Transparency 40 gives 255 - 40 x 255 / 100 = 153. With FadeIn, 500 ms into 1000 gives
// 153 x 500 / 1000 = 76. Elapsed is held to 0..Duration, so the weight never passes the base.
std::uint8_t ObjectWeight(std::int32_t Transparency, bool FadeIn, std::int32_t Elapsed, std::int32_t Duration)
{
    // A percentage from damaged data must not wrap the weight around.
    const std::int64_t base = 255 - std::int64_t{std::clamp(Transparency, 0, 100)} * 255 / 100;
    if (!FadeIn || Duration <= 0)
        return static_cast<std::uint8_t>(base);
    const std::int64_t e = std::clamp(Elapsed, 0, Duration);
    return static_cast<std::uint8_t>(base * e / Duration);
}

TPoint ClampedTextSize(TPoint Measured, std::int32_t W, std::int32_t H)
{
    return TPoint{Clamped32(std::clamp<std::int64_t>(Measured.X, 0, std::int64_t{W} * 2)),
                  Clamped32(std::clamp<std::int64_t>(Measured.Y, 0, std::int64_t{H} * 2))};
}

TFlightArea FlightArea(TPoint TextSize, std::int32_t W, std::int32_t H)
{
    // Each side is the frame plus twice the text, held between 1 and twice the frame. Frame 800
    // with text 100 gives 1000 and an offset of 100. Text 500 would give 1800, which is cut to
    // 1600 with an offset of 400.
    const auto side = [](std::int64_t frame, std::int64_t text) {
        return Clamped32(std::clamp<std::int64_t>(frame + 2 * text, 1, std::max<std::int64_t>(2 * frame, 1)));
    };
    TFlightArea a;
    a.Width = side(W, TextSize.X);
    a.Height = side(H, TextSize.Y);
    a.ScreenOffset = TPoint{(a.Width - W) / 2, (a.Height - H) / 2};
    return a;
}

std::int32_t ScalePercent(TTextScaleFXMode Mode, std::int32_t ScaleFXPercent, std::int32_t Repeat,
                          std::int32_t Elapsed, std::int32_t Duration)
{
    const std::int64_t times = std::int64_t{std::max(Repeat, 0)} + 1;
    const std::int64_t duration = std::max(Duration, 0);
    const std::int64_t elapsed = std::max(Elapsed, 0);
    const std::int64_t grow = std::int64_t{ScaleFXPercent} - 100;
    switch (Mode) {
    case TTextScaleFXMode::ftsmNormal: {
        // Duration 1000 with Repeat 1 gives periods of 1000 / 2 + 1 = 501. At 250 a 200 percent
        // effect shows 100 + 100 x 250 / 501 = 149, then drops to 100 at 501. The + 1 keeps the
        // period above zero when Duration is 0.
        const std::int64_t p = duration / times + 1;
        return Clamped32(100 + grow * (elapsed % p) / p);
    }
    case TTextScaleFXMode::ftsmPingPong: {
        // Here 1000 / 4 + 1 = 251. At 300 the odd half-period runs backwards: 100 + 100 x (251 -
        // 49) / 251 = 180.
        const std::int64_t p = duration / (times * 2) + 1;
        const std::int64_t m = elapsed % p;
        return Clamped32(100 + grow * ((elapsed / p) % 2 == 0 ? m : p - m) / p);
    }
    }
    return 100;
}

std::int32_t ScaledFontHeight(std::int32_t FontHeight, std::int32_t Percent)
{
    return Clamped32(std::int64_t{FontHeight} * Percent / 100);
}

std::int32_t AlignedOffset(THorizontalAlignment Alignment, std::int32_t BoxWidth, std::int32_t Width)
{
    switch (Alignment) {
    // A box of 300 and a line of 100 give 100 when centred and 200 when right-aligned. A line
    // wider than its box starts at a negative offset.
    case THorizontalAlignment::haCenter: return (BoxWidth - Width) / 2;
    case THorizontalAlignment::haRight: return BoxWidth - Width;
    default: return 0;
    }
}

// ---------------------------------------------------------------- scroll text

std::string ScrollTextLines(const std::string& Text, TScrollTextStyle Style)
{
    // "a\r\nb\nc" becomes "a b c"; the index skip below makes CR LF a single blank.
    if (Style != TScrollTextStyle::stsCharByCharHorizontal)
        return Text;
    std::string line;
    line.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            line += ' ';
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    return line;
}

TRect ScrollTextRect(TPoint Extent, std::int32_t Position, TScrollTextStyle Style, std::int32_t W, std::int32_t H,
                     bool ClampToFrame)
{
    const bool horizontal = Style == TScrollTextStyle::stsCharByCharHorizontal;
    // Horizontally, Position is the top row and the text runs right from x 0. Vertically, Position
    // is the left column and the text runs down from y 0. The W - 1, H - 1 corner is overwritten
    // just below.
    TRect r = horizontal ? TRect{0, Position, W - 1, H - 1} : TRect{Position, 0, W - 1, H - 1};
    r.Right = Clamped32(std::int64_t{r.Left} + Extent.X);
    r.Bottom = Clamped32(std::int64_t{r.Top} + Extent.Y);
    if (ClampToFrame)
        (horizontal ? r.Right : r.Bottom) = horizontal ? W - 1 : H - 1;
    return r;
}

std::int32_t ScrollDistance(TPoint Extent, TScrollTextStyle Style, std::int32_t W, std::int32_t H)
{
    const TRect r = ScrollTextRect(Extent, 0, Style, W, H, false);
    return Style == TScrollTextStyle::stsCharByCharHorizontal ? Clamped32(std::int64_t{RectWidth(r)} + W)
                                                              : Clamped32(std::int64_t{RectHeight(r)} + H);
}

TRect ScrollBand(TPoint Extent, std::int32_t Position, TScrollTextStyle Style, std::int32_t W, std::int32_t H)
{
    TRect r = ScrollTextRect(Extent, Position, Style, W, H, true);
    ClampRect(r, TRect{0, 0, W - 1, H - 1});
    return r;
}

std::int32_t ScrollOffset(std::int32_t Elapsed, std::int32_t Duration, std::int32_t Distance)
{
    // 2000 ms of 8000 over 1500 pixels gives 375.
    if (Duration <= 0)
        return Distance;
    // In 64 bits: a long text over a long time leaves 32.
    return Clamped32(std::int64_t{Elapsed} * Distance / Duration);
}

TPoint ScrollTextOrigin(TScrollTextStyle Style, std::int32_t Offset, std::int32_t Position, std::int32_t W,
                        std::int32_t H)
{
    // At offset 0 the text starts at x W (or y H), just past the frame's edge, and moves one pixel
    // left or up per offset pixel.
    if (Style == TScrollTextStyle::stsCharByCharHorizontal)
        return TPoint{Clamped32(std::int64_t{W} - Offset), Position};
    return TPoint{Position, Clamped32(std::int64_t{H} - Offset)};
}

} // namespace nocteva
