#pragma once
// A font as a value, free of the toolkit: the byte format, rasters and the
// model carry fonts without linking the drawing code.

#include <cstdint>
#include <string>

namespace nocteva {

// Font styles (bits).
enum : std::uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the system's classes describe one. Height < 0 is the character
// height in pixels, Height > 0 the cell height (character plus internal
// leading); 0 leaves the default size.
struct TFont {
    std::string Name = "DejaVu Sans";
    std::int32_t Height = -11;
    std::uint32_t Style = 0;
    std::uint32_t Color = 0x00000000;

    bool operator==(const TFont&) const = default;
};

} // namespace nocteva
