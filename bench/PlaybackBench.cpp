// One frame of each transition and of a picture page at 1600 x 1200, played
// by the real sequence classes on the show engine, beside a memcpy of
// one frame (the memory-bandwidth bound) and the Blend kernel that the
// blending transitions build on. Ends with a table of ratios.
//
// The show's clock is manual and stands at half of each transition, so every
// iteration computes the same frame and the transition never ends.
#include "core/graphics/AlphaChannel.h"
#include "core/graphics/DIBRaster.h"
#include "core/model/MediaManager.h"
#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/TransitionSequences.h"

#include "bench/FrameBench.h"
#include "bench/RandomPicture.h"
#include "bench/TableReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace nocteva;

namespace {

constexpr int W = 1600, H = 1200;
constexpr std::int32_t Duration = 2000;
constexpr std::uint32_t StartTime = 1000;

using bench::Randomize;

// A picture smaller than the page, so composing draws it over the colour.
std::string PictureFile()
{
    static const std::string file = bench::RandomPictureFile(1200, 900, "nocteva-playback-bench.png");
    return file;
}

// A 1600 x 1200 show of one picture slide, with the transition in front when
// one is given; its first sequence is started on a random frame.
struct TShow {
    explicit TShow(std::unique_ptr<TTransitionSequence> transition) : Transition(std::move(transition))
    {
        Project.ScreenSaverInfo().Resolution = TScreenResolution::sr1600x1200;
        auto slide = std::make_unique<TSlideSequence>();
        slide->MediaID = Project.MediaManager().AddMedia(PictureFile(), TMediaType::mtImage);
        slide->Left = 200;
        slide->Top = 150;
        slide->Color = 0x00336699;
        if (Transition) {
            Transition->SetDuration(Duration);
            slide->SetTransition(Transition.get());
        }
        Project.InsertSequence(-1, std::move(slide));
        Player.FillFromProject(Project);
        Randomize(Player.Raster(), 1);
        Player.Start();
        Clock.Clock().Set(StartTime + Duration / 2);
        Player.Current()->Step(); // the first frame starts the audio: not part of a frame's cost
    }

    TManualClockScope Clock{StartTime};
    std::unique_ptr<TTransitionSequence> Transition;
    TScreenSaverProject Project;
    TShowPlayer Player;
};

void BM_Sequence(benchmark::State& state, std::function<std::unique_ptr<TTransitionSequence>()> make)
{
    TShow show(make ? make() : nullptr);
    TSequence& current = *show.Player.Current();
    for (auto _ : state) {
        current.Step();
        benchmark::ClobberMemory();
    }
    if (!current.IsRunning())
        state.SkipWithError("the sequence ended during the benchmark");
}


void BM_Blend(benchmark::State& state)
{
    TDIBRaster a(W, H), b(W, H), dest(W, H);
    Randomize(a, 1);
    Randomize(b, 2);
    TAlphaChannel weights(W, H);
    weights.Fill(128);
    for (auto _ : state) {
        weights.Blend(a, b, dest);
        benchmark::ClobberMemory();
    }
}

template <class T> std::function<std::unique_ptr<TTransitionSequence>()> Make(std::function<void(T&)> set = {})
{
    return [set] {
        auto t = std::make_unique<T>();
        if (set)
            set(*t);
        return t;
    };
}

struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TTransitionSequence>()> Make;
};

const std::vector<TCase>& Cases()
{
    static const std::vector<TCase> cases{
        {"smooth", Make<TAlphaBlendSequence>()},
        {"shutter (12 strips)", Make<TShutterBlendSequence>()},
        {"tiling line by line (16 x 12)", Make<TTileBlendSequence>([](TTileBlendSequence& t) {
             t.TileCountX = 16;
             t.TileCountY = 12;
             t.TilingMode = TTilingMode::tmLineByLine;
             t.TilingDirection = TTilingDirection::tdPingPong;
         })},
        {"tiling spiral (16 x 12)", Make<TTileBlendSequence>([](TTileBlendSequence& t) {
             t.TileCountX = 16;
             t.TileCountY = 12;
             t.TilingMode = TTilingMode::tmSpiralToInner;
         })},
        {"scrolling", Make<TScrollTransitionSequence>()},
        {"slide page", nullptr},
    };
    return cases;
}

void PrintTable(const std::map<std::string, double>& t)
{
    const auto get = [&](const std::string& name) { return bench::ResultOf(t, name); };
    const double mem = get("memcpy"), blend = get("Blend");
    std::printf("\n%-32s %-10s %10s %10s %10s\n", "frame", "size", "ms/frame", "/memcpy", "/Blend");
    const auto row = [&](const std::string& label, const std::string& name) {
        const double v = get(name);
        if (v < 0)
            return;
        std::printf("%-32s %-10s %10.3f %10.2f %10.2f\n", label.c_str(), "1600x1200", v / 1e6,
                    mem > 0 ? v / mem : 0.0, blend > 0 ? v / blend : 0.0);
    };
    row("memcpy (bound)", "memcpy");
    row("Blend kernel", "Blend");
    for (const TCase& c : Cases())
        row(c.Name, std::string("frame/") + c.Name);
    std::printf("\nA blending transition's frame should cost about one Blend plus its tile set-up.\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    benchmark::RegisterBenchmark("memcpy", bench::BM_MemcpyOfOneFrame);
    benchmark::RegisterBenchmark("Blend", BM_Blend);
    for (const TCase& c : Cases())
        benchmark::RegisterBenchmark((std::string("frame/") + c.Name).c_str(), BM_Sequence, c.Make);

    benchmark::Initialize(&argc, argv);
    nocteva::bench::TTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.Times);
    benchmark::Shutdown();
    QFile::remove(QString::fromStdString(PictureFile()));
    return 0;
}
