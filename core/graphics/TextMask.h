#pragma once
// Text as a coverage mask: drawn once through the toolkit when an effect
// starts, then stamped in a colour onto a raster every frame, at any
// position and, for growing and shrinking text, at any scale. Stamping is
// plain pixel work: it allocates nothing, so a moving text costs a frame no
// more than the pixels it covers.

#include "core/graphics/AlphaChannel.h"
#include "core/graphics/DIBRaster.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

// Draws Pixel (0x00RRGGBB) through Mask onto Dest with the mask's top-left
// at (X, Y), the mask stretched to Width x Height (its own size: 1:1), only
// inside Clip (inclusive, and inside Dest). Per colour byte the covered
// pixel is t = (d x (255 - c) + p x c) / 255 rounded, c the coverage, so
// full coverage gives the colour exactly and none leaves d. Below Weight
// 255 the text is blended over the raster as the alpha channel blends a
// raster with the text drawn on it: d + (((t - d) x Weight) >> 8). A
// stretched mask is sampled bilinearly; shrink it at most to half its size
// for clean edges.
void StampMask(TDIBRaster& Dest, const TAlphaChannel& Mask, std::int32_t X, std::int32_t Y, std::int32_t Width,
               std::int32_t Height, std::uint32_t Pixel, TRect Clip, int Weight = 255);

// ---- drawing part (nocteva_graphics_drawing)

// The coverage of Text drawn in Font with DrawText flags (alignment,
// tfNoPrefix, ...) into the rectangle from Origin LayoutWidth wide (lines
// are aligned within that width) down to the mask's bottom; a mask of any
// size is drawn piecewise, so the toolkit never needs a surface of the whole
// size. Everything outside the text is 0.
void RenderTextMask(TAlphaChannel& Mask, const TFont& Font, const std::string& Text, std::uint32_t Flags,
                    std::int32_t LayoutWidth, TPoint Origin = TPoint{});

// Text drawn as RenderTextMask draws it into a box of Box.X x Box.Y, with
// whatever of its glyphs reaches outside the box: an italic overhang, the
// hook of a "j" left of the first letter. Text is drawn without clipping, so
// the mask covers the box and all of that ink; Origin is where the box's
// top-left corner lies in the mask. Mask is none when Box has no area.
struct TTextInk {
    std::unique_ptr<TAlphaChannel> Mask;
    TPoint Origin;
};
TTextInk RenderTextInk(const TFont& Font, const std::string& Text, std::uint32_t Flags, std::int32_t LayoutWidth,
                       TPoint Box);

} // namespace nocteva
