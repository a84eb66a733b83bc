/*
 * Clears a page raster to one colour, then draws an optional picture at the given offset through
 * the page's canvas.
 */
#include "core/playback/SlideEffects.h"

#include "core/graphics/DIBRaster.h"
#include "core/platform/DrawingSurface.h"


namespace nocteva {

void ComposePage(TDIBRaster& Page, std::uint32_t Color, const TPicture* Picture, std::int32_t Left, std::int32_t Top)
{
    Page.Clear(ColorToPixel(Color));
    if (Picture && !Picture->Empty() && Page.Canvas())
        Page.Canvas()->Draw(Left, Top, *Picture);
}

} // namespace nocteva
