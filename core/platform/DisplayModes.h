#pragma once
// Display modes of the screen the programs run on. Under X11 the modes and
// the switch come from the RandR extension; where the display server offers
// no switching (Wayland, the offscreen platform, a server without RandR) the
// list holds only the current mode and every switch reports failure, so the
// player shows its frame stretched instead.

#include <cstdint>
#include <vector>

namespace nocteva {

// Display flags.
enum : std::uint32_t { dmGrayscale = 1, dmInterlaced = 2 };

struct TDisplayMode {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 0;
    std::int32_t Frequency = 0; // Hz; 0 unknown, 1 the hardware default
    std::uint32_t DisplayFlags = 0;
    // The server's size index and rate when the list was made; SizeIndex -1
    // for a mode that cannot be switched to. A switch looks the size up again
    // by width, height and rate, as the server's sizes may have changed.
    std::int32_t SizeIndex = -1;
    std::int16_t Rate = 0;
};

// Every mode the display offers, in the server's order; at least the current
// mode when a screen exists.
std::vector<TDisplayMode> EnumerateDisplayModes();
// The mode in force; false when there is no screen at all.
bool CurrentDisplayMode(TDisplayMode& mode);
// Whether the display server can switch modes at all.
bool DisplayModeSwitchingAvailable();
// Switches for this program's lifetime; false when it did not happen.
bool SwitchDisplayMode(const TDisplayMode& mode);
// Back to the mode that was in force before the first switch; true when
// nothing had been switched.
bool RestoreDefaultDisplayMode();

} // namespace nocteva
