#pragma once
// Composing a page: the background colour, and on a picture slide the
// picture on it, unscaled, clipped by the page and with its own transparency.
// Done once when the page starts; every frame only copies the result.

#include <cstdint>

namespace nocteva {

class TDIBRaster;
struct TPicture;

// Fills the page with the platform colour (0x00BBGGRR) and draws the picture
// (when given and not empty) with its top-left corner at (Left, Top).
void ComposePage(TDIBRaster& Page, std::uint32_t Color, const TPicture* Picture, std::int32_t Left, std::int32_t Top);

} // namespace nocteva
