#pragma once
// The screensaver command line and the rules of the show windows, as plain
// functions the tests call without a screen.
//
// The classic command line: the first argument's first letter (after an
// optional "-" or "/") picks the mode, the second argument is the parent
// window. On X11 the screensaver daemon's conventions come first: "-root"
// (or "--root") draws into the window named by $XSCREENSAVER_WINDOW, else
// into the root window; "-window-id ID" (or "--window-id ID") plays inside
// the window ID like the preview.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {

// SaverMode values.
enum : int {
    smConfigureL = 0, // the letter L: handled like configure
    smShow = 1,
    smPreview = 2,
    smConfigure = 3,
    smChangePassword = 4,
};

// Where a show or preview is drawn.
enum class TSaverHost {
    Classic,  // the mode's own window (preview: inside ParentWindow)
    Root,     // -root: $XSCREENSAVER_WINDOW, else the root window
    WindowId, // -window-id ID: inside that window, like the preview
};

struct TSaverCommandLine {
    int SaverMode = smConfigure;
    // The parent window (an X11 window id); 0 when absent or not a number.
    std::uint32_t ParentWindow = 0;
    TSaverHost Host = TSaverHost::Classic;
    bool operator==(const TSaverCommandLine&) const = default;
};

// A window handle: decimal, or hexadecimal after "0x" (as X11 tools print
// window ids); 0 for anything else, including values beyond 32 bits.
std::uint32_t ParseWindowHandle(std::string_view text);

// The arguments after the program name.
TSaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& args);

// ---- input during the full-screen show

// The mouse rule of the show: a move ends it when the pointer went more than
// 10 pixels in x or y from the last recorded position. The first move only
// records; a position with x or y of 0 is recorded but is no reference.
class TShowInput {
public:
    static constexpr int MouseThreshold = 10;
    // True when this move ends the show.
    bool MouseMoved(int X, int Y);
    int LastMouseX() const { return FLastX; }
    int LastMouseY() const { return FLastY; }

private:
    int FLastX = 0;
    int FLastY = 0;
};

// ---- layout of the animation in its window

struct TAnimationRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TAnimationRect&) const = default;
};

// At its own resolution W x H, centred, when the user keeps the desktop
// resolution without stretching and the window is large enough; otherwise
// stretched over the window, one pixel short at the right and the bottom.
TAnimationRect LayoutAnimationRect(int W, int H, bool UseStandardResolution, bool InterpolateToFullscreen,
                                   int WindowWidth, int WindowHeight);

// ---- the web link offered after the show

// What the player may open for a web-link address: only http and https
// links. An address without a scheme gets "http://" in front; any other
// scheme is refused. Surrounding blanks are ignored.
struct TWebLinkTarget {
    bool Allowed = false;
    std::string Url;    // the link to open when allowed
    std::string Scheme; // the refused scheme, lower case
    bool operator==(const TWebLinkTarget&) const = default;
};
TWebLinkTarget WebLinkTarget(std::string_view address);

// What may really be opened for a web-link address: WebLinkTarget's link,
// checked again as the browser will parse it (strictly, http or https, with
// a host). Not allowed with a Scheme: that scheme is refused; not allowed
// without one: the address is no valid link (an empty one included).
TWebLinkTarget OpenableWebLink(std::string_view address);

} // namespace nocteva
