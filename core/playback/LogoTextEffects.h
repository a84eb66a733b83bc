#pragma once
// The arithmetic of the logo, the flying text and the scroll text, apart
// from any window: how opaque an object is, where the flying text's frame
// lies in its flight area, how large the text is at a moment, where a
// scrolling text's band lies and how far it has come. Integer arithmetic
// throughout; products that could leave 32 bits are formed in 64.

#include "core/graphics/DIBRaster.h"
#include "core/playback/ScreenSaverSequences.h"

#include <cstdint>
#include <string>

namespace nocteva {

// ---- logo and flying text

// Whether an object is drawn through a blend (transparent or fading in)
// rather than pasted.
bool DrawsBlended(std::int32_t Transparency, bool FadeIn);

// The object's weight in a blend: 255 - Transparency x 255 div 100 (the
// percentage brought into 0..100), and with FadeIn growing from 0 at the
// start to that over the duration.
std::uint8_t ObjectWeight(std::int32_t Transparency, bool FadeIn, std::int32_t Elapsed, std::int32_t Duration);

// A flying text's box: the measured size, each coordinate at most twice the
// frame's.
TPoint ClampedTextSize(TPoint Measured, std::int32_t W, std::int32_t H);

// The area the flight path lives in: the frame with a margin of the text's
// size on each side, at most half the frame; the frame lies in it at
// ScreenOffset.
struct TFlightArea {
    std::int32_t Width = 0, Height = 0;
    TPoint ScreenOffset;
    bool operator==(const TFlightArea&) const = default;
};
TFlightArea FlightArea(TPoint TextSize, std::int32_t W, std::int32_t H);

// The text's size in percent of the font's at a moment of the scale effect:
// from 100 towards ScalePercent (Normal: then back at once; PingPong: and
// back again), Repeat + 1 times over the duration. A negative Repeat counts
// as 0; a mode from damaged data gives 100.
std::int32_t ScalePercent(TTextScaleFXMode Mode, std::int32_t ScaleFXPercent, std::int32_t Repeat,
                          std::int32_t Elapsed, std::int32_t Duration);

// The font height at a percentage (truncating; a character height, stored
// negative, stays negative).
std::int32_t ScaledFontHeight(std::int32_t FontHeight, std::int32_t Percent);

// Where a line of Width pixels starts in a box of BoxWidth pixels.
std::int32_t AlignedOffset(THorizontalAlignment Alignment, std::int32_t BoxWidth, std::int32_t Width);

// ---- scroll text

// The text as it scrolls: one line in the horizontal style (each line break,
// CR LF or a lone CR or LF, becomes one blank), as written in the vertical.
std::string ScrollTextLines(const std::string& Text, TScrollTextStyle Style);

// The text's rectangle for a text Extent (width of the longest line, height
// of all lines) at Position across a W x H frame: right = left + width,
// bottom = top + height; with ClampToFrame the scrolling edge ends at the
// frame's (right for the horizontal style, bottom for the vertical).
TRect ScrollTextRect(TPoint Extent, std::int32_t Position, TScrollTextStyle Style, std::int32_t W, std::int32_t H,
                     bool ClampToFrame);

// How far the text travels: from just outside one edge to just outside the
// opposite one.
std::int32_t ScrollDistance(TPoint Extent, TScrollTextStyle Style, std::int32_t W, std::int32_t H);

// The band the text scrolls in: its clamped rectangle inside the frame (a
// band wholly outside collapses onto the frame's last row or column).
TRect ScrollBand(TPoint Extent, std::int32_t Position, TScrollTextStyle Style, std::int32_t W, std::int32_t H);

// How far the text has come: Elapsed x Distance div Duration, all of it
// without a duration.
std::int32_t ScrollOffset(std::int32_t Elapsed, std::int32_t Duration, std::int32_t Distance);

// The text's top-left in the frame after Offset pixels.
TPoint ScrollTextOrigin(TScrollTextStyle Style, std::int32_t Offset, std::int32_t Position, std::int32_t W,
                        std::int32_t H);

} // namespace nocteva
