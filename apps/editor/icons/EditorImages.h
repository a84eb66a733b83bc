#pragma once
// The editor's image list and the product icon, drawn from the SVG files
// beside this header (compiled in as resources). Every image is drawn on a
// 24-unit grid in one flat style, crisp at any size a tool bar, menu or list
// asks for; a disabled action gets a faded grey copy.

#include <QIcon>
#include <QString>

#include <array>

namespace nocteva {

// The image list has this many places; not every place has an image.
inline constexpr int EditorImageListSize = 36;

// The places that have an image: those the actions and the sequence kinds use.
inline constexpr std::array<int, 33> EditorImageIndices = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

// The image at INDEX; a null icon for a place without an image.
QIcon EditorImage(int index);

// The editor's application icon.
QIcon ProductIcon();

// The SVG file of the image at INDEX ("05-zoom-enlarge.svg"); empty for a
// place without an image.
QString EditorImageFileName(int index);

// An icon drawn from the SVG file at PATH (a file or a resource) at every
// size it is asked for. A null icon when the file is no readable SVG.
QIcon SvgIcon(const QString& path);

} // namespace nocteva
