#pragma once
// A drawing surface over pixel memory that someone else owns: a QImage in
// Format_RGB32 wrapping the words 0x00RRGGBB in place, painted with QPainter.
// Text, fills, edges and pictures land directly in the caller's pixels.
//
// Colours here are platform colour values 0x00BBGGRR. Rectangles are the
// platform's: right and bottom edges exclusive. Painting through the surface
// writes 0xFF into the fourth byte of the pixels it touches; that byte
// carries no meaning in a raster.

#include "core/platform/Font.h"
#include "core/platform/Picture.h"

#include <QFont>
#include <QImage>

#include <cstdint>
#include <string>

class QPainter;

namespace nocteva {

// Converts a platform colour value 0x00BBGGRR, and back.
QColor PlatformColorToQColor(std::uint32_t color);
std::uint32_t QColorToPlatformColor(const QColor& color);

// The toolkit font of a font value.
QFont ToQFont(const TFont& font);

// Text flags of DrawText and of text measuring.
enum : std::uint32_t {
    tfLeft = 0x0000,
    tfCenter = 0x0001,
    tfRight = 0x0002,
    tfAlignMask = 0x0003,
    tfNoClip = 0x0100,
    tfCalcRect = 0x0400,
    tfNoPrefix = 0x0800,
};

// A platform rectangle, right and bottom exclusive.
struct TPlatformRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPlatformRect&) const = default;
};

enum class TBrushStyle { bsSolid, bsClear };

class TCanvas {
public:
    // Wraps width x height words at bits (rows of width words, no gaps).
    TCanvas(std::uint32_t* bits, int width, int height);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The image over the pixels; paint on it with a QPainter of your own when
    // the routines below do not suffice.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

    TFont Font;
    std::uint32_t BrushColor = 0x00FFFFFF;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;

    // Fills with the brush (a clear brush fills nothing).
    void FillRect(const TPlatformRect& r);
    // Writes text in the font at (x, y), the top-left of its cell; a solid
    // brush fills the text's cell first.
    void TextOut(int x, int y, const std::string& text);
    // Multi-line text in a rectangle. With tfCalcRect nothing is drawn: the
    // rectangle's right and bottom are set to fit the text. Gives the text's
    // height.
    int DrawText(const std::string& text, TPlatformRect& r, std::uint32_t flags);
    // A raised edge two pixels deep around the rectangle.
    void DrawEdgeRaised(const TPlatformRect& r);
    // Draws a picture with its top-left corner at (x, y), 1:1.
    void Draw(int x, int y, const QImage& picture);
    void Draw(int x, int y, const TPicture& picture);
    // Draws a picture stretched into the rectangle, without smoothing.
    void StretchDraw(const TPlatformRect& r, const QImage& picture);
    void StretchDraw(const TPlatformRect& r, const TPicture& picture);

private:
    QImage FImage;
};

// Size of the text's extent as the text call in calculate-rectangle mode
// gives it from the empty rectangle (width of the longest line, height of
// all lines), measured on one shared surface that exists from first use to
// program end.
QSize MeasureTextExtent(const TFont& font, const std::string& text, std::uint32_t flags);

} // namespace nocteva
