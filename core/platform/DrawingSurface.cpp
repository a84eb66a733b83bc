/*
 * Converts platform colours and fonts to Qt values and paints through TCanvas into a QImage that
 * wraps the caller's pixel words in place. Each painting method opens its own QPainter, reads the
 * canvas's Font, BrushColor and BrushStyle at that moment, and ends painting when it returns.
 * DrawText in tfCalcRect mode and MeasureTextExtent both measure through Extent, so they agree for
 * the same font, text and flags.
 */
#include "core/platform/DrawingSurface.h"

#include <QFontMetrics>
#include <QPainter>

#include <memory>
#include <mutex>

namespace nocteva {

QColor PlatformColorToQColor(std::uint32_t color)
{
    // The low byte is red: 0x00336699 gives red 0x99, green 0x66, blue 0x33, and the fourth byte
    // is ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

std::uint32_t QColorToPlatformColor(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue()) << 16;
}

QFont ToQFont(const TFont& font)
{
    QFont f(QString::fromStdString(font.Name));
    // Either sign becomes the absolute value as a pixel size, so -11 and 11 both give 11 pixels; 0
    // keeps the QFont default.
    if (font.Height != 0)
        f.setPixelSize(font.Height < 0 ? -font.Height : font.Height);
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    return f;
}

namespace {

int QtFlags(std::uint32_t flags)
{
    int q = Qt::AlignTop;
    // Only the two alignment bits decide, and both bits set (3) falls back to left, as none set
    // does.
    switch (flags & tfAlignMask) {
    case tfCenter: q |= Qt::AlignHCenter; break;
    case tfRight: q |= Qt::AlignRight; break;
    default: q |= Qt::AlignLeft; break;
    }
    if (flags & tfNoClip)
        q |= Qt::TextDontClip;
    // Without tfNoPrefix, '&' marks a mnemonic: "&File" shows "File" with the F underlined.
    if (!(flags & tfNoPrefix))
        q |= Qt::TextShowMnemonic;
    return q;
}

// Right and bottom are exclusive, so {10, 20, 30, 25} becomes a 20 by 5 rectangle at (10, 20).
QRect ToQRect(const TPlatformRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

QSize Extent(const QFontMetrics& fm, const QString& text, std::uint32_t flags)
{
    if (text.isEmpty())
        return QSize(0, 0);
    // Alignment is dropped and clipping turned off, so the size depends only on the text's lines,
    // measured from an empty rectangle at the origin.
    const QRect b = fm.boundingRect(QRect(0, 0, 0, 0), QtFlags(flags & ~tfAlignMask) | Qt::TextDontClip, text);
    return b.size();
}

} // namespace

// No copy is made: the image uses the caller's buffer with a stride of width words, so the buffer
// must outlive the canvas.
TCanvas::TCanvas(std::uint32_t* bits, int width, int height)
    : FImage(reinterpret_cast<uchar*>(bits), width, height, width * 4, QImage::Format_RGB32)
{
}

void TCanvas::FillRect(const TPlatformRect& r)
{
    if (BrushStyle == TBrushStyle::bsClear)
        return;
    QPainter p(&FImage);
    p.fillRect(ToQRect(r), PlatformColorToQColor(BrushColor));
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    const QString s = QString::fromStdString(text);
    QPainter p(&FImage);
    p.setFont(ToQFont(Font));
    const QFontMetrics fm = p.fontMetrics();
    // The cell's width is the text's advance and its height the font's line height; the baseline
    // lies ascent pixels below y.
    const QRect cell(x, y, fm.horizontalAdvance(s), fm.height());
    if (BrushStyle == TBrushStyle::bsSolid)
        p.fillRect(cell, PlatformColorToQColor(BrushColor));
    p.setPen(PlatformColorToQColor(Font.Color));
    p.drawText(QPoint(x, y + fm.ascent()), s);
}

int TCanvas::DrawText(const std::string& text, TPlatformRect& r, std::uint32_t flags)
{
    const QString s = QString::fromStdString(text);
    QPainter p(&FImage);
    p.setFont(ToQFont(Font));
    if (flags & tfCalcRect) {
        const QSize e = Extent(p.fontMetrics(), s, flags);
        r.Right = r.Left + e.width();
        r.Bottom = r.Top + e.height();
        // Gives the measured height without painting; only r's right and bottom change.
        return e.height();
    }
    // A solid brush fills the whole rectangle, not only where the text lands.
    if (BrushStyle == TBrushStyle::bsSolid)
        p.fillRect(ToQRect(r), PlatformColorToQColor(BrushColor));
    p.setPen(PlatformColorToQColor(Font.Color));
    QRect drawn;
    p.drawText(ToQRect(r), QtFlags(flags), s, &drawn);
    return drawn.height();
}

void TCanvas::DrawEdgeRaised(const TPlatformRect& r)
{
    // Outer ring light/dark shadow, inner ring highlight/shadow, as a raised
    // button face is drawn.
    const QColor light(0xE3, 0xE3, 0xE3), darkShadow(0x69, 0x69, 0x69);
    const QColor highlight(0xFF, 0xFF, 0xFF), shadow(0xA0, 0xA0, 0xA0);
    QPainter p(&FImage);
    // Each ring is one pixel wide; its bottom and right lines are painted last, so two corners
    // take the bottomRight colour, and a ring without area is skipped.
    auto ring = [&p](int l, int t, int rr, int b, const QColor& topLeft, const QColor& bottomRight) {
        if (rr - l <= 0 || b - t <= 0)
            return;
        p.fillRect(QRect(l, t, rr - l, 1), topLeft);
        p.fillRect(QRect(l, t, 1, b - t), topLeft);
        p.fillRect(QRect(l, b - 1, rr - l, 1), bottomRight);
        p.fillRect(QRect(rr - 1, t, 1, b - t), bottomRight);
    };
    ring(r.Left, r.Top, r.Right, r.Bottom, light, darkShadow);
    ring(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, highlight, shadow);
}

void TCanvas::Draw(int x, int y, const QImage& picture)
{
    QPainter p(&FImage);
    p.drawImage(QPoint(x, y), picture);
}

void TCanvas::StretchDraw(const TPlatformRect& r, const QImage& picture)
{
    QPainter p(&FImage);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(ToQRect(r), picture);
}

namespace {
// The picture's words seen as an image, without a copy.
QImage ImageOf(const TPicture& picture)
{
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                  static_cast<qsizetype>(picture.Width) * 4,
                  picture.HasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
} // namespace

void TCanvas::Draw(int x, int y, const TPicture& picture)
{
    // A picture with zero or negative width or height draws nothing.
    if (!picture.Empty())
        Draw(x, y, ImageOf(picture));
}

void TCanvas::StretchDraw(const TPlatformRect& r, const TPicture& picture)
{
    if (!picture.Empty())
        StretchDraw(r, ImageOf(picture));
}

QSize MeasureTextExtent(const TFont& font, const std::string& text, std::uint32_t flags)
{
    // One small surface shared by every measurement, made on first use.
    static std::once_flag once;
    static std::unique_ptr<QImage> surface;
    // call_once creates the image exactly once, even when threads measure at the same time.
    std::call_once(once, [] { surface = std::make_unique<QImage>(1, 1, QImage::Format_RGB32); });
    const QFontMetrics fm(ToQFont(font), surface.get());
    return Extent(fm, QString::fromStdString(text), flags);
}

} // namespace nocteva
