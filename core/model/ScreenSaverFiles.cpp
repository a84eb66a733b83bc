#include "core/model/ScreenSaverFiles.h"

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/TempFiles.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/ReadFailure.h"
#include "core/persistence/StreamBagDump.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Processes.h"
#include "core/platform/StagedFile.h"
#include "core/translation/MessageRoutines.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace nocteva {

namespace fs = std::filesystem;

namespace {

std::string& ProgramFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string& ScreenSaversFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string FolderOf(const std::string& fileName)
{
    const fs::path folder = fs::path(fileName).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    throw EFOpenError("Cannot find the home folder: HOME is not set");
}

// Writes BYTES to TARGET through a file beside it that takes the target's
// name only when complete, so the target is always either the old or the
// new whole; a signal meanwhile leaves no partial file behind.
void ReplaceFile(const std::string& target, const std::string& bytes, fs::perms permissions)
{
    TStagedFile staged(target, TStagedFile::TKind::File, 0600);
    const auto fail = [&](int error) {
        throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(error));
    };
    const int handle = ::open(staged.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (handle < 0)
        fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            ::close(handle);
            fail(error);
        }
        done += static_cast<std::size_t>(written);
    }
    if (::fsync(handle) != 0 || ::close(handle) != 0)
        fail(errno);
    std::error_code ec;
    fs::permissions(staged.Path(), permissions, ec);
    if (ec)
        fail(ec.value());
    staged.Commit();
}

// The settings file's text ("" when there is none) and the file the text
// is written back to: a link (as dotfile managers make) is followed, so the
// file it points to changes and the link stays.
struct TSettingsFile {
    std::string Path;
    std::string Text;
    fs::perms Permissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read;
    bool Exists = false;
};

TSettingsFile ReadSettingsFile()
{
    TSettingsFile file;
    file.Path = XScreenSaverSettingsFileName();
    std::error_code ec;
    if (fs::is_symlink(file.Path, ec)) {
        const fs::path resolved = fs::weakly_canonical(file.Path, ec);
        if (!ec)
            file.Path = resolved.string();
    }
    const fs::file_status status = fs::status(file.Path, ec);
    if (!fs::exists(status))
        return file;
    if (!fs::is_regular_file(status))
        throw EXScreenSaverConfigError("The screensaver settings \"" + file.Path + "\" are not a file.");
    std::ifstream in(file.Path, std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file \"" + file.Path + "\". " + std::strerror(errno));
    file.Text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EReadError("Cannot read file \"" + file.Path + "\"");
    file.Permissions = status.permissions();
    file.Exists = true;
    return file;
}

// Runs an edit of the settings text; a failure names the file, which is
// then left as it was.
template <class TEditText>
std::string EditedSettings(const TSettingsFile& file, TEditText edit)
{
    try {
        return edit(file.Text);
    } catch (const EXScreenSaverConfigError& e) {
        throw EXScreenSaverConfigError("The screensaver settings \"" + file.Path + "\" were left unchanged: " +
                                       e.what());
    }
}


// A file being built: a copy of a program template staged beside the
// target. It takes the target's name on Commit; otherwise it is removed, so
// a failed build never leaves a file that looks finished.
class TBuildTarget {
public:
    TBuildTarget(const std::string& targetFileName, const std::string& templateFileName)
    {
        // The template first: a missing one fails before anything is created.
        TFileStream source(templateFileName, fmOpenRead | fmShareDenyWrite);
        FStaged = std::make_unique<TStagedFile>(targetFileName);
        {
            TFileStream target(FStaged->Path(), fmCreate);
            target.CopyFrom(source, 0);
        }
        std::error_code ec;
        fs::permissions(FStaged->Path(), fs::status(templateFileName).permissions(), ec);
        if (ec)
            throw EFCreateError("Cannot create file \"" + targetFileName + "\". " + ec.message());
    }

    const std::string& Path() const { return FStaged->Path(); }
    void Commit() { FStaged->Commit(); }

private:
    std::unique_ptr<TStagedFile> FStaged;
};

// What a screensaver file carries behind its program: the description, then
// the project.
void WriteScreenSaverData(const TScreenSaverProject& project, TStream& data)
{
    project.ScreenSaverInfo().SaveToStream(data);
    project.SaveToStream(data);
}

// Mode 0: others may go on reading and writing the file, so a running
// screensaver can be read by another copy of itself.
constexpr int ReadShared = 0;
constexpr int WriteOnly = 1;

