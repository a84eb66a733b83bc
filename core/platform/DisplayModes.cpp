/*
 * Lists, reads and switches screen modes. Under X11 with RandR, one process-wide TRandR keeps its
 * own server connection and answers from the server's screen configuration, which it fetches
 * afresh and frees on each query. Otherwise the toolkit's primary screen gives a single mode whose
 * SizeIndex stays -1, so it cannot be switched to. The mode in force before the first successful
 * switch is saved in GOriginal, and RestoreDefaultDisplayMode switches back to it and clears the
 * flag, so a later switch saves afresh.
 */
#include "core/platform/DisplayModes.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef NOCTEVA_HAVE_XRANDR
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

#include <cstdlib>

namespace nocteva {

namespace {

// The mode the toolkit reports for its primary screen.
bool ToolkitMode(TDisplayMode& mode)
{
    if (!qGuiApp)
        return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = screen->size();
    mode = TDisplayMode{};
    mode.Width = size.width();
    mode.Height = size.height();
    // A depth of 24 or more counts as 32 bits per pixel; a depth of 16 stays 16.
    mode.BitsPerPixel = screen->depth() >= 24 ? 32 : screen->depth();
    // The rate is truncated, so 59.94 Hz becomes 59.
    mode.Frequency = static_cast<std::int32_t>(screen->refreshRate());
    return true;
}

#ifdef NOCTEVA_HAVE_XRANDR
// The name of the X display the toolkit runs on, which need not be $DISPLAY
// (the program may have been given -display); empty when unknown.
QByteArray ToolkitDisplayName()
{
#if QT_CONFIG(xcb)
    // Without xcb support, or off X11, the name stays empty and XOpenDisplay falls back to
    // $DISPLAY.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display* display = x11->display())
            return QByteArray(DisplayString(display));
#endif
    return {};
}

// Our own connection to the X server, only when the toolkit itself runs on X11,
// and to the same display.
class TRandR {
public:
    TRandR()
    {
        // On any other platform FDisplay stays null, so Available is false and every caller falls
        // back to the toolkit mode.
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const QByteArray name = ToolkitDisplayName();
        FDisplay = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (!FDisplay)
            return;
        int eventBase, errorBase;
        // Without the extension the connection is closed at once, and the object reads as
        // unavailable.
        if (!XRRQueryExtension(FDisplay, &eventBase, &errorBase)) {
            XCloseDisplay(FDisplay);
            FDisplay = nullptr;
            return;
        }
        FRoot = DefaultRootWindow(FDisplay);
        const int depth = DefaultDepth(FDisplay, DefaultScreen(FDisplay));
        FBitsPerPixel = depth >= 24 ? 32 : depth;
    }
    ~TRandR()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool Available() const { return FDisplay != nullptr; }

    std::vector<TDisplayMode> Modes()
    {
        std::vector<TDisplayMode> modes;
        XRRScreenConfiguration* config = XRRGetScreenInfo(FDisplay, FRoot);
        if (!config)
            return modes;
        int sizeCount = 0;
        XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
        for (int s = 0; s < sizeCount; ++s) {
            int rateCount = 0;
            short* rates = XRRConfigRates(config, s, &rateCount);
            auto add = [&](short rate) {
                TDisplayMode m;
                m.Width = sizes[s].width;
                m.Height = sizes[s].height;
                m.BitsPerPixel = FBitsPerPixel;
                m.Frequency = rate;
                m.SizeIndex = s;
                m.Rate = rate;
                modes.push_back(m);
            };
            // A size that lists no rates still appears once, with rate 0, which Switch accepts for
            // any rate of that size.
            if (rateCount == 0)
                add(0);
            for (int r = 0; r < rateCount; ++r)
                add(rates[r]);
        }
        XRRFreeScreenConfigInfo(config);
        return modes;
    }

    bool Current(TDisplayMode& mode)
    {
        XRRScreenConfiguration* config = XRRGetScreenInfo(FDisplay, FRoot);
        if (!config)
            return false;
        Rotation rotation;
        const SizeID id = XRRConfigCurrentConfiguration(config, &rotation);
        int sizeCount = 0;
        XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
        // The current id is checked against the size count before indexing; an id outside the list
        // yields false.
        const bool ok = id < sizeCount;
        if (ok) {
            mode = TDisplayMode{};
            mode.Width = sizes[id].width;
            mode.Height = sizes[id].height;
            mode.BitsPerPixel = FBitsPerPixel;
            mode.Frequency = XRRConfigCurrentRate(config);
            mode.SizeIndex = id;
            // The rate is stored again, narrowed to 16 bits, so that the mode can be handed back
            // to Switch.
            mode.Rate = static_cast<std::int16_t>(mode.Frequency);
        }
        XRRFreeScreenConfigInfo(config);
        return ok;
    }

