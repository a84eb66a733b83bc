// nocteva build-scr PROJECT.psc OUT.scr and nocteva build-setup PROJECT.psc
// OUT: the editor's "create screensaver" and "create installer" without the
// editor.

#include "apps/cli/CliCommand.h"

#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace nocteva::cli {

namespace {

constexpr std::string_view ScrName = "build-scr";
constexpr std::string_view SetupName = "build-setup";

constexpr std::string_view ScrHelp =
    "Usage: nocteva build-scr PROJECT.psc OUT.scr\n"
    "\n"
    "Builds the screensaver file OUT.scr from the project: a copy of the player\n"
    "program System/ScreenSaver beside this tool, carrying the project. An\n"
    "existing OUT.scr is replaced once the new file is complete; when building\n"
    "fails it stays as it was. A project without sequences is refused.\n"
    "\n"
    "Exit status: 0 when the file was built, 1 when the project cannot be read\n"
    "or the file cannot be built, 2 on bad arguments.\n";

constexpr std::string_view SetupHelp =
    "Usage: nocteva build-setup PROJECT.psc OUT\n"
    "\n"
    "Builds the setup program OUT from the project: a copy of the setup program\n"
    "System/Ostrelle beside this tool, carrying the project's description and\n"
    "the screensaver file built from it. The temporary screensaver file\n"
    "(\"_scr\" and a number, \".tmp\", in OUT's folder) is removed afterwards,\n"
    "also when building fails. An existing OUT is replaced once the new file is\n"
    "complete. A project without sequences is refused.\n"
    "\n"
    "Exit status: 0 when the file was built, 1 when the project cannot be read\n"
    "or the file cannot be built, 2 on bad arguments.\n";

// The two file arguments, or a usage error already reported.
bool ParseFiles(std::string_view name, const std::vector<std::string>& args, const TCliContext& context,
                std::string& project, std::string& target)
{
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            context.Error(name, "unknown option \"" + arg + "\"; \"nocteva " + std::string(name) +
                                    " --help\" shows the usage");
            return false;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        context.Error(name, "a project file and a target file are needed; \"nocteva " + std::string(name) +
                                " --help\" shows the usage");
        return false;
    }
    project = files[0];
    target = files[1];
    return true;
}

// Reads the project as the editor does: parts of other versions that do not
// match are skipped (and named here as warnings). Refuses a project that has
// nothing to show.
std::unique_ptr<TScreenSaverProject> LoadBuildableProject(std::string_view name, const std::string& fileName,
                                                          const TCliContext& context)
{
    RegisterModelClasses();
    InitializeTranslation();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        context.Error(name, fileName + (std::filesystem::exists(fileName, ec) ? ": not a regular file"
                                                                              : ": no such file"));
        return nullptr;
    }
    auto project = std::make_unique<TScreenSaverProject>();
    project->LoadProject(fileName, [&](TPropertyBag&, std::uint8_t, const std::string& text) {
        context.Error(name, "warning: " + fileName + ": " + text);
    });
    if (project->Sequences().Count() == 0) {
        context.Error(name, TranslateText("msgAtLeastOneSequence"));
        return nullptr;
    }
    return project;
}

std::string SizeText(const std::string& fileName)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    return ec ? std::string() : " (" + std::to_string(size) + " bytes)";
}

int RunScr(const std::vector<std::string>& args, const TCliContext& context)
{
    std::string projectFile, target;
    if (!ParseFiles(ScrName, args, context, projectFile, target))
        return ExitUsage;
    const auto project = LoadBuildableProject(ScrName, projectFile, context);
    if (!project)
        return ExitFailure;
    BuildScreenSaver(*project, target);
    context.Out << "Built the screensaver \"" << project->Name() << "\" into " << target << SizeText(target)
                << '\n';
    return ExitOk;
}

int RunSetup(const std::vector<std::string>& args, const TCliContext& context)
{
    std::string projectFile, target;
    if (!ParseFiles(SetupName, args, context, projectFile, target))
        return ExitUsage;
    const auto project = LoadBuildableProject(SetupName, projectFile, context);
    if (!project)
        return ExitFailure;
    BuildSetupFromProject(*project, target);
    context.Out << "Built the setup program of \"" << project->Name() << "\" into " << target << SizeText(target)
                << '\n';
    return ExitOk;
}

} // namespace

const TCliCommand BuildScrCommand = {ScrName, "build a screensaver file from a project", ScrHelp, RunScr};
const TCliCommand BuildSetupCommand = {SetupName, "build a setup program from a project", SetupHelp, RunSetup};

} // namespace nocteva::cli
