#include "apps/editor/icons/EditorImages.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>
#include <utility>

namespace nocteva {
namespace {

struct TImageFile {
    int Index;
    const char* FileName;
};

// Index order; the files lie in images/ and are compiled in under
// :/nocteva/editor/images.
constexpr TImageFile kImageFiles[] = {
    {0, "00-new-project.svg"},
    {1, "01-open-project.svg"},
    {2, "02-save-project.svg"},
    {3, "03-undo.svg"},
    {4, "04-zoom-reduce.svg"},
    {5, "05-zoom-enlarge.svg"},
    {6, "06-quit.svg"},
    {7, "07-help.svg"},
    {8, "08-about.svg"},
    {9, "09-screensaver-settings.svg"},
    {10, "10-create-setup.svg"},
    {11, "11-picture.svg"},
    {12, "12-redo.svg"},
    {13, "13-movie.svg"},
    {14, "14-preview.svg"},
    {15, "15-personal-data.svg"},
    {16, "16-create-screensaver.svg"},
    {19, "19-delete-sequence.svg"},
    {20, "20-scroll-text.svg"},
    {21, "21-move-earlier.svg"},
    {22, "22-move-later.svg"},
    {23, "23-center.svg"},
    {24, "24-logo.svg"},
    {25, "25-delete-path-point.svg"},
    {26, "26-center-horizontally.svg"},
    {27, "27-center-vertically.svg"},
    {28, "28-particle-effect.svg"},
    {29, "29-flying-text.svg"},
    {30, "30-preview-sequence.svg"},
    {31, "31-pause.svg"},
    {32, "32-empty-screen.svg"},
    {33, "33-duplicate-sequence.svg"},
    {34, "34-install-screensaver.svg"},
};
constexpr bool FilesMatchIndices()
{
    if (std::size(kImageFiles) != EditorImageIndices.size())
        return false;
    for (std::size_t i = 0; i < EditorImageIndices.size(); ++i)
        if (kImageFiles[i].Index != EditorImageIndices[i] || EditorImageIndices[i] >= EditorImageListSize)
            return false;
    return true;
}
static_assert(FilesMatchIndices(), "one file per listed index, in index order");

// Grey at this share of the opacity: clearly off on light and dark bars.
constexpr qreal kDisabledOpacity = 0.45;

QImage Greyed(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = qGray(pixel);
            line[x] = qRgba(grey, grey, grey, qRound(qAlpha(pixel) * kDisabledOpacity));
        }
    }
    return result;
}

// Draws the SVG itself rather than through Qt's icon plugin, so that the
// images need nothing but the SVG module and disabled images look the same
// everywhere. Pixmaps are kept per size and mode: tool bars ask often.
class TSvgIconEngine final : public QIconEngine {
public:
    explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer) : Renderer(std::move(renderer)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
        if (const auto found = Pixmaps.constFind(key); found != Pixmaps.constEnd())
            return *found;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Square images keep their shape in a rectangle that is not.
            const int side = std::min(size.width(), size.height());
            Renderer->render(&painter, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
        }
        if (mode == QIcon::Disabled)
            image = Greyed(image);
        QPixmap result = QPixmap::fromImage(image);
        Pixmaps.insert(key, result);
        return result;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new TSvgIconEngine(Renderer); }

    QString key() const override { return QStringLiteral("NoctevaSvg"); }

    bool isNull() override { return !Renderer->isValid(); }

private:
    std::shared_ptr<QSvgRenderer> Renderer;
    QHash<QString, QPixmap> Pixmaps;
};

// The images are made once per application: the engines keep their pixmaps,
// and the sequence list asks for an image for every row it paints. The cache
// goes with the application, before the pixmaps could outlive it.
struct TIconCache {
    std::array<QIcon, EditorImageListSize> Images;
    QIcon Product;
};

TIconCache& IconCache()
{
    static TIconCache cache;
    static const bool cleared = [] {
        qAddPostRoutine([] { IconCache() = {}; });
        return true;
    }();
    (void)cleared;
    return cache;
}

} // namespace

QIcon SvgIcon(const QString& path)
{
    auto renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer->isValid())
        return {};
    return QIcon(new TSvgIconEngine(std::move(renderer)));
}

QString EditorImageFileName(int index)
{
    for (const TImageFile& file : kImageFiles)
        if (file.Index == index)
            return QString::fromLatin1(file.FileName);
    return {};
}

QIcon EditorImage(int index)
{
    const QString fileName = EditorImageFileName(index);
    if (fileName.isEmpty())
        return {};
    QIcon& icon = IconCache().Images[std::size_t(index)];
    if (icon.isNull())
        icon = SvgIcon(QStringLiteral(":/nocteva/editor/images/") + fileName);
    return icon;
}

QIcon ProductIcon()
{
    QIcon& icon = IconCache().Product;
    if (icon.isNull())
        icon = SvgIcon(QStringLiteral(":/nocteva/editor/nocteva.svg"));
    return icon;
}

} // namespace nocteva
