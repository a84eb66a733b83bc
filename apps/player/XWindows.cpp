#include "apps/player/XWindows.h"

#include "apps/player/ScreenSaverUtils.h"
#include "core/graphics/DIBRaster.h"
#include "core/platform/Clock.h"
#include "core/playback/ShowPlayer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <exception>

namespace nocteva {
namespace {
// The process clock, named before Xlib takes the name CurrentTime for a macro.
std::uint32_t ProcessTime()
{
    return CurrentTime();
}
} // namespace
} // namespace nocteva

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#ifdef NOCTEVA_PLAYER_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace nocteva {

#ifdef NOCTEVA_PLAYER_X11
namespace {

// Our own connection to the toolkit's X server; X errors about a foreign
// window that went away are answered, not fatal.
int GXError = 0;

Display* XDisplay()
{
    static Display* display = [] {
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
            return static_cast<Display*>(nullptr);
        XSetErrorHandler([](Display*, XErrorEvent* e) {
            GXError = e->error_code;
            return 0;
        });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

} // namespace

bool ForeignWindowSize(std::uint32_t window, int& width, int& height)
{
    Display* display = XDisplay();
    if (!display || !window)
        return false;
    GXError = 0;
    XWindowAttributes attributes{};
    const bool ok = XGetWindowAttributes(display, window, &attributes) != 0 && GXError == 0;
    if (!ok)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

std::uint32_t DaemonWindow()
{
    Display* display = XDisplay();
    if (!display)
        return 0;
    if (const char* named = std::getenv("XSCREENSAVER_WINDOW"))
        if (const std::uint32_t window = ParseWindowHandle(named))
            return window;
    return static_cast<std::uint32_t>(DefaultRootWindow(display));
}

struct TXScreenHost::TX {
    Display* Connection = nullptr;
    GC Context = nullptr;
    Visual* WindowVisual = nullptr;
    int Depth = 0;
    // Over the pixels of the host's image, made again when its size changes.
    XImage* Image = nullptr;

    void FreeImage()
    {
        if (!Image)
            return;
        Image->data = nullptr; // the pixels are the QImage's
        XDestroyImage(Image);
        Image = nullptr;
    }
};

bool TXScreenHost::Start(std::string& error)
{
    FX->Connection = XDisplay();
    if (!FX->Connection) {
        error = "no X11 display to draw on";
        return false;
    }
    GXError = 0;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(FX->Connection, FWindow, &attributes) || GXError) {
        error = "there is no window " + std::to_string(FWindow) + " to draw into";
        return false;
    }
    // The frame is put as 32-bit pixels 0x00RRGGBB: the window must take them.
    Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->c_class != TrueColor ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
        error = "the window's visual is not 24-bit true colour";
        return false;
    }
    FX->WindowVisual = visual;
    FX->Depth = attributes.depth;
    FX->Context = XCreateGC(FX->Connection, FWindow, 0, nullptr);
    try {
        FPlayer->Start();
        FStarted = true;
    } catch (const std::exception&) {
        // No sequences: the window is painted black once.
    }
    Paint();
    FTimer->start(0);
    return true;
}

bool TXScreenHost::Paint()
{
    int width = 0, height = 0;
    if (!ForeignWindowSize(FWindow, width, height))
        return false;
    if (width <= 0 || height <= 0)
        return true;
    if (FImage.width() != width || FImage.height() != height || !FX->Image) {
        FX->FreeImage();
        FImage = QImage(width, height, QImage::Format_RGB32);
        FImage.fill(Qt::black);
        FX->Image = XCreateImage(FX->Connection, FX->WindowVisual, static_cast<unsigned>(FX->Depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(FImage.bits()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, static_cast<int>(FImage.bytesPerLine()));
        if (!FX->Image)
            return true;
        FX->Image->byte_order = LSBFirst; // QImage's RGB32 in memory, on this machine
    }
    const TDIBRaster& raster = FPlayer->Raster();
    if (raster.Width() > 0 && raster.Height() > 0)
        raster.StretchPaintTo(FImage, 0, 0, width, height, 0, 0, raster.Width(), raster.Height(),
                              TStretchMode::smColorOnColor);
    GXError = 0;
    XPutImage(FX->Connection, FWindow, FX->Context, FX->Image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XSync(FX->Connection, False);
    return GXError == 0;
}

void TXScreenHost::Stop()
{
    FTimer->stop();
    if (FStarted)
        FPlayer->StopAll();
    FStarted = false;
    FX->FreeImage();
    if (FX->Context) {
        XFreeGC(FX->Connection, FX->Context);
        FX->Context = nullptr;
    }
}

#else

bool ForeignWindowSize(std::uint32_t, int&, int&)
{
    return false;
}

std::uint32_t DaemonWindow()
{
    return 0;
}

struct TXScreenHost::TX {};

bool TXScreenHost::Start(std::string& error)
{
    error = "this player was built without X11";
    return false;
}

bool TXScreenHost::Paint()
{
    return false;
}

void TXScreenHost::Stop()
{
    FTimer->stop();
}

#endif

TXScreenHost::TXScreenHost(const TScreenSaverProject& Project, std::uint32_t WindowId)
    : FX(std::make_unique<TX>()), FPlayer(std::make_unique<TShowPlayer>()), FWindow(WindowId),
      FTimer(new QTimer(this))
{
    FPlayer->SetAudioDisabled(true);
    FPlayer->SetMoviesDisabled(true);
    FPlayer->FillFromProject(Project);
    FTimer->setSingleShot(true);
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, [this] { Frame(); });
}

TXScreenHost::~TXScreenHost()
{
    Stop();
}

void TXScreenHost::Frame()
{
    int width = 0, height = 0;
    const bool alive = FStarted ? !FPlayer->Tick() || Paint() : ForeignWindowSize(FWindow, width, height);
    if (!alive) {
        // The window is gone: so is the show.
        Stop();
        QCoreApplication::quit();
        return;
    }
    const std::uint32_t since = ProcessTime() - FPlayer->LastFrameTime();
    FTimer->start(!FStarted ? 500 : since >= 21 ? 1 : static_cast<int>(21 - since));
}

} // namespace nocteva