void LoadObject(TReflectivePersistent& object, TStream& stream, const std::string& fileName, const char* what)
{
    if (!object.LoadFromStream(stream))
        throw EAppstreamError("\"" + fileName + "\" carries no " + what);
}

void ReportReadError()
{
    MessageBoxText("msgTitleError", "msgScreenSaverReadError", mbOK | mbIconError);
}

// Runs a read of application data. Missing or damaged data is reported and
// gives false; a program file that cannot be opened is not this reporting's
// business and escapes. The box says what the design says; stderr (a
// daemon's log) gets the file, the place and what is wrong in one line.
template <class TRead>
bool ReportingReadFailure(const std::string& programFile, TRead read)
{
    try {
        read();
        return true;
    } catch (const EFOpenError&) {
        throw;
    } catch (const EEmptyShowError& e) {
        // Not damage the user could mend by copying the file again: say what
        // is wrong with which file.
        const std::string line = OneLineText(programFile + ": " + e.what());
        std::fprintf(stderr, "%s\n", line.c_str());
        ApplicationMessageBox(line, TranslateText("msgTitleError"), mbOK | mbIconError);
        return false;
    } catch (const std::exception& e) {
        std::string line;
        try {
            TFileStream file(programFile, fmOpenRead | fmShareDenyWrite);
            const std::optional<TDataRegion> data = FindApplicationData(file);
            // The application data's own texts name the file.
            line = !data ? OneLineText(programFile, 100) + " carries no screensaver data"
                   : dynamic_cast<const EAppstreamError*>(&e) ? OneLineText(e.what())
                                                              : FileReadFailureMessage(programFile, e, data->Start);
        } catch (const std::exception& trailer) {
            line = FileReadFailureMessage(programFile, trailer);
        }
        std::fprintf(stderr, "%s\n", line.c_str());
        ReportReadError();
        return false;
    }
}

} // namespace

std::string ProgramFileName()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string ProgramFolder()
{
    if (!ProgramFolderOverride().empty())
        return ProgramFolderOverride();
    if (const char* folder = std::getenv("NOCTEVA_PROGRAM_DIR"); folder && *folder)
        return folder;
    return FolderOf(ProgramFileName());
}

void SetProgramFolder(const std::string& folder)
{
    ProgramFolderOverride() = folder;
}

std::string ScreenSaverTemplateFileName()
{
    return ProgramFolder() + "/System/ScreenSaver";
}

std::string InstallerTemplateFileName()
{
    return ProgramFolder() + "/System/Ostrelle";
}

std::int64_t ExpectedBuildSize(const TScreenSaverProject& project, bool setup)
{
    std::int64_t size = project.MediaManager().TotalFileSize();
    std::error_code ignored;
    for (const std::string& file : {ScreenSaverTemplateFileName(), setup ? InstallerTemplateFileName() : std::string()})
        if (!file.empty())
            if (const auto n = std::filesystem::file_size(file, ignored); !ignored)
                size += static_cast<std::int64_t>(n);
    return size;
}

void BuildScreenSaver(const TScreenSaverProject& project, const std::string& targetFileName)
{
    TBuildTarget target(targetFileName, ScreenSaverTemplateFileName());
    {
        TApplicationDataStream data(target.Path(), WriteOnly);
        WriteScreenSaverData(project, data);
        data.Flush();
    }
    target.Commit();
}

void BuildInstaller(const TScreenSaverInfo& info, const std::string& screenSaverFileName,
                    const std::string& targetFileName)
{
    TFileStream screenSaver(screenSaverFileName, fmOpenRead | fmShareDenyWrite);
    // A setup program carrying anything else would install a broken screensaver.
    try {
        if (!FindApplicationData(screenSaver))
            throw EAppstreamError("\"" + screenSaverFileName + "\" is not a screensaver file: it carries no data");
    } catch (const EStreamDumpError& e) {
        throw EAppstreamError("\"" + screenSaverFileName + "\" is not a screensaver file: " + e.Reason());
    }
    TBuildTarget target(targetFileName, InstallerTemplateFileName());
    {
        TApplicationDataStream data(target.Path(), WriteOnly);
        info.SaveToStream(data);
        data.CopyFrom(screenSaver, 0);
        data.Flush();
    }
    target.Commit();
}

