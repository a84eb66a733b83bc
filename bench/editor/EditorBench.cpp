// The editor with large projects: opening a project of about 300 MB of media
// until the main window is up, beside loading the same project as the tool's
// "info" does; and refreshing every view after an edit of a project of
// 1,000 sequences. In one process, offscreen; each figure the median of
// several runs.
//
//   editor_bench [--media-mb N] [--dir DIR] [--repeat N] [--keep]

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorForm.h"
#include "bench/model/BenchMedia.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Dialogs.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace nocteva;
namespace fs = std::filesystem;

namespace {

const TPropertyBagErrorEvent kIgnore = [](TPropertyBag&, std::uint8_t, const std::string&) {};

using bench::Median;
using bench::Time;

// The editor as the program puts it together, without dialogs.
struct TEditor {
    TfrmEditor Window;
    TdatEditor Data{Window, TEditorDialogs{}};
    TEditor() { Window.SetDataModule(&Data); }
};

} // namespace

int main(int argc, char** argv)
{
    int mediaMb = 300;
    int repeat = 5;
    bool keep = false;
    fs::path dir = fs::temp_directory_path() / ("nocteva-editor-bench-" + std::to_string(::getpid()));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--media-mb") == 0)
            mediaMb = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0)
            dir = argv[++i];
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_directories(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    QApplication app(argc, argv);
    RegisterAllClasses();
    InitializeTranslation();
    // The author's data are there: the editor asks nothing at start.
    TPersonalInfo author;
    author.LastName = "Bench";
    author.SaveToRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
    // Any message would wait for a click: it goes to stderr instead.
    SetDialogPresenter({[](const std::string& caption, const std::string& text, unsigned) {
                            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
                            return idOK;
                        },
                        {}});

    // A large project: picture slides over four large files with 80 % of the
    // bytes and 200 KB files with the rest (the pictures are never decoded:
    // nothing is selected).
    const std::vector<fs::path> media = bench::WriteLargeProjectMedia(dir, mediaMb, ".bmp");
    const fs::path large = dir / "Large.psc";
    {
        TScreenSaverProject project;
        project.SetFileName(large.string());
        for (const fs::path& m : media) {
            auto slide = std::make_unique<TSlideSequence>();
            slide->MediaID = project.MediaManager().AddMedia(m.string(), TMediaType::mtImage);
            project.InsertSequence(project.Sequences().Count(), std::move(slide));
        }
        project.SaveProject(kIgnore);
    }
    // A long project: 1,000 pauses.
    const fs::path longProject = dir / "Long.psc";
    {
        TScreenSaverProject project;
        project.SetFileName(longProject.string());
        for (int i = 0; i < 1000; ++i) {
            auto pause = std::make_unique<TPauseSequence>();
            pause->SetName("Pause " + std::to_string(i));
            project.InsertSequence(project.Sequences().Count(), std::move(pause));
        }
        project.SaveProject(kIgnore);
    }

    std::vector<double> loads, opens;
    for (int r = 0; r < repeat; ++r) {
        loads.push_back(Time([&] {
            TScreenSaverProject p;
            p.LoadProject(large.string(), kIgnore);
        }));
        opens.push_back(Time([&] {
            TEditor editor;
            editor.Data.Start(large.string());
            editor.Window.show();
            if (!QTest::qWaitForWindowExposed(&editor.Window))
                std::fprintf(stderr, "the window did not show\n");
        }));
    }

    std::vector<double> refreshes;
    {
        TEditor editor;
        editor.Data.Start(longProject.string());
        editor.Window.show();
        (void)QTest::qWaitForWindowExposed(&editor.Window);
        editor.Data.SetCurrentSequenceIndex(500);
        for (int r = 0; r < 20 * repeat; ++r)
            refreshes.push_back(Time([&] {
                editor.Data.MarkModifiedAndRefresh();
                QCoreApplication::processEvents();
            }));
    }

    const double load = Median(loads), open = Median(opens), refresh = Median(refreshes);
    std::printf("Editor, %d MB of media in %zu sequences; 1,000 sequences for the refresh (median of %d)\n", mediaMb,
                media.size(), repeat);
    std::printf("%-52s %10s %8s %8s\n", "step", "time", "ratio", "target");
    std::printf("%-52s %8.3f s %8s %8s\n", "load the project (as nocteva info)", load, "1.00", "");
    std::printf("%-52s %8.3f s %8.2f %8s\n", "open it in the editor until the window is up", open, open / load,
                "<= 1.5");
    std::printf("%-52s %7.2f ms %8s %8s\n", "refresh every view after an edit (1,000 sequences)", refresh * 1000, "",
                "<= 16 ms");
    if (!keep)
        fs::remove_all(dir);
    return 0;
}