    // The server's sizes may have changed since the list was made (an output
    // lost a mode), so the mode is looked up again by its size and rate: a
    // stale size index could name another size, or one the server rejects.
    bool Switch(const TDisplayMode& mode)
    {
        XRRScreenConfiguration* config = XRRGetScreenInfo(FDisplay, FRoot);
        if (!config)
            return false;
        int sizeCount = 0;
        XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
        int size = -1;
        // The first size whose width and height match and which offers the rate is chosen; rate 0
        // matches any such size.
        for (int s = 0; s < sizeCount && size < 0; ++s) {
            if (sizes[s].width != mode.Width || sizes[s].height != mode.Height)
                continue;
            int rateCount = 0;
            short* rates = XRRConfigRates(config, s, &rateCount);
            bool offered = mode.Rate == 0;
            for (int r = 0; r < rateCount && !offered; ++r)
                offered = rates[r] == mode.Rate;
            if (offered)
                size = s;
        }
        bool switched = false;
        if (size >= 0) {
            Rotation rotation;
            XRRConfigCurrentConfiguration(config, &rotation);
            // The rotation in force is passed back unchanged, and a positive rate also sets the
            // refresh rate.
            const Status status = mode.Rate > 0
                ? XRRSetScreenConfigAndRate(FDisplay, config, FRoot, size, rotation, mode.Rate, CurrentTime)
                : XRRSetScreenConfig(FDisplay, config, FRoot, size, rotation, CurrentTime);
            // XSync waits until the server has handled the request.
            XSync(FDisplay, False);
            switched = status == RRSetConfigSuccess;
        }
        XRRFreeScreenConfigInfo(config);
        return switched;
    }

private:
    Display* FDisplay = nullptr;
    Window FRoot = 0;
    int FBitsPerPixel = 32;
};

TRandR& RandR()
{
    // The object is built on first use, so the X connection opens at the first display-mode call
    // and closes at program exit.
    static TRandR randr;
    return randr;
}

// The mode before our first switch, to go back to.
bool GSwitched = false;
TDisplayMode GOriginal;
#endif

} // namespace

std::vector<TDisplayMode> EnumerateDisplayModes()
{
#ifdef NOCTEVA_HAVE_XRANDR
    if (RandR().Available()) {
        // An empty RandR list falls back to the toolkit's single mode.
        auto modes = RandR().Modes();
        if (!modes.empty())
            return modes;
    }
#endif
    TDisplayMode current;
    if (ToolkitMode(current))
        return {current};
    return {};
}

bool CurrentDisplayMode(TDisplayMode& mode)
{
#ifdef NOCTEVA_HAVE_XRANDR
    if (RandR().Available() && RandR().Current(mode))
        return true;
#endif
    return ToolkitMode(mode);
}

bool DisplayModeSwitchingAvailable()
{
#ifdef NOCTEVA_HAVE_XRANDR
    return RandR().Available();
#else
    return false;
#endif
}

bool SwitchDisplayMode(const TDisplayMode& mode)
{
#ifdef NOCTEVA_HAVE_XRANDR
    // Toolkit modes (SizeIndex -1) are refused before the server is asked.
    if (!RandR().Available() || mode.SizeIndex < 0)
        return false;
    // A failed attempt leaves GSwitched false, so the next attempt saves the mode in force again.
    if (!GSwitched) {
        if (!RandR().Current(GOriginal))
            return false;
    }
    if (!RandR().Switch(mode))
        return false;
    GSwitched = true;
    return true;
#else
    (void)mode;
    return false;
#endif
}

bool RestoreDefaultDisplayMode()
{
#ifdef NOCTEVA_HAVE_XRANDR
    if (!GSwitched)
        return true;
    // On failure GSwitched stays true, so a later call tries the same original mode again.
    if (!RandR().Switch(GOriginal))
        return false;
    GSwitched = false;
    return true;
#else
    return true;
#endif
}

} // namespace nocteva
