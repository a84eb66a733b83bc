#include "core/model/ScreenSaverFiles.h"

#include "core/model/ScreenSaverModel.h"
#include "core/persistence/StreamBagDump.h"
#include "core/platform/StagedFile.h"
#include "core/translation/MessageRoutines.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace nocteva {

namespace fs = std::filesystem;

namespace {

std::string& ProgramFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string FolderOf(const std::string& fileName)
{
    const fs::path folder = fs::path(fileName).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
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

void LoadObject(TReflectivePersistent& object, TStream& stream, const std::string& fileName)
{
    if (!object.LoadFromStream(stream))
        throw EAppstreamError("\"" + fileName + "\" carries no " + object.ClassName() + " object");
}

void ReportReadError()
{
    MessageBoxText("msgTitleError", "msgScreenSaverReadError", mbOK | mbIconError);
}

// Runs a read of application data. Missing or damaged data is reported and
// gives false; a program file that cannot be opened is not this reporting's
// business and escapes.
template <class TRead>
bool ReportingReadFailure(TRead read)
{
    try {
        read();
        return true;
    } catch (const EFOpenError&) {
        throw;
    } catch (const std::exception&) {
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
    LoadObject(info, data, fileName);
    if (project && !project->LoadProjectFromStream(data))
        throw EAppstreamError("\"" + fileName + "\" carries no " + project->ClassName() + " object");
}

std::unique_ptr<TApplicationDataStream> LoadInstallerFile(const std::string& fileName, TScreenSaverInfo& info)
{
    auto data = std::make_unique<TApplicationDataStream>(fileName, ReadShared);
    LoadObject(info, *data, fileName);
    return data;
}

bool ReadScreenSaverInfo(std::unique_ptr<TScreenSaverInfo>& info, const std::string& programFile)
{
    info.reset();
    auto newInfo = std::make_unique<TScreenSaverInfo>();
    if (!ReportingReadFailure([&] { LoadScreenSaverFile(programFile, *newInfo, nullptr); }))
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
    if (!ReportingReadFailure([&] { LoadScreenSaverFile(programFile, *newInfo, newProject.get()); }))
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
    if (!ReportingReadFailure([&] { newStream = LoadInstallerFile(programFile, *newInfo); }))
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
