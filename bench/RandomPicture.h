#pragma once
// A picture file of random pixels for the benchmarks that play sequences.

#include <QDir>
#include <QImage>

#include <random>
#include <string>

namespace nocteva::bench {

// A picture file of random opaque pixels in the temporary folder, written
// once per NAME.
inline std::string RandomPictureFile(int width, int height, const std::string& name)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 g(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, g() | 0xFF000000u);
    const QString path = QDir::tempPath() + "/" + QString::fromStdString(name);
    picture.save(path);
    return path.toStdString();
}

} // namespace nocteva::bench
