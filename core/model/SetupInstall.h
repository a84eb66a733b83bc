#pragma once
// What a setup program does besides showing its steps: installing the
// screensaver file it carries into the current user's screensaver folder,
// and taking it out again.

#include <string>

namespace nocteva {

class TScreenSaverInfo;
class TStream;

// The installed file's name for a screensaver name: NAME + ".scr", made a
// plain file name. The name comes from the file the setup program carries,
// so it must not reach outside the folder: path separators, control
// characters and the characters other systems forbid in file names (which
// the daemon's settings also cannot hold) become "_"; blanks around it and
// dots in front go (no ".", "..", or hidden file); a name longer than a file
// name may be is cut at a character boundary. An empty result gives
// "ScreenSaver.scr".
std::string SafeScreenSaverFileName(const std::string& screenSaverName);
// The same rule without the extension, for the other files named after a
// screensaver (a project ".psc" and its ".bak", a setup program): room is
// left for an extension of four bytes.
std::string SafeScreenSaverBaseName(const std::string& screenSaverName);

// Where a screensaver of that name is installed: ScreenSaversFolder + "/" +
// its safe file name with every character the daemon's list cannot hold
// without quotes (blanks above all) made "_", so that the daemon's settings
// show it as installed ("Holiday 2026" -> "Holiday_2026.scr").
std::string InstalledScreenSaverFileName(const std::string& screenSaverName);
std::string InstalledScreenSaverFileName(const TScreenSaverInfo& info);

// The install step the editor and the setup program share, once the file is
// in place: the installed file is listed among the daemon's programs under
// the screensaver's name (as the safe file name has it, blanks kept), and
// with makeCurrent also selected as the only one. True when the daemon's
// settings program was started (only for makeCurrent).
bool EnterInstalledScreenSaver(const std::string& installedFile, const std::string& screenSaverName, bool makeCurrent);

struct TSetupInstallResult {
    std::string FileName;             // the installed file
    bool SettingsProgramStarted = false; // made current and the daemon's settings program started
};

// Installs the screensaver file whose bytes run from CARRIED's position to
// its end (a setup program's data stream behind the description) under the
// description's installed name, with run bits, and enters it (above). The
// copy is staged beside the target and takes its name only when complete
// and read in full as the player reads it (description and project),
// replacing an earlier one; otherwise nothing is left and the settings stay
// (EAppstreamError with the read error for a screensaver that does not read,
// the file errors as they come).
TSetupInstallResult InstallCarriedScreenSaver(const TScreenSaverInfo& info, TStream& carried, bool makeCurrent);
// The same from a setup program's file; a file whose data cannot be read
// fails as LoadInstallerFile does, before anything is written.
TSetupInstallResult InstallFromSetup(const std::string& setupFileName, bool makeCurrent);

struct TSetupUninstallResult {
    std::string FileName;      // the installed file's path
    std::string SettingsFileName;
    bool FileRemoved = false;
    bool SettingsEntryRemoved = false;
    // One line for each thing removed, or one saying nothing was installed.
    std::string Report() const;
};

// Removes the screensaver the description's setup program installs and its
// entries in the daemon's settings (see UninstallScreenSaver), and tells
// what was there. A settings file that cannot be read fails with
// EXScreenSaverConfigError before anything is changed.
TSetupUninstallResult UninstallFromSetup(const TScreenSaverInfo& info);

} // namespace nocteva
