#pragma once
// The player's own dealings with X11 windows that are not its own: the
// host that paints the show's frames straight into a foreign window (the
// screensaver daemon's window or the root window for "-root", the window
// named by "-window-id ID" or "/p ID"). Without X11 (another platform, or a
// build without Xlib) there are no foreign windows.

#include <QObject>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

class QTimer;

namespace nocteva {

class TScreenSaverProject;
class TScreenSaverUserProperties;
class TShowPlayer;

// The window the daemon's convention names: $XSCREENSAVER_WINDOW when it
// holds a window id, else the root window; 0 without X.
std::uint32_t DaemonWindow();

// Plays the show into a foreign X window, laid out in it as the show window
// lays out its frame by the user's options: no mode switch, no input (the
// daemon ends the show with a signal), no sound and no movies. The window is
// painted when the frame changed and when the X server asks (exposed,
// resized); the application ends when the window is destroyed.
class TXScreenHost : public QObject {
public:
    TXScreenHost(const TScreenSaverProject& Project, const TScreenSaverUserProperties& User, std::uint32_t Window);
    ~TXScreenHost() override;

    // False, with the reason, when the window cannot be painted into.
    bool Start(std::string& error);
    void Stop();

private:
    void Frame();
    // False when the window is gone.
    bool HandleEvents();
    // The frame's place in the window, or the whole window.
    bool Paint(bool Whole);

    struct TX;
    std::unique_ptr<TX> FX;
    std::unique_ptr<TShowPlayer> FPlayer;
    const bool FUseStandardResolution;
    const bool FInterpolateToFullscreen;
    std::uint32_t FWindow;
    int FWidth = 0, FHeight = 0;
    QTimer* FTimer;
    QImage FImage;
    bool FStarted = false;
    bool FPaintWhole = true;
};

} // namespace nocteva
