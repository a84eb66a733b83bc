// The player's start with a screensaver carrying about 100 MB of media: from
// the start of the process to the first picture of the show on the screen,
// beside cp of the same screensaver file and the same player with an empty
// show, and the peak memory of the running show. Each run is a process of
// its own on an Xvfb of the benchmark's own.
//
//   player_start_bench [--media-mb N] [--dir DIR] [--repeat N] [--keep]
//
// "On the screen" is read from the screen itself: the benchmark polls the
// pixel in the middle of the screen (one 1 x 1 image request every half
// millisecond) from the moment it starts the player until it is no longer
// black. The window or frame the player shows before its first picture is
// black, so this is the first slide's picture: in the large show one of the
// pictures that carry the media (about 25 MB each, bright noise), in the
// empty show a red 640 x 480 picture.
// Peak memory is the process's VmHWM, read after the show ran for a second.
// --keep leaves the folder with the screensaver files.

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "tests/support/XvfbServer.h"
#include "bench/model/BenchMedia.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace nocteva;
namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// A show of one slide per picture of MEDIA; without media, of one red
// 640 x 480 slide.
void BuildShow(const fs::path& dir, const std::string& name, std::vector<fs::path> media)
{
    if (media.empty()) {
        const fs::path red = dir / "red.png";
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 0));
        image.save(QString::fromStdString(red.string()));
        media.push_back(red);
    }
    TScreenSaverProject project;
    project.SetName(name);
    project.SetFolder(dir.string());
    project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    for (std::size_t i = 0; i < media.size(); ++i) {
        auto slide = std::make_unique<TSlideSequence>();
        slide->MediaID = project.MediaManager().AddMedia(media[i].string(), TMediaType::mtImage);
        slide->SetDuration(600000);
        project.InsertSequence(static_cast<int>(i) - 1, std::move(slide)); // after the one before
    }
    BuildScreenSaver(project, (dir / (name + ".scr")).string());
}

// Noise pictures of about BYTES each (uncompressed, so the file is that
// large), bright everywhere, so the first picture is told from black.
std::vector<fs::path> MakePictures(const fs::path& dir, int count, std::size_t bytes)
{
    std::mt19937 random(2026);
    const int side = static_cast<int>(std::sqrt(static_cast<double>(bytes) / 3.0));
    std::vector<fs::path> pictures;
    for (int i = 0; i < count; ++i) {
        QImage image(side, side, QImage::Format_RGB888);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < side * 3 / 4; ++x)
                line[x] = random() | 0x80808080u;
        }
        pictures.push_back(dir / ("picture" + std::to_string(i) + ".bmp"));
        image.save(QString::fromStdString(pictures.back().string()));
    }
    return pictures;
}

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

long PeakKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct TRun {
    double Seconds = -1; // negative: no picture within 10 s
    long PeakKiB = 0;
};

class TScreen {
public:
    bool Open(const std::string& name)
    {
        FDisplay = XOpenDisplay(name.c_str());
        if (!FDisplay)
            return false;
        FRoot = DefaultRootWindow(FDisplay);
        FX = DisplayWidth(FDisplay, DefaultScreen(FDisplay)) / 2;
        FY = DisplayHeight(FDisplay, DefaultScreen(FDisplay)) / 2;
        return true;
    }
    ~TScreen()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }

    // Black again, whatever the last run left on the root window.
    void Clear()
    {
        XSetWindowBackground(FDisplay, FRoot, BlackPixel(FDisplay, DefaultScreen(FDisplay)));
        XClearWindow(FDisplay, FRoot);
        XSync(FDisplay, False);
    }

    // The first picture is on the screen.
    bool MiddleIsLit()
    {
        XImage* image = XGetImage(FDisplay, FRoot, FX, FY, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return ((pixel >> 16) & 0xFF) > 0x20 || ((pixel >> 8) & 0xFF) > 0x20 || (pixel & 0xFF) > 0x20;
    }

private:
    Display* FDisplay = nullptr;
    Window FRoot = 0;
    int FX = 0, FY = 0;
};

// One start of the player: the time to its first picture and its peak memory.
TRun RunPlayer(TScreen& screen, const fs::path& scr, const std::string& mode)
{
    screen.Clear();
    ::sync();
    TRun run;
    const auto start = TClock::now();
    const pid_t pid = Spawn({scr.string(), mode});
    if (pid < 0)
        return run;
    while (Since(start) < 10) {
        if (screen.MiddleIsLit()) {
            run.Seconds = Since(start);
            break;
        }
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "player_start_bench: %s %s ended with status %d\n", scr.c_str(), mode.c_str(), status);
            return run;
        }
        ::usleep(500);
    }
    // The show goes on for a second, then ends as the daemon ends it.
    const auto shown = TClock::now();
    while (Since(shown) < 1.0)
        ::usleep(10000);
    run.PeakKiB = PeakKiB(pid);
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    return run;
}

