#include "apps/player/XWindows.h"

#include "apps/player/ScreenSaverUtils.h"
#include "core/graphics/DIBRaster.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Clock.h"
#include "core/playback/ShowPlayer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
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
    // Told when the window goes, changes its size or shows again what was
    // hidden; selected before the window is looked at, so that nothing
    // happens unseen in between.
    GXError = 0;
    XSelectInput(FX->Connection, FWindow, StructureNotifyMask | ExposureMask);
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
    FWidth = attributes.width;
    FHeight = attributes.height;
    FX->Context = XCreateGC(FX->Connection, FWindow, 0, nullptr);
    try {
        FPlayer->Start();
        FStarted = true;
    } catch (const std::exception&) {
        // No sequences: the window is painted black once.
    }
    Paint(true);
    FTimer->start(0);
    return true;
}

bool TXScreenHost::HandleEvents()
{
    Display* display = FX->Connection;
    bool alive = true;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case DestroyNotify:
            if (event.xdestroywindow.window == FWindow)
                alive = false;
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == FWindow &&
                (event.xconfigure.width != FWidth || event.xconfigure.height != FHeight)) {
                FWidth = event.xconfigure.width;
                FHeight = event.xconfigure.height;
                FPaintWhole = true;
            }
            break;
        case Expose: FPaintWhole = true; break;
        default: break;
        }
    }
    // A request about the window failed: it went before we heard of it.
    return alive && GXError != BadWindow && GXError != BadDrawable;
}

bool TXScreenHost::Paint(bool Whole)
{
    if (FWidth <= 0 || FHeight <= 0)
        return true;
    if (FImage.width() != FWidth || FImage.height() != FHeight || !FX->Image) {
        FX->FreeImage();
        FImage = QImage(FWidth, FHeight, QImage::Format_RGB32);
        FImage.fill(Qt::black);
        FX->Image = XCreateImage(FX->Connection, FX->WindowVisual, static_cast<unsigned>(FX->Depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(FImage.bits()), static_cast<unsigned>(FWidth),
                                 static_cast<unsigned>(FHeight), 32, static_cast<int>(FImage.bytesPerLine()));
        if (!FX->Image)
            return true;
        FX->Image->byte_order = LSBFirst; // QImage's RGB32 in memory, on this machine
        Whole = true;
    }
    // As the show window lays out its animation: centred at its own size,
    // or stretched over the window.
    const TDIBRaster& raster = FPlayer->Raster();
    TAnimationRect r = LayoutAnimationRect(raster.Width(), raster.Height(), FUseStandardResolution,
                                           FInterpolateToFullscreen, FWidth, FHeight);
    r.Width = std::max(r.Width, 1);
    r.Height = std::max(r.Height, 1);
    if (raster.Width() > 0 && raster.Height() > 0)
        raster.StretchPaintTo(FImage, r.Left, r.Top, r.Width, r.Height, 0, 0, raster.Width(), raster.Height(),
                              TStretchMode::smColorOnColor);
    if (Whole)
        r = {0, 0, FWidth, FHeight};
    GXError = 0;
    XPutImage(FX->Connection, FWindow, FX->Context, FX->Image, r.Left, r.Top, r.Left, r.Top,
              static_cast<unsigned>(r.Width), static_cast<unsigned>(r.Height));
    XSync(FX->Connection, False);
    FPaintWhole = false;
    return GXError != BadWindow && GXError != BadDrawable;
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

bool TXScreenHost::HandleEvents()
{
    return false;
}

bool TXScreenHost::Paint(bool)
{
    return false;
}

void TXScreenHost::Stop()
{
    FTimer->stop();
}

#endif

TXScreenHost::TXScreenHost(const TScreenSaverProject& Project, const TScreenSaverUserProperties& User,
                           std::uint32_t WindowId)
    : FX(std::make_unique<TX>()), FPlayer(std::make_unique<TShowPlayer>()),
      FUseStandardResolution(User.UseStandardResolution), FInterpolateToFullscreen(User.InterpolateToFullscreen),
      FWindow(WindowId), FTimer(new QTimer(this))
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
    bool alive = HandleEvents();
    if (alive) {
        // Only a frame that changed is put on the screen; a still page is
        // painted again only when the X server lost it.
        const bool changed = FStarted && FPlayer->Tick();
        if (changed || FPaintWhole)
            alive = Paint(FPaintWhole);
    }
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
