// nocteva build-scr PROJECT.psc OUT.scr and nocteva build-setup PROJECT.psc
// OUT: the editor's "create screensaver" and "create installer" without the
// editor.

#include "apps/cli/CliSupport.h"

#include "core/persistence/PropertyBag.h"

#include "core/playback/PlaybackClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"
#include "core/platform/TextCodec.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace nocteva::cli {

namespace {

// The names head every message of these two commands and are what the dispatcher compares with the
// first argument to pick a command.
constexpr std::string_view ScrName = "build-scr";
constexpr std::string_view SetupName = "build-setup";

constexpr std::string_view ScrHelp =
    "Usage: nocteva build-scr [--quiet] PROJECT.psc OUT.scr\n"
    "\n"
    "Builds the screensaver file OUT.scr from the project: a copy of the player\n"
    "program System/ScreenSaver beside this tool, carrying the project. An\n"
    "existing OUT.scr is replaced once the new file is complete; when building\n"
    "fails it stays as it was. OUT.scr must be a regular file (or a link to one)\n"
    "or not exist yet, and not the project itself. A project without sequences\n"
    "is refused.\n"
    "\n"
    "On a terminal a line shows how far the build has come; --quiet (-q)\n"
    "leaves it out.\n"
    "\n"
    "Exit status: 0 when the file was built, 1 when the project cannot be read\n"
    "or the file cannot be built, 2 on bad arguments.\n";

constexpr std::string_view SetupHelp =
    "Usage: nocteva build-setup [--quiet] PROJECT.psc OUT\n"
    "\n"
    "Builds the setup program OUT from the project: a copy of the setup program\n"
    "System/Ostrelle beside this tool, carrying the project's description and\n"
    "the screensaver file built from it (written straight into OUT, no\n"
    "temporary screensaver file is made). An existing OUT is replaced once the\n"
    "new file is complete. OUT must be a regular file (or a link to one) or not\n"
    "exist yet, and not the project itself. A project without sequences is\n"
    "refused.\n"
    "\n"
    "On a terminal a line shows how far the build has come; --quiet (-q)\n"
    "leaves it out.\n"
    "\n"
    "Exit status: 0 when the file was built, 1 when the project cannot be read\n"
    "or the file cannot be built, 2 on bad arguments.\n";

// Reads the project as the editor does: parts of other versions that do not
// match are skipped (and named here as warnings). Refuses a project that has
// nothing to show.
std::unique_ptr<TScreenSaverProject> LoadBuildableProject(std::string_view name, const std::string& fileName,
                                                          const TCliContext& context)
{
    // Classes are registered and translation prepared on every call, before anything is read, so
    // LoadProject and TranslateText below find them ready.
    RegisterAllClasses();
    InitializeTranslation();
    // A missing or non-regular project has already been reported when nullptr comes back, so
    // callers only map nullptr to ExitFailure.
    if (!CheckInputFile(name, fileName, context))
        return nullptr;
    auto project = std::make_unique<TScreenSaverProject>();
    try {
        // Each skipped part becomes one warning line and loading goes on; only a thrown exception
        // stops it.
        project->LoadProject(fileName, [&](TPropertyBag& bag, std::uint8_t code, const std::string& text) {
            context.Error(name, "warning: " + fileName + ": " + WarningText(bag, code, text));
        });
    } catch (const EFOpenError&) {
        // Rethrown rather than passed to FileError, whose file prefix would name the file a second
        // time.
        throw; // names the file itself
    } catch (const Exception& e) {
        FileError(name, fileName, FailureText(e), context);
        return nullptr;
    }
    // A project that reads without error but holds no sequence is refused too, with a translated
    // message.
    if (project->Sequences().Count() == 0) {
        FileError(name, fileName, TranslateText("msgAtLeastOneSequence"), context);
        return nullptr;
    }
    return project;
}

// Empty when the size cannot be read, so the report line then just ends after the name; a
// 2048-byte file gives " (2048 bytes)".
std::string SizeText(const std::string& fileName)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    return ec ? std::string() : " (" + std::to_string(size) + " bytes)";
}

// BUILD makes the target file; BUILT names it in the line that reports it.
int RunBuild(std::string_view name, std::vector<std::string> args,
             void (*build)(const TScreenSaverProject& project, const std::string& targetFileName), bool setup,
             std::string_view built, const TCliContext& context)
{
    // --quiet is taken out first, because FileArguments would otherwise reject it as an unknown
    // option.
    const bool quiet = TakeQuietOption(args);
    const auto files = TwoFileArguments(name, args, "a project file and a target file are needed", context);
    if (!files)
        return ExitUsage;
    const auto& [projectFile, target] = *files;
    if (!CheckInputFile(name, projectFile, context))
        return ExitFailure;
    // The project is passed as the input so OUT cannot be the project under another name; when OUT
    // is a link, the path returned is the link's target.
    const auto writeTo = CheckOutputFile(name, target, {projectFile}, context);
    if (!writeTo)
        return ExitFailure;
    const auto project = LoadBuildableProject(name, projectFile, context);
    if (!project)
        return ExitFailure;
    try {
        // The progress line lives only inside the try block, so its destructor clears it before
        // the error line or the "Built" line is printed; the setup flag picks which expected size
        // the percentage is measured against.
        TTerminalProgress progress(name, ExpectedBuildSize(*project, setup), quiet, context);
        const TProgressScope watched(progress);
        // Writes to the checked path, not to TARGET as typed, so a link named as OUT keeps
        // pointing at the rebuilt file.
        build(*project, *writeTo);
    } catch (const EFOpenError&) {
        throw; // names the file itself
    } catch (const EFCreateError&) {
        // Create failures, like open failures, are rethrown unwrapped, since their text already
        // names the file.
        throw;
    } catch (const Exception& e) {
        // Every other failure is reported against the target as "OUT: cannot be built: ..." and
        // gives exit status 1.
        return FileError(name, target, "cannot be built: " + FailureText(e), context);
    }
    // The size is read after the build, from the path as typed; the project name is escaped
    // because it comes from the file.
    context.Out << "Built " << built << " \"" << PrintableText(project->Name()) << "\" into " << target
                << SizeText(target) << '\n';
    return ExitOk;
}

int RunScr(const std::vector<std::string>& args, const TCliContext& context)
{
    return RunBuild(ScrName, args, BuildScreenSaver, false, "the screensaver", context);
}

// true selects the setup program's expected size; the report reads "Built the setup program of
// "NAME" into OUT".
int RunSetup(const std::vector<std::string>& args, const TCliContext& context)
{
    return RunBuild(SetupName, args, BuildSetupFromProject, true, "the setup program of", context);
}

} // namespace

// These two objects are what CliCommands lists; the dispatcher answers --help before RunScr or
// RunSetup runs.
const TCliCommand BuildScrCommand = {ScrName, "build a screensaver file from a project", ScrHelp, RunScr};
const TCliCommand BuildSetupCommand = {SetupName, "build a setup program from a project", SetupHelp, RunSetup};

} // namespace nocteva::cli
