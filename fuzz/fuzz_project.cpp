// Feeds arbitrary bytes to the project readers with every class the programs
// register, so a hostile file reaches text sequences, media, embedded fonts,
// B-splines, figures, the wave placeholder and the lists:
//   - as a project file, the way the editor reads one (a handler that
//     ignores every error) and the way the player does (no handler);
//   - as the data a screensaver file carries: the description, then the
//     project.
// What was read is copied, timed and saved again, and the saved bytes must
// read back; once the project is gone no working file of it may remain (when
// TMPDIR names a folder of the run's own). Damage must end in a nocteva::Exception or a false; a crash, a
// hang, another exception or an allocation out of proportion to the input is
// a finding. Fonts install through a GUI application on the offscreen
// platform, as in the editor.

#include "core/model/ScreenSaverModel.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Streams.h"
#include "core/playback/PlaybackClasses.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace {

using namespace nocteva;
namespace fs = std::filesystem;

// Files in TMPDIR before the first input; empty when TMPDIR is not set.
fs::path WorkingFolder;
std::set<fs::path> FilesBefore;

std::set<fs::path> FilesIn(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (!e.is_directory())
            files.insert(e.path());
    return files;
}

void CheckNoWorkingFilesLeft()
{
    if (WorkingFolder.empty())
        return;
    for (const fs::path& f : FilesIn(WorkingFolder))
        if (!FilesBefore.count(f)) {
            std::fprintf(stderr, "fuzz_project: working file left behind: %s\n", f.c_str());
            std::abort();
        }
}

void Setup()
{
    // The offscreen platform needs no display; message boxes raised while
    // reading (a font that does not install) are answered silently.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_project";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole run
    SetDialogPresenter({[](const std::string&, const std::string&, unsigned) { return 0; }, {}});
    RegisterAllClasses();
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        WorkingFolder = tmp;
        FilesBefore = FilesIn(WorkingFolder);
    }
}

// Uses what was read the way the programs do, then saves it: the saved bytes
// must read back.
void Exercise(const TScreenSaverProject& project)
{
    (void)project.OverallDuration();
    for (int i = 0; i < project.Sequences().Count(); ++i)
        (void)project.StartTimeOf(i);
    std::unique_ptr<TReflectivePersistent> copy = project.Clone();

    TMemoryStream saved;
    project.SaveToStream(saved);
    saved.SetPosition(0);
    TScreenSaverProject again;
    if (!again.LoadProjectFromStream(saved)) {
        std::fprintf(stderr, "fuzz_project: a project that was read and saved does not read back\n");
        std::abort();
    }
}

void ReadProject(const std::uint8_t* data, std::size_t size, const TPropertyBagErrorEvent& onError)
{
    try {
        TMemoryStream stream(data, static_cast<std::int64_t>(size));
        TScreenSaverProject project;
        if (project.LoadProjectFromStream(stream, onError))
            Exercise(project);
    } catch (const Exception&) {
    }
}

void ReadScreenSaverData(const std::uint8_t* data, std::size_t size)
{
    try {
        TMemoryStream stream(data, static_cast<std::int64_t>(size));
        TScreenSaverInfo info;
        if (!info.LoadFromStream(stream))
            return;
        TScreenSaverProject project;
        if (project.LoadFromStream(stream))
            Exercise(project);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    ReadProject(data, size, [](TPropertyBag&, std::uint8_t, const std::string&) {});
    ReadProject(data, size, {});
    ReadScreenSaverData(data, size);
    CheckNoWorkingFilesLeft();
    return 0;
}
