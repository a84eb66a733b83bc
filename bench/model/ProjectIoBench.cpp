// Saving, loading and building a project that carries about 300 MB of media
// (a few large files and many small ones), beside a cp of the same project
// file on the same disk in the same run. Each step runs in a process of its
// own so that its peak memory can be told apart from the others'.
//
//   project_io_bench [--media-mb N] [--dir DIR] [--repeat N] [--keep]
//   project_io_bench --load FILE
//
// --keep leaves the folder with the project and what was built from it;
// --load FILE only loads that project once in this process (for profilers,
// e.g. valgrind --tool=callgrind).

#include "core/model/MediaManager.h"
#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "bench/model/BenchMedia.h"

#include <QGuiApplication>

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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace nocteva;
namespace fs = std::filesystem;

namespace {

struct TResult {
    double Seconds = 0;
    long PeakKiB = 0;
};

const TPropertyBagErrorEvent kIgnore = [](TPropertyBag&, std::uint8_t, const std::string&) {};

// Runs the step in a child process; the child reports its time and peak RSS.
TResult InChild(const std::function<double()>& step)
{
    // Every step starts with no dirty pages waiting, so none pays for the
    // write-back of another.
    ::sync();
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        TResult r;
        r.Seconds = step();
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        r.PeakKiB = usage.ru_maxrss;
        (void)!::write(pipeFd[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    TResult r;
    if (::read(pipeFd[0], &r, sizeof r) != sizeof r)
        std::fprintf(stderr, "bench step failed\n");
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return r;
}

using bench::Time;

// A project with one plain sequence per media, so none is dropped as unused.
class TMediaSequence : public TSequence {
    NOCTEVA_REFLECTIVE_CLASS(TMediaSequence)
public:
    std::int32_t MediaID = 0;
    int MediaUseCount(std::int32_t id) const override { return id == MediaID ? 1 : 0; }
};

const TReflectiveClass& TMediaSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TMediaSequence, TSequence>(
        "TBenchMediaSequence", {published::Integer("MediaID", &TMediaSequence::MediaID)});
    return cls;
}

void MakeProject(TScreenSaverProject& project, const std::vector<fs::path>& media, const fs::path& file)
{
    project.SetFileName(file.string());
    for (const auto& m : media) {
        auto s = std::make_unique<TMediaSequence>();
        s->MediaID = project.MediaManager().AddMedia(m.string(), TMediaType::mtImage);
        project.InsertSequence(project.Sequences().Count(), std::move(s));
    }
    if (media.empty())
        project.InsertSequence(0, std::make_unique<TSequence>());
}

} // namespace

int main(int argc, char** argv)
{
    int mediaMb = 300;
    fs::path dir = fs::temp_directory_path() / ("nocteva-project-bench-" + std::to_string(::getpid()));
    bool keep = false;
    int repeat = 5;
    std::string loadOnly;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--load") == 0)
            loadOnly = argv[++i];
        else if (i + 1 < argc && std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--media-mb") == 0)
            mediaMb = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0)
            dir = argv[++i];
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (loadOnly.empty()) {
        fs::create_directories(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    }
    QGuiApplication app(argc, argv);
    RegisterModelClasses();
    RegisterReflectiveClass(TMediaSequence::StaticClass());
    if (!loadOnly.empty()) {
        // One load of a given project in this process, for profilers.
        TScreenSaverProject p;
        std::printf("load: %.3f s\n", Time([&] { p.LoadProject(loadOnly, kIgnore); }));
        return 0;
    }

    const std::vector<fs::path> media = bench::WriteLargeProjectMedia(dir, mediaMb, ".bin");
    const fs::path projectFile = dir / "Bench.psc";
    const fs::path emptyFile = dir / "Empty.psc";

    // An empty project's steps give the memory baseline.
    const TResult empty = InChild([&] {
        TScreenSaverProject p;
        MakeProject(p, {}, emptyFile);
        p.SaveProject(kIgnore);
        TScreenSaverProject q;
        q.LoadProject(emptyFile.string(), kIgnore);
        BuildScreenSaver(q, (dir / "Empty.scr").string());
        BuildSetupFromProject(q, (dir / "Setup_Empty").string());
        return 0.0;
    });

    // Every step runs `repeat` times, each time into targets that do not
    // exist yet and after the step's own preparation reached the disk; the
    // table shows the median time and the highest peak memory.
    auto measure = [&](const std::vector<fs::path>& targets, const std::function<double()>& step) {
        std::vector<double> seconds;
        TResult result;
        for (int i = 0; i < repeat; ++i) {
            for (const auto& target : targets) {
                std::error_code ignored;
                fs::remove(target, ignored);
            }
            const TResult r = InChild(step);
            seconds.push_back(r.Seconds);
            result.PeakKiB = std::max(result.PeakKiB, r.PeakKiB);
        }
        std::sort(seconds.begin(), seconds.end());
        result.Seconds = seconds[seconds.size() / 2];
        return result;
    };
    const fs::path backupFile = dir / "Bench.bak";
    // Saving over a project saved before, as an author does: the file and
    // its backup exist.
    const TResult save = measure({projectFile, backupFile}, [&] {
        TScreenSaverProject p;
        MakeProject(p, media, projectFile);
        p.SaveProject(kIgnore);
        p.SaveProject(kIgnore);
        ::sync();
        return Time([&] { p.SaveProject(kIgnore); });
    });
    const TResult cp = measure({dir / "copy.psc"}, [&] {
        return Time([&] {
            const std::string command = "cp '" + projectFile.string() + "' '" + (dir / "copy.psc").string() + "'";
            if (std::system(command.c_str()) != 0)
                std::exit(1);
        });
    });
    const TResult load = measure({}, [&] {
        TScreenSaverProject p;
        return Time([&] { p.LoadProject(projectFile.string(), kIgnore); });
    });
    const TResult buildScr = measure({dir / "Bench.scr"}, [&] {
        TScreenSaverProject p;
        p.LoadProject(projectFile.string(), kIgnore);
        ::sync();
        return Time([&] { BuildScreenSaver(p, (dir / "Bench.scr").string()); });
    });
    const TResult buildSetup = measure({dir / "Setup_Bench"}, [&] {
        TScreenSaverProject p;
        p.LoadProject(projectFile.string(), kIgnore);
        ::sync();
        return Time([&] { BuildSetupFromProject(p, (dir / "Setup_Bench").string()); });
    });

    const double fileMb = static_cast<double>(fs::file_size(projectFile)) / 1048576.0;
    std::printf("Project file: %.1f MB, %zu media; median of %d runs of each step\n\n", fileMb, media.size(),
                repeat);
    std::printf("%-22s %9s %9s %8s %12s %14s\n", "step", "seconds", "x cp", "target", "peak RSS MB",
                "above empty MB");
    auto row = [&](const char* name, const TResult& r, double target) {
        std::printf("%-22s %9.3f %9.2f %8s %12.1f %14.1f\n", name, r.Seconds, r.Seconds / cp.Seconds,
                    target > 0 ? ("<= " + std::to_string(target).substr(0, 4)).c_str() : "", r.PeakKiB / 1024.0,
                    (r.PeakKiB - empty.PeakKiB) / 1024.0);
    };
    row("cp of the project", cp, 0);
    row("load (media to files)", load, 1.25);
    row("save (with backup)", save, 2.5);
    row("build screensaver", buildScr, 1.5);
    row("build setup", buildSetup, 1.5);
    std::printf("%-22s %9s %9s %8s %12.1f\n", "empty project", "", "", "", empty.PeakKiB / 1024.0);
    std::printf("\nPeak memory target: at most 64 MB above the empty project's in every step.\n");

    if (!keep) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    return 0;
}
