/*
 * Builds a display-mode list once from the platform enumeration, with a text label beside each
 * mode. The lookups and the mode switch use indices into that list, and a negative index means the
 * mode in force or the default mode.
 */
#include "core/graphics/ScreenModes.h"

namespace nocteva {

std::string ScreenModeText(const TDisplayMode& Mode)
{
    std::string s = std::to_string(Mode.Width) + "x" + std::to_string(Mode.Height) + ", " +
                    std::to_string(Mode.BitsPerPixel) + " bit, ";
    // A frequency of 0 leaves out the Hz part of the label.
    if (Mode.Frequency != 0)
        s += std::to_string(Mode.Frequency) + " Hz, ";
    s += (Mode.DisplayFlags & dmGrayscale) ? "grayscaled" : "colored";
    s += ", ";
    s += (Mode.DisplayFlags & dmInterlaced) ? "interlaced" : "non interlaced";
    return s;
}

TScreenModeList BuildScreenModeList(const std::vector<TDisplayMode>& Modes)
{
    TScreenModeList list;
    for (const TDisplayMode& m : Modes) {
        // Skipped modes shift later entries, so list indices need not match enumeration positions.
        if (m.Frequency == 1)
            continue;
        list.Strings.push_back(ScreenModeText(m));
        list.Objects.push_back(m);
    }
    return list;
}

const TScreenModeList& ScreenModes()
{
    // Enumerated once; modes that appear or vanish later are not seen.
    static const TScreenModeList list = BuildScreenModeList(EnumerateDisplayModes());
    return list;
}

TDisplayMode GetScreenMode(int Index)
{
    TDisplayMode mode;
    if (Index < 0) {
        CurrentDisplayMode(mode);
        return mode;
    }
    const TScreenModeList& list = ScreenModes();
    // An index past the end returns a default-constructed mode.
    if (Index < list.Count())
        mode = list.Objects[static_cast<std::size_t>(Index)];
    return mode;
}

bool FindScreenModeIn(const TScreenModeList& List, const TDisplayMode& Current, int AWidth, int AHeight, int& Index)
{
    for (int i = 0; i < List.Count(); ++i) {
        const TDisplayMode& m = List.Objects[static_cast<std::size_t>(i)];
        // The first match wins, and Index is left untouched when nothing matches.
        if (m.Width == AWidth && m.Height == AHeight && m.BitsPerPixel == Current.BitsPerPixel &&
            m.DisplayFlags == Current.DisplayFlags && m.Frequency == Current.Frequency) {
            Index = i;
            return true;
        }
    }
    return false;
}

bool FindScreenMode(int AWidth, int AHeight, int& Index)
{
    return FindScreenModeIn(ScreenModes(), GetScreenMode(-1), AWidth, AHeight, Index);
}

void ChangeScreenMode(int Index)
{
    if (Index < 0) {
        if (!RestoreDefaultDisplayMode())
            throw EGraphicException("ChangeScreenMode : Screen mode could not be changed to default mode");
        return;
    }
    const TScreenModeList& list = ScreenModes();
    // The bounds check comes first, so Objects is never read out of range; a negative SizeIndex
    // also counts as unavailable.
    if (Index >= list.Count() || !DisplayModeSwitchingAvailable() || list.Objects[static_cast<std::size_t>(Index)].SizeIndex < 0)
        throw EGraphicException("ChangeScreenMode : Screen mode not available");
    if (!SwitchDisplayMode(list.Objects[static_cast<std::size_t>(Index)]))
        throw EGraphicException("ChangeScreenMode : Screen mode could not be changed");
}

} // namespace nocteva