double CopySeconds(const fs::path& from, const fs::path& to)
{
    std::error_code ignored;
    fs::remove(to, ignored);
    ::sync();
    const auto start = TClock::now();
    const pid_t pid = Spawn({"/bin/cp", from.string(), to.string()});
    int status;
    ::waitpid(pid, &status, 0);
    const double seconds = Since(start);
    fs::remove(to, ignored);
    return seconds;
}

using bench::Median;

} // namespace

int main(int argc, char** argv)
{
    int mediaMb = 100;
    fs::path dir = fs::temp_directory_path() / ("nocteva-player-bench-" + std::to_string(::getpid()));
    bool keep = false;
    int repeat = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--media-mb") == 0)
            mediaMb = std::max(4, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0)
            dir = argv[++i];
    }
    dir = fs::absolute(dir);
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    // The player's working files go beside the copies of cp, its settings
    // and its instance lock into the folder too.
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    RegisterAllClasses();

    // Four pictures carry the media.
    const std::vector<fs::path> pictures = MakePictures(dir, 4, (static_cast<std::size_t>(mediaMb) << 20) / 4);
    BuildShow(dir, "Empty", {});
    BuildShow(dir, "Media", pictures);
    for (const auto& picture : pictures)
        fs::remove(picture);

    test::TXvfb xvfb("1024x768x24");
    std::string error;
    if (!xvfb.Start(test::FindXvfb().empty() ? "/usr/bin/Xvfb" : test::FindXvfb(), error)) {
        std::fprintf(stderr, "player_start_bench: %s\n", error.c_str());
        return 1;
    }
    ::setenv("DISPLAY", xvfb.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("XSCREENSAVER_WINDOW");
    TScreen screen;
    if (!screen.Open(xvfb.Name())) {
        std::fprintf(stderr, "player_start_bench: cannot open %s\n", xvfb.Name().c_str());
        return 1;
    }

    const fs::path emptyScr = dir / "Empty.scr", mediaScr = dir / "Media.scr";
    std::vector<double> cp;
    for (int i = 0; i < repeat; ++i)
        cp.push_back(CopySeconds(mediaScr, dir / "copy.scr"));
    const double cpSeconds = Median(cp);

    std::printf("Screensaver file: %.1f MB (the empty show's %.1f MB); median of %d runs of each\n\n",
                static_cast<double>(fs::file_size(mediaScr)) / 1048576.0,
                static_cast<double>(fs::file_size(emptyScr)) / 1048576.0, repeat);
    std::printf("%-28s %9s %9s %12s %9s %12s %14s %8s\n", "run", "seconds", "target", "x (cp+empty)", "target",
                "peak RSS MB", "above empty MB", "target");
    std::printf("%-28s %9.3f\n", "cp of the screensaver file", cpSeconds);
    bool met = true;
    // --root draws on the root window as under the daemon; /s is the
    // full-screen show window.
    for (const std::string mode : {"--root", "/s"}) {
        std::vector<double> empty, media;
        long emptyPeak = 0, mediaPeak = 0;
        for (int i = 0; i < repeat; ++i) {
            const TRun e = RunPlayer(screen, emptyScr, mode);
            const TRun m = RunPlayer(screen, mediaScr, mode);
            if (e.Seconds < 0 || m.Seconds < 0) {
                std::fprintf(stderr, "player_start_bench: no first picture with %s\n", mode.c_str());
                return 1;
            }
            empty.push_back(e.Seconds);
            media.push_back(m.Seconds);
            emptyPeak = std::max(emptyPeak, e.PeakKiB);
            mediaPeak = std::max(mediaPeak, m.PeakKiB);
        }
        const double e = Median(empty), m = Median(media);
        const double ratio = m / (cpSeconds + e);
        const double above = (mediaPeak - emptyPeak) / 1024.0;
        std::printf("%-28s %9.3f %9s %12s %9s %12.1f\n", ("empty show, " + mode).c_str(), e, "", "", "",
                    emptyPeak / 1024.0);
        std::printf("%-28s %9.3f %9s %12.2f %9s %12.1f %14.1f %8s\n",
                    (std::to_string(mediaMb) + " MB show, " + mode).c_str(), m, "<= 0.5", ratio, "<= 1.5",
                    mediaPeak / 1024.0, above, "<= 64");
        met = met && m <= 0.5 && ratio <= 1.5 && above <= 64;
    }
    std::printf("\nTargets: first picture <= 0.5 s and <= 1.5 x (cp + the empty show's first picture); peak memory\n"
                "at most 64 MB above the empty show's. %s\n",
                met ? "All met." : "NOT all met.");

    if (!keep) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    return 0;
}
