/*
 * Checks the editor's icon set against its index list. Each used index must give an icon that is
 * still clear on light and dark tool bars at 16 and 24 pixels, and the product icon at application
 * sizes. DistinctPixels lays an image over a bar colour and counts the pixels that reach a
 * contrast of 3:1 with that colour. Unused indexes must give null icons, disabled icons must be
 * grey and more transparent, and pixmaps must follow the device pixel ratio.
 */
#include "apps/editor/icons/EditorImages.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace nocteva {
namespace {

// Tool bars of both kinds the images must be clear on.
const QColor kLightBar(0xF3, 0xF3, 0xF3);
const QColor kDarkBar(0x2B, 0x2D, 0x31);

// Converts a colour to relative luminance, from 0 for black to 1 for white. Each sRGB channel is
// linearised first and then weighted.
double Luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

// Pixels of IMAGE, laid over BACKGROUND, that stand out from it with the
// contrast asked of graphics one must make out (3:1 in relative luminance).
int DistinctPixels(const QImage& image, const QColor& background)
{
    QImage backed(image.size(), QImage::Format_RGB32);
    backed.fill(background);
    {
        // The painter ends when it leaves this scope, before any pixel of BACKED is read.
        QPainter painter(&backed);
        painter.drawImage(0, 0, image);
    }
    const double ground = Luminance(background.rgb());
    int count = 0;
    for (int y = 0; y < backed.height(); ++y)
        for (int x = 0; x < backed.width(); ++x) {
            const double pixel = Luminance(backed.pixel(x, y));
            // The contrast ratio counts the lighter colour over the darker one, each plus 0.05.
            // Black on white gives 1.05 / 0.05 = 21.
            if ((std::max(pixel, ground) + 0.05) / (std::min(pixel, ground) + 0.05) >= 3.0)
                ++count;
        }
    return count;
}

TEST(EditorImages, EveryUsedIndexDrawsAnImageClearOnLightAndDarkBars)
{
    for (const int index : EditorImageIndices) {
        SCOPED_TRACE(index);
        const QIcon icon = EditorImage(index);
        ASSERT_FALSE(icon.isNull());
        for (const int size : {16, 24}) {
            const QImage image = icon.pixmap(size, size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            // A sixteenth of the square stands out on either bar: an image
            // drawn only in dark or only in light colours has next to nothing
            // on one of them.
            EXPECT_GE(DistinctPixels(image, kLightBar), size * size / 16) << size;
            EXPECT_GE(DistinctPixels(image, kDarkBar), size * size / 16) << size;
        }
    }
}

TEST(EditorImages, PlacesWithoutAnImageGiveANullIcon)
{
    // The range runs one place past each end of the list, so places on both sides of it are
    // checked too.
    for (int index = -1; index <= EditorImageListSize; ++index) {
        const bool used = std::find(EditorImageIndices.begin(), EditorImageIndices.end(), index)
                          != EditorImageIndices.end();
        EXPECT_EQ(EditorImage(index).isNull(), !used) << index;
        EXPECT_EQ(EditorImageFileName(index).isEmpty(), !used) << index;
    }
    EXPECT_TRUE(SvgIcon(QStringLiteral(":/nocteva/editor/no-such-image.svg")).isNull());
}

TEST(EditorImages, DisabledImagesAreFadedGrey)
{
    const QIcon icon = EditorImage(14);
    const QImage normal = icon.pixmap(QSize(24, 24), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(disabled.size(), normal.size());
    bool coloured = false;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb before = normal.pixel(x, y);
            const QRgb after = disabled.pixel(x, y);
            // Set once any normal pixel has red unequal to blue. This shows the image has colour,
            // so the grey checks below test something.
            coloured = coloured || qRed(before) != qBlue(before);
            EXPECT_EQ(qRed(after), qGreen(after));
            EXPECT_EQ(qGreen(after), qBlue(after));
            // Disabled alpha must be strictly lower. The floor of 1 lets a fully transparent pixel
            // pass with alpha 0.
            EXPECT_LT(qAlpha(after), std::max(qAlpha(before), 1));
        }
    EXPECT_TRUE(coloured);
}

TEST(EditorImages, DrawWithTheScreensPixelDensity)
{
    // At device pixel ratio 2, a 24 × 24 request gives 48 × 48 device pixels and keeps a logical
    // size of 24 × 24.
    const QPixmap image = EditorImage(2).pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(24, 24));
}

TEST(EditorImages, ProductIconDrawsAtApplicationIconSizes)
{
    const QIcon icon = ProductIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // At least half the square must stand out on the light bar, at each of the three sizes.
        EXPECT_GE(DistinctPixels(image, kLightBar), size * size / 2) << size;
    }
}

} // namespace
} // namespace nocteva
