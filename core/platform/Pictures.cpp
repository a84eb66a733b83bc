/*
 * Decodes an image file into a TPicture whose pixels are 32 bits each, rows packed back to back,
 * and on failure leaves the picture alone and puts the reader's error text in reason.
 */
#include "core/platform/Picture.h"

#include <QImage>
#include <QImageReader>

#include <cstring>

namespace nocteva {

bool DecodePictureFile(const std::string& fileName, TPicture& picture, std::string& reason)
{
    QImageReader reader(QString::fromStdString(fileName));
    // The format is chosen from the file's bytes, so a file whose extension names another format
    // still decodes.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString().toStdString();
        return false;
    }
    // The formats painting works in: drawing them gives the pixels drawing
    // the decoder's own format gives.
    const bool alpha = image.hasAlphaChannel();
    // Both target formats take 4 bytes per pixel, which the row copy below relies on; without
    // alpha, RGB32 is used.
    image = std::move(image).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    picture.Width = image.width();
    picture.Height = image.height();
    picture.HasAlpha = alpha;
    picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
    // Rows are copied one at a time through constScanLine, so Pixels holds them packed at Width
    // pixels per row whatever stride the QImage keeps.
    for (int y = 0; y < picture.Height; ++y)
        std::memcpy(picture.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width),
                    image.constScanLine(y), static_cast<std::size_t>(picture.Width) * 4);
    return true;
}

} // namespace nocteva
