#pragma once
// Screenshots of an X server's root window, as xwd writes it (32-bit
// pixels, least significant byte first), for the tests of programs on Xvfb.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nocteva::test {

struct TScreenshot {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels; // 0x00RRGGBB
    std::uint32_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Empty (no width) when xwd failed or wrote another format.
inline TScreenshot XScreenshot(const std::string& display)
{
    TScreenshot shot;
    QProcess xwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    xwd.setProcessEnvironment(env);
    xwd.start("xwd", {"-root", "-silent"});
    if (!xwd.waitForFinished(10000))
        return shot;
    const QByteArray d = xwd.readAllStandardOutput();
    if (d.size() < 100)
        return shot;
    const auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + 4 * i;
        return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const std::size_t start = headerSize + 12u * colours;
    // Pixels of three or four bytes (a server may pack a depth of 24 into
    // three bytes and still pad its lines as if they held four).
    const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || std::size_t(bytesPerPixel) * width > bytesPerLine ||
        byteOrder != 0 || start + std::size_t(bytesPerLine) * height > std::size_t(d.size()))
        return shot;
    shot.Width = static_cast<int>(width);
    shot.Height = static_cast<int>(height);
    shot.Pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + start + y * bytesPerLine + bytesPerPixel * x;
            shot.Pixels[std::size_t(y) * width + x] = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        }
    return shot;
}

// Waits up to 15 s for the screen to fulfil the condition; the last screenshot.
inline TScreenshot WaitForXScreen(const std::string& display, const std::function<bool(const TScreenshot&)>& condition)
{
    QElapsedTimer timer;
    timer.start();
    TScreenshot shot;
    do {
        shot = XScreenshot(display);
        if (shot.Width > 0 && condition(shot))
            break;
        QThread::msleep(100);
    } while (timer.elapsed() < 15000);
    return shot;
}

} // namespace nocteva::test
