#pragma once
// The player's own dealings with X11 windows that are not its own: the size
// of a foreign window, and the display-mode host of the screensaver daemon
// ("-root"), which paints the show's frames straight into the daemon's
// window or the root window. Without X11 (another platform, or a build
// without Xlib) there are no foreign windows.

#include <QObject>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

class QTimer;

namespace nocteva {

class TScreenSaverProject;
class TShowPlayer;

// The size of the X window; false when there is no such window (or no X).
bool ForeignWindowSize(std::uint32_t window, int& width, int& height);

// The window the daemon's convention names: $XSCREENSAVER_WINDOW when it
// holds a window id, else the root window; 0 without X.
std::uint32_t DaemonWindow();

// Plays the show into a foreign X window, stretched to it: no mode switch,
// no input (the daemon ends the show with a signal), no sound and no movies.
// Ends the application when the window goes away.
class TXScreenHost : public QObject {
public:
    TXScreenHost(const TScreenSaverProject& Project, std::uint32_t Window);
    ~TXScreenHost() override;

    // False, with the reason, when the window cannot be painted into.
    bool Start(std::string& error);
    void Stop();

private:
    void Frame();
    bool Paint();

    struct TX;
    std::unique_ptr<TX> FX;
    std::unique_ptr<TShowPlayer> FPlayer;
    std::uint32_t FWindow;
    QTimer* FTimer;
    QImage FImage;
    bool FStarted = false;
};

} // namespace nocteva