void BuildSetupFromProject(const TScreenSaverProject& project, const std::string& targetFileName)
{
    // The screensaver file is written straight into the setup program, byte
    // for byte what BuildScreenSaver would have made, instead of being built
    // on its own and copied: the media pass through once, and no temporary
    // screensaver is ever left behind.
    TFileStream player(ScreenSaverTemplateFileName(), fmOpenRead | fmShareDenyWrite);
    TBuildTarget target(targetFileName, InstallerTemplateFileName());
    {
        TApplicationDataStream data(target.Path(), WriteOnly);
        project.ScreenSaverInfo().SaveToStream(data);
        const std::int64_t screenSaverStart = data.Position();
        data.CopyFrom(player, 0);
        // The screensaver's own data starts behind its program part.
        const std::int64_t programSize = data.Position() - screenSaverStart;
        WriteScreenSaverData(project, data);
        const auto trailer = ApplicationDataTrailer(programSize);
        data.WriteBuffer(trailer.data(), static_cast<std::int64_t>(trailer.size()));
        data.Flush();
    }
    target.Commit();
}

void LoadScreenSaverFile(const std::string& fileName, TScreenSaverInfo& info, TScreenSaverProject* project)
{
    TApplicationDataStream data(fileName, ReadShared);
    LoadObject(info, data, fileName, "screensaver description");
    if (project && !project->LoadProjectFromStream(data))
        throw EAppstreamError("\"" + fileName + "\" carries no project");
    // The builder makes no screensaver without a sequence, but a damaged file
    // may read that way, and a show without one cannot start.
    if (project && project->Sequences().Count() == 0)
        throw EEmptyShowError(TranslateText("msgAtLeastOneSequence"));
}

std::unique_ptr<TApplicationDataStream> LoadInstallerFile(const std::string& fileName, TScreenSaverInfo& info)
{
    auto data = std::make_unique<TApplicationDataStream>(fileName, ReadShared);
    LoadObject(info, *data, fileName, "screensaver description");
    return data;
}

bool ReadScreenSaverInfo(std::unique_ptr<TScreenSaverInfo>& info, const std::string& programFile)
{
    info.reset();
    auto newInfo = std::make_unique<TScreenSaverInfo>();
    if (!ReportingReadFailure(programFile, [&] { LoadScreenSaverFile(programFile, *newInfo, nullptr); }))
        return false;
    info = std::move(newInfo);
    return true;
}

bool ReadScreenSaver(std::unique_ptr<TScreenSaverInfo>& info, std::unique_ptr<TScreenSaverProject>& project,
                     const std::string& programFile)
{
    info.reset();
    project.reset();
    auto newInfo = std::make_unique<TScreenSaverInfo>();
    auto newProject = std::make_unique<TScreenSaverProject>();
    if (!ReportingReadFailure(programFile, [&] { LoadScreenSaverFile(programFile, *newInfo, newProject.get()); }))
        return false;
    info = std::move(newInfo);
    project = std::move(newProject);
    return true;
}

bool ReadInstallerInfo(std::unique_ptr<TScreenSaverInfo>& info, std::unique_ptr<TApplicationDataStream>& stream,
                       const std::string& programFile)
{
    info.reset();
    stream.reset();
    auto newInfo = std::make_unique<TScreenSaverInfo>();
    std::unique_ptr<TApplicationDataStream> newStream;
    if (!ReportingReadFailure(programFile, [&] { newStream = LoadInstallerFile(programFile, *newInfo); }))
        return false;
    info = std::move(newInfo);
    stream = std::move(newStream);
    return true;
}

TFileLayout DetectFileLayout(const std::string& fileName)
{
    TFileLayout layout;
    std::optional<TDataRegion> data;
    bool carries = false;
    {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        layout.DataEnd = file.Size();
        data = FindApplicationData(file);
        if (!data)
            return layout;
        // A project never ends in a trailer; a carried screensaver file does.
        carries = FindApplicationData(file, data->Start, data->End).has_value();
    }
    layout.Kind = carries ? TFileKind::Setup : TFileKind::ScreenSaver;
    layout.DataStart = data->Start;
    layout.DataEnd = data->End;
    if (carries) {
        // The carried file starts behind the description; its trailer counts
        // from there.
        TScreenSaverInfo info;
        const std::unique_ptr<TApplicationDataStream> stream = LoadInstallerFile(fileName, info);
        const std::int64_t rest = stream->Position();
        const std::optional<TDataRegion> carried = FindApplicationData(*stream, rest, stream->Size());
        if (!carried)
            throw EStreamDumpError(layout.DataEnd, "the carried screensaver file has no trailer");
        layout.CarriedFileStart = layout.DataStart + rest;
        layout.CarriedStart = layout.DataStart + carried->Start;
        layout.CarriedEnd = layout.DataStart + carried->End;
    }
    return layout;
}

