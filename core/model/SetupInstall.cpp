/*
 * Turns a screensaver name taken from carried data into file names that stay inside the
 * screensaver folder and that the daemon's list can hold. The carried bytes are installed through
 * a staged copy, which takes its name only once it reads as a whole screensaver. The installed
 * file is then listed, or made current. Uninstalling first records whether the file and the
 * settings entry exist, so its result tells what was removed, and a settings text that fails to
 * parse stops it before anything changes.
 */
#include "core/model/SetupInstall.h"

#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/persistence/ReadFailure.h"
#include "core/platform/StagedFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>

namespace nocteva {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Extension = ".scr";
// The longest file name the file systems take, in bytes.
constexpr std::size_t MaxFileName = 255;

bool Forbidden(unsigned char c)
{
    // Bytes 0x80 and above pass, so other UTF-8 characters are kept whole.
    return c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string SafeScreenSaverFileName(const std::string& screenSaverName)
{
    return SafeScreenSaverBaseName(screenSaverName) + std::string(Extension);
}

std::string SafeScreenSaverBaseName(const std::string& screenSaverName)
{
    std::string name;
    name.reserve(screenSaverName.size());
    for (std::size_t i = 0; i < screenSaverName.size(); ++i) {
        const auto c = static_cast<unsigned char>(screenSaverName[i]);
        // The control characters U+0080 to U+009F, as UTF-8.
        if (c == 0xc2 && i + 1 < screenSaverName.size() &&
            static_cast<unsigned char>(screenSaverName[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(screenSaverName[i + 1]) <= 0x9f) {
            // The two-byte sequence becomes a single "_", and i skips its second byte.
            name += '_';
            ++i;
        } else {
            name += Forbidden(c) ? '_' : static_cast<char>(c);
        }
    }
    // Leading blanks and dots go, but only trailing blanks: " ..a.b. " becomes "a.b.". When first
    // is found, last is found too, since that character is not a blank.
    const std::size_t first = name.find_first_not_of(" .");
    const std::size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.size() > MaxFileName - Extension.size()) {
        std::size_t cut = MaxFileName - Extension.size();
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            --cut;
        name.resize(cut);
    }
    if (name.empty())
        name = "ScreenSaver";
    return name;
}

std::string InstalledScreenSaverFileName(const std::string& screenSaverName)
{
    // The daemon's settings program takes an entry's command up to its
    // first blank as the program and knows no quoting: a path that needs
    // quotes would be listed as not installed.
    std::string name = SafeScreenSaverFileName(screenSaverName);
    for (char& c : name)
        if (!IsPlainXScreenSaverPathCharacter(c))
            c = '_';
    return ScreenSaversFolder() + "/" + name;
}

std::string InstalledScreenSaverFileName(const TScreenSaverInfo& info)
{
    return InstalledScreenSaverFileName(info.ScreenSaverName);
}

bool EnterInstalledScreenSaver(const std::string& installedFile, const std::string& screenSaverName, bool makeCurrent)
{
    // The name as the user knows it, blanks and all, in what the daemon's
    // list can hold.
    const std::string name = SafeScreenSaverBaseName(screenSaverName);
    if (makeCurrent)
        return InstallAsCurrentScreenSaver(installedFile, name);
    ListScreenSaverForXScreenSaver(installedFile, name);
    return false;
}

TSetupInstallResult InstallCarriedScreenSaver(const TScreenSaverInfo& info, TStream& carried, bool makeCurrent)
{
    TSetupInstallResult result;
    result.FileName = InstalledScreenSaverFileName(info);
    // The length is what remains from the stream's current position, so anything already read in
    // front of it is not copied.
    WriteToScreenSaversFolder(carried, carried.Size() - carried.Position(), result.FileName,
                              [](const std::string& stagedFile) {
                                  // Only a screensaver that plays goes in place: the
                                  // copy is read as the player reads itself.
                                  try {
                                      TScreenSaverInfo carriedInfo;
                                      TScreenSaverProject carriedProject;
                                      // The description and project are read only to test the
                                      // staged copy and are then discarded; any failure throws out
                                      // of this check.
                                      LoadScreenSaverFile(stagedFile, carriedInfo, &carriedProject);
                                  } catch (const EFOpenError&) {
                                      // Open failures pass through unchanged; any other
                                      // std::exception is rethrown as EAppstreamError carrying
                                      // ReadFailureText's position and reason.
                                      throw;
                                  } catch (const std::exception& e) {
                                      // "... carries cannot be read at byte N, in ...: REASON"
                                      throw EAppstreamError("The screensaver the setup program carries " +
                                                            ReadFailureText(e));
                                  }
                              });
    // Reached only when WriteToScreenSaversFolder returned, so a failed or rejected copy never
    // enters the settings.
    result.SettingsProgramStarted = EnterInstalledScreenSaver(result.FileName, info.ScreenSaverName, makeCurrent);
    return result;
}

TSetupInstallResult InstallFromSetup(const std::string& setupFileName, bool makeCurrent)
{
    TScreenSaverInfo info;
    const std::unique_ptr<TApplicationDataStream> data = LoadInstallerFile(setupFileName, info);
    // The stream is left positioned behind the description and stays alive until the install
    // returns.
    return InstallCarriedScreenSaver(info, *data, makeCurrent);
}

std::string TSetupUninstallResult::Report() const
{
    // When both were present, the report has two lines, one for each thing removed.
    if (!FileRemoved && !SettingsEntryRemoved)
        return "Nothing to remove: \"" + FileName + "\" is not installed.\n";
    std::string report;
    if (FileRemoved)
        report += "Removed \"" + FileName + "\".\n";
    if (SettingsEntryRemoved)
        report += "Removed its entry from \"" + SettingsFileName + "\".\n";
    return report;
}

TSetupUninstallResult UninstallFromSetup(const TScreenSaverInfo& info)
{
    TSetupUninstallResult result;
    result.FileName = AbsolutePath(InstalledScreenSaverFileName(info));
    result.SettingsFileName = XScreenSaverSettingsFileName();
    // What is there before, to tell what goes.
    std::error_code ec;
    // symlink_status makes a link count as present even when its target is gone; the error_code
    // form keeps a failed check from throwing.
    const bool fileThere = fs::exists(fs::symlink_status(result.FileName, ec));
    bool entryThere = false;
    // A settings file that cannot be opened leaves entryThere false and is no error here.
    if (std::ifstream in(result.SettingsFileName, std::ios::binary); in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            // The edited text is discarded. The call is made to learn whether an entry exists and
            // to fail on bad settings before UninstallScreenSaver changes anything.
            RemoveXScreenSaverProgram(text, result.FileName, &entryThere);
        } catch (const EXScreenSaverConfigError& e) {
            throw EXScreenSaverConfigError("The screensaver settings \"" + result.SettingsFileName +
                                           "\" were left unchanged: " + e.what());
        }
    }
    UninstallScreenSaver(result.FileName);
    // The flags record what existed before removal; nothing is checked afterwards.
    result.FileRemoved = fileThere;
    result.SettingsEntryRemoved = entryThere;
    return result;
}

} // namespace nocteva
