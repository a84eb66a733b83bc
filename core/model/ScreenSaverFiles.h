#pragma once
// Screensaver and setup files. A screensaver file is a copy of the player
// program "System/ScreenSaver" with the description and then the whole
// project appended as application data; a setup program is a copy of the
// installer "System/Ostrelle" with the description and then every byte of a
// screensaver file appended. The program templates live in "System" beside
// the running program.

#include "core/model/ApplicationData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TScreenSaverInfo;
class TStream;
class TScreenSaverProject;

// A screensaver whose project holds no sequence: it reads, but there is no
// show to play.
class EEmptyShowError : public EAppstreamError {
public:
    using EAppstreamError::EAppstreamError;
};

// What a file of this product is, told by its bytes (never by its name): a
// project (byte-format data from the first byte), a screensaver file (a
// program carrying the description and the project) or a setup program (a
// program carrying the description and a whole screensaver file, which
// ends with a trailer of its own).
enum class TFileKind { Project, ScreenSaver, Setup };
struct TFileLayout {
    TFileKind Kind = TFileKind::Project;
    // Offsets in the file: the data (the whole file for a project) and, for
    // a setup program, the screensaver file it carries and that file's data.
    std::int64_t DataStart = 0, DataEnd = 0;
    std::int64_t CarriedFileStart = 0, CarriedStart = 0, CarriedEnd = 0;
};
// A setup program's description is read to find the file it carries. Fails
// with EStreamDumpError when a trailer points outside its file, and as
// reading fails on a damaged description.
TFileLayout DetectFileLayout(const std::string& fileName);

// The running program's own file (empty when it cannot be found).
std::string ProgramFileName();
// The folder the program templates and wave files are looked up in, without
// a trailing delimiter: the folder given to SetProgramFolder, else the
// environment variable NOCTEVA_PROGRAM_DIR, else the running program's
// folder. An empty folder restores the default.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
// ProgramFolder + "/System/ScreenSaver" and ".../Ostrelle".
std::string ScreenSaverTemplateFileName();
std::string InstallerTemplateFileName();

// About the bytes a build of the project writes (the templates and the
// project's media), for showing its progress.
std::int64_t ExpectedBuildSize(const TScreenSaverProject& project, bool setup);

// Builds a screensaver file from the project. The target is written under a
// temporary name in its own folder and takes the target's name only when
// complete, replacing an existing file; a failed build leaves an existing
// target as it was. A missing template or a target that cannot be created
// fails with the file error before any data is written. The copy keeps the
// template's run bits.
void BuildScreenSaver(const TScreenSaverProject& project, const std::string& targetFileName);

// Builds a setup program carrying the description and the screensaver file,
// copied in blocks. The same replacement rules as above; a file that carries
// no application data is refused with EAppstreamError.
void BuildInstaller(const TScreenSaverInfo& info, const std::string& screenSaverFileName,
                    const std::string& targetFileName);

// The editor's "create installer": the setup program carrying the
// screensaver file of the project, exactly as BuildInstaller would from the
// file BuildScreenSaver makes, written in one pass without a temporary
// screensaver. The same replacement rules as above.
void BuildSetupFromProject(const TScreenSaverProject& project, const std::string& targetFileName);

// Reads the description (and the project, when given) from a screensaver
// file. Failures are exceptions: EFOpenError for a file that cannot be
// opened, EAppstreamError or the property bag's error for missing or
// damaged data.
// A project without sequences is refused with EEmptyShowError (the builder's
// message).
void LoadScreenSaverFile(const std::string& fileName, TScreenSaverInfo& info, TScreenSaverProject* project);
// Reads the description from a setup program; the stream returned stands
// behind it, where the screensaver file's bytes begin.
std::unique_ptr<TApplicationDataStream> LoadInstallerFile(const std::string& fileName, TScreenSaverInfo& info);

// The player's and the installer's reads of their own program file. Missing
// or damaged data is reported with "msgScreenSaverReadError" under
// "msgTitleError", a show without sequences with the file's name and the
// builder's message; the result is then false and the objects are none. A
// program file that cannot be opened at all fails with EFOpenError.
bool ReadScreenSaverInfo(std::unique_ptr<TScreenSaverInfo>& info, const std::string& programFile = ProgramFileName());
bool ReadScreenSaver(std::unique_ptr<TScreenSaverInfo>& info, std::unique_ptr<TScreenSaverProject>& project,
                     const std::string& programFile = ProgramFileName());
bool ReadInstallerInfo(std::unique_ptr<TScreenSaverInfo>& info, std::unique_ptr<TApplicationDataStream>& stream,
                       const std::string& programFile = ProgramFileName());

// ProgramFolder + "/System/PSSSWaves/", with the trailing delimiter.
std::string PSSSWavesFolder();
// Appends the names (without folder) of the "*.psw" files in PSSSWavesFolder,
// in the order the directory lists them.
void ListWaveFiles(std::vector<std::string>& list);

// The folder the current user's screensavers are installed into, without a
// trailing delimiter: the folder given to SetScreenSaversFolder, else
// $XDG_DATA_HOME/nocteva/screensavers (when XDG_DATA_HOME is an absolute
// path), else ~/.local/share/nocteva/screensavers. An empty folder restores
// the default.
std::string ScreenSaversFolder();
void SetScreenSaversFolder(const std::string& folder);
// The X screensaver daemon's settings file of the current user: ~/.xscreensaver.
std::string XScreenSaverSettingsFileName();

// Copies a screensaver file into ScreenSaversFolder (made when missing)
// under its own file name, with run bits, and gives the copy's path. The
// copy is written under a temporary name beside it and takes its name only
// when complete, replacing an earlier one.
std::string CopyToScreenSaversFolder(const std::string& fileName);
// Writes COUNT bytes of SOURCE, from its position, as the screensaver file
// TARGET in the per-user folder (made when missing): staged beside it,
// runnable, and put in place only after CHECK (when given) accepted the
// staged file, so a failed install never leaves a partial file.
void WriteToScreenSaversFolder(TStream& source, std::int64_t count, const std::string& target,
                               const std::function<void(const std::string& stagedFile)>& check = {});
// A path made absolute and normal, as installed files are named.
std::string AbsolutePath(const std::string& fileName);

// Lists the screensaver file among the X screensaver daemon's programs in
// ~/.xscreensaver, so the user can choose it in the daemon's settings: its
// entry "NAME" PATH --root (NAME empty: the file name without extension)
// replaces an entry for the same path or goes at the end of the list; the
// selection and the mode stay. The rest of the file stays byte for byte; a
// missing file is made. A settings file that cannot be read as one, or a
// name or path that cannot be written into it safely, fails with
// EXScreenSaverConfigError and the file is left as it was.
void ListScreenSaverForXScreenSaver(const std::string& fileName, const std::string& name = {});

// The same, and the entry is selected and the mode becomes "one": the
// screensaver is the current one (the daemon notices the changed file by
// itself). When the daemon's settings program is installed it is started,
// detached, and the result is true.
bool InstallAsCurrentScreenSaver(const std::string& fileName, const std::string& name = {});

// The reverse: takes the file's entries out of ~/.xscreensaver (see
// RemoveXScreenSaverProgram), then removes the file. A missing settings
// file or screensaver file is no error; a settings file that cannot be read
// fails with EXScreenSaverConfigError before anything is changed.
void UninstallScreenSaver(const std::string& fileName);

} // namespace nocteva
