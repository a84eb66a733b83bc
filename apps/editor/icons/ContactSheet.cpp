// nocteva_icon_sheet: draws the editor's images into one PNG, to look at the
// set as a whole: each image at 16, 24 and 48 pixels (16 also enlarged
// three times, pixel by pixel) and disabled, on a light and on a dark tool
// bar, and the whole set in a row as a tool bar shows it.
//
//   nocteva_icon_sheet [--from FOLDER] [OUTPUT_FOLDER]
//
// OUTPUT_FOLDER defaults to $NOCTEVA_ICON_SHEET_DIR; the sheet is
// editor-images.png there, beside editor-images-16px.png and
// editor-images-24px.png with the small sizes enlarged pixel by pixel. With --from, the SVG files are read from FOLDER
// (the source folder apps/editor/icons) instead of the compiled-in copies, so
// a drawing can be looked at without building.

#include "apps/editor/icons/EditorImages.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using namespace nocteva;

const QColor kLight(0xF3, 0xF3, 0xF3);
const QColor kDark(0x2B, 0x2D, 0x31);

struct TEntry {
    QString Label;
    QIcon Icon;
};

constexpr int kRowHeight = 56;
constexpr int kLabelWidth = 34;
// 16, 16 enlarged, 24, 48, disabled 24, with gaps.
constexpr int kPanelWidth = 8 + 16 + 8 + 48 + 8 + 24 + 8 + 48 + 8 + 24 + 8;
constexpr int kColumnWidth = kLabelWidth + 2 * kPanelWidth + 12;

void DrawPanel(QPainter& painter, const QIcon& icon, int x, int y, const QColor& background)
{
    painter.fillRect(x, y, kPanelWidth, kRowHeight, background);
    const int middle = y + kRowHeight / 2;
    int left = x + 8;
    painter.drawPixmap(left, middle - 8, icon.pixmap(16, 16));
    left += 16 + 8;
    const QImage small = icon.pixmap(16, 16).toImage();
    QImage backed(16, 16, QImage::Format_RGB32);
    backed.fill(background);
    QPainter(&backed).drawImage(0, 0, small);
    painter.drawImage(QRect(left, middle - 24, 48, 48), backed);
    left += 48 + 8;
    painter.drawPixmap(left, middle - 12, icon.pixmap(24, 24));
    left += 24 + 8;
    painter.drawPixmap(left, middle - 24, icon.pixmap(48, 48));
    left += 48 + 8;
    painter.drawPixmap(left, middle - 12, icon.pixmap(QSize(24, 24), QIcon::Disabled));
}

QImage DrawSheet(const std::vector<TEntry>& entries)
{
    const int rows = int(entries.size() + 1) / 2;
    const int barHeight = 2 * (24 + 16) + 4 * 8;
    const int barWidth = 8 + int(entries.size()) * 30;
    const int width = std::max(2 * kColumnWidth, barWidth);
    QImage sheet(width, barHeight + 8 + rows * (kRowHeight + 4), QImage::Format_RGB32);
    sheet.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The set in a row, as a tool bar shows it: 24 and 16 pixels.
    int y = 0;
    for (const QColor& background : {kLight, kDark}) {
        painter.fillRect(0, y, width, 24 + 16 + 3 * 8, background);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            painter.drawPixmap(8 + int(i) * 30, y + 8, entries[i].Icon.pixmap(24, 24));
            painter.drawPixmap(12 + int(i) * 30, y + 8 + 24 + 8, entries[i].Icon.pixmap(16, 16));
        }
        y += 24 + 16 + 3 * 8 + 4;
    }
    y += 4;

    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int x = int(i) / rows * kColumnWidth;
        const int top = y + int(i) % rows * (kRowHeight + 4);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, top, kLabelWidth - 4, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         entries[i].Label);
        DrawPanel(painter, entries[i].Icon, x + kLabelWidth, top, kLight);
        DrawPanel(painter, entries[i].Icon, x + kLabelWidth + kPanelWidth, top, kDark);
    }
    return sheet;
}

// The images at SIZE pixels, each enlarged pixel by pixel to judge the
// pixels themselves: light bar on top, dark bar below.
QImage DrawEnlarged(const std::vector<TEntry>& entries, int size)
{
    constexpr int kPerRow = 8;
    const int zoom = 96 / size;
    const int cell = size * zoom + 12;
    const int rows = int(entries.size() + kPerRow - 1) / kPerRow;
    QImage sheet(kPerRow * cell + 12, 2 * rows * cell + 36, QImage::Format_RGB32);
    sheet.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    int top = 6;
    for (const QColor& background : {kLight, kDark}) {
        painter.fillRect(6, top, kPerRow * cell, rows * cell, background);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int x = 12 + int(i) % kPerRow * cell;
            const int y = top + 6 + int(i) / kPerRow * cell;
            QImage backed(size, size, QImage::Format_RGB32);
            backed.fill(background);
            QPainter(&backed).drawPixmap(0, 0, entries[i].Icon.pixmap(size, size));
            painter.drawImage(QRect(x, y, size * zoom, size * zoom), backed);
            painter.setPen(background == kLight ? Qt::black : Qt::white);
            painter.drawText(x + 1, y + 11, entries[i].Label);
        }
        top += rows * cell + 24;
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString from;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--from")) {
        from = arguments.at(1);
        arguments = arguments.mid(2);
    }
    QString output = arguments.value(0, qEnvironmentVariable("NOCTEVA_ICON_SHEET_DIR"));
    if (output.isEmpty() || output.startsWith(QLatin1Char('-')) || arguments.size() > 1) {
        std::fprintf(stderr, "usage: nocteva_icon_sheet [--from SOURCE_FOLDER] [OUTPUT_FOLDER]\n"
                             "  OUTPUT_FOLDER defaults to $NOCTEVA_ICON_SHEET_DIR\n");
        return 2;
    }

    std::vector<TEntry> entries;
    for (const int index : EditorImageIndices) {
        const QIcon icon = from.isEmpty()
                               ? EditorImage(index)
                               : SvgIcon(from + QStringLiteral("/images/") + EditorImageFileName(index));
        entries.push_back({QString::number(index), icon});
    }
    entries.push_back({QStringLiteral("app"),
                       from.isEmpty() ? ProductIcon() : SvgIcon(from + QStringLiteral("/nocteva.svg"))});
    for (const TEntry& entry : entries)
        if (entry.Icon.isNull())
            std::fprintf(stderr, "nocteva_icon_sheet: image %s cannot be drawn\n", qPrintable(entry.Label));

    QDir().mkpath(output);
    const std::pair<QString, QImage> sheets[] = {
        {QStringLiteral("editor-images.png"), DrawSheet(entries)},
        {QStringLiteral("editor-images-16px.png"), DrawEnlarged(entries, 16)},
        {QStringLiteral("editor-images-24px.png"), DrawEnlarged(entries, 24)},
    };
    for (const auto& [name, sheet] : sheets) {
        const QString path = QDir(output).filePath(name);
        if (!sheet.save(path)) {
            std::fprintf(stderr, "nocteva_icon_sheet: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
