#pragma once
// Fonts of the system and fonts brought along as data: the font file the
// system uses for a family name, and fonts installed for this process alone.

#include <string>
#include <vector>

namespace nocteva {

// The font file the system uses for a family name (the substitute when the
// family is not installed); false for fonts without such a file (bitmap
// fonts) or when no font matches. Only outline fonts (TrueType, CFF) count.
bool QueryFontFile(const std::string& familyName, std::string& fileName);

// FAMILYNAME when the system has a font of that family; otherwise the family
// of the desktop's default sans-serif font, which texts are then drawn in
// (the system would silently draw something else under the asked name).
std::string InstalledFontFamily(const std::string& familyName);

// Whether fonts can be installed for this process: a GUI application runs.
bool ProcessFontsAvailable();
// Installs the font file for this process, so that texts can be drawn in its
// families by name. Gives the installation's number, or -1 when the file is
// no font or no GUI application runs (nothing can draw then).
int InstallProcessFont(const std::string& fileName);
// Removes an installation; -1 and numbers no longer installed are ignored.
void RemoveProcessFont(int id);
// The family names an installation brought (none for a number not
// installed).
std::vector<std::string> ProcessFontFamilies(int id);

} // namespace nocteva