std::string ScreenSaversFolder()
{
    if (!ScreenSaversFolderOverride().empty())
        return ScreenSaversFolderOverride();
    // A relative XDG_DATA_HOME is to be ignored, as the base-directory
    // rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::string(data) + "/nocteva/screensavers";
    return HomeFolder() + "/.local/share/nocteva/screensavers";
}

void SetScreenSaversFolder(const std::string& folder)
{
    ScreenSaversFolderOverride() = folder;
}

std::string XScreenSaverSettingsFileName()
{
    return HomeFolder() + "/.xscreensaver";
}

std::string AbsolutePath(const std::string& fileName)
{
    return fs::absolute(fileName).lexically_normal().string();
}

void WriteToScreenSaversFolder(TStream& source, std::int64_t count, const std::string& target,
                               const std::function<void(const std::string& stagedFile)>& check)
{
    const std::string folder = ScreenSaversFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw EFCreateError("Cannot create folder \"" + folder + "\". " + ec.message());
    TStagedFile staged(target);
    {
        TFileStream copy(staged.Path(), fmCreate);
        copy.CopyFrom(source, count);
        copy.Flush();
    }
    if (check)
        check(staged.Path());
    // The daemon runs the file itself.
    fs::permissions(staged.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec, ec);
    if (ec)
        throw EFCreateError("Cannot create file \"" + target + "\". " + ec.message());
    staged.Commit();
}

std::string CopyToScreenSaversFolder(const std::string& fileName)
{
    const std::string target = ScreenSaversFolder() + "/" + fs::path(fileName).filename().string();
    TFileStream source(fileName, fmOpenRead | fmShareDenyWrite);
    std::error_code ec;
    if (fs::equivalent(fileName, target, ec))
        return target;
    WriteToScreenSaversFolder(source, 0, target);
    return target;
}

namespace {

// Writes the file's entry into the daemon's settings through EDIT.
template <class TEditText>
void EnterInXScreenSaverSettings(const std::string& path, TEditText edit)
{
    if (!fs::is_regular_file(path))
        throw EFOpenError("Cannot open file \"" + path + "\". No such file");
    const TSettingsFile settings = ReadSettingsFile();
    const std::string text = EditedSettings(settings, edit);
    if (text != settings.Text)
        ReplaceFile(settings.Path, text, settings.Permissions);
}

std::string EntryName(const std::string& path, const std::string& name)
{
    return name.empty() ? fs::path(path).stem().string() : name;
}

} // namespace

void ListScreenSaverForXScreenSaver(const std::string& fileName, const std::string& name)
{
    const std::string path = AbsolutePath(fileName);
    EnterInXScreenSaverSettings(path, [&](const std::string& old) {
        return ListXScreenSaverProgram(old, EntryName(path, name), path);
    });
}

bool InstallAsCurrentScreenSaver(const std::string& fileName, const std::string& name)
{
    const std::string path = AbsolutePath(fileName);
    EnterInXScreenSaverSettings(path, [&](const std::string& old) {
        return SetCurrentXScreenSaver(old, EntryName(path, name), path);
    });
    // The daemon is optional; its settings window only shows the choice.
    const std::string program = FindProgramOnPath("xscreensaver-settings");
    if (program.empty())
        return false;
    try {
        StartDetachedProgram(program, {});
    } catch (const Exception&) {
        return false; // the screensaver is set all the same
    }
    return true;
}

void UninstallScreenSaver(const std::string& fileName)
{
    const std::string path = AbsolutePath(fileName);
    const TSettingsFile settings = ReadSettingsFile();
    if (settings.Exists) {
        const std::string text =
            EditedSettings(settings, [&](const std::string& old) { return RemoveXScreenSaverProgram(old, path); });
        if (text != settings.Text)
            ReplaceFile(settings.Path, text, settings.Permissions);
    }
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        throw EFCreateError("Cannot delete file \"" + path + "\". " + ec.message());
}

std::string PSSSWavesFolder()
{
    return ProgramFolder() + "/System/PSSSWaves/";
}

void ListWaveFiles(std::vector<std::string>& list)
{
    std::error_code ec;
    for (fs::directory_iterator it(PSSSWavesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::string extension = path.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Directories are not wave files, whatever their name.
        std::error_code kindError;
        if (extension == ".psw" && !it->is_directory(kindError))
            list.push_back(path.filename().string());
    }
}

} // namespace nocteva
