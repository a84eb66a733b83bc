#pragma once
// A decoded picture in memory of our own: what the media of a project hold
// once their file was decoded, and what canvases draw.

#include <cstdint>
#include <string>
#include <vector>

namespace nocteva {

struct TPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Whether the picture has an alpha channel: then the pixels are
    // 0xAARRGGBB with the colour premultiplied by the alpha, else 0xFFRRGGBB.
    bool HasAlpha = false;
    // Rows top-down, Width words each, no gaps.
    std::vector<std::uint32_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const
    {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

// Decodes a picture file, its format told by its content (the name's
// extension does not count). False, with the decoder's reason, when the file
// holds no picture this system can decode.
bool DecodePictureFile(const std::string& fileName, TPicture& picture, std::string& reason);

} // namespace nocteva
