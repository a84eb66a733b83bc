#include "core/playback/SlideEffects.h"

#include "core/graphics/DIBRaster.h"
#include "core/platform/DrawingSurface.h"

#include <QImage>

namespace nocteva {

void ComposePage(TDIBRaster& Page, std::uint32_t Color, const QImage* Picture, std::int32_t Left, std::int32_t Top)
{
    Page.Clear(ColorToPixel(Color));
    if (Picture && !Picture->isNull() && Page.Canvas())
        Page.Canvas()->Draw(Left, Top, *Picture);
}

} // namespace nocteva
