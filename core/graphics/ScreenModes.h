#pragma once
// The catalogue of display modes and the screen-mode switch of the player.
// The modes themselves come from the platform layer (RandR under X11, the
// current mode alone where nothing can be switched).

#include "core/graphics/DIBRaster.h"
#include "core/platform/DisplayModes.h"

#include <string>
#include <vector>

namespace nocteva {

// "1024x768, 32 bit, 75 Hz, colored, non interlaced"; the " Hz" part only
// when the frequency is not 0.
std::string ScreenModeText(const TDisplayMode& Mode);

struct TScreenModeList {
    std::vector<std::string> Strings;
    std::vector<TDisplayMode> Objects;
    int Count() const { return static_cast<int>(Strings.size()); }
};

// Builds the list from the given modes: modes of frequency 1 (the hardware
// default marker) are left out.
TScreenModeList BuildScreenModeList(const std::vector<TDisplayMode>& Modes);

// The list of this display, built on first use.
const TScreenModeList& ScreenModes();
// A copy of mode Index; -1 asks for the mode in force.
TDisplayMode GetScreenMode(int Index);
// The first mode of the size whose depth, flags and frequency equal those of
// the mode in force.
bool FindScreenMode(int AWidth, int AHeight, int& Index);
// Index >= 0 switches to that mode, Index < 0 back to the default mode.
// Raises EGraphicException "ChangeScreenMode : Screen mode not available"
// (an index beyond the list, or a display that cannot switch), "...could not
// be changed", "...could not be changed to default mode".
void ChangeScreenMode(int Index);

// The search of FindScreenMode over any list (for its tests).
bool FindScreenModeIn(const TScreenModeList& List, const TDisplayMode& Current, int AWidth, int AHeight, int& Index);

} // namespace nocteva
