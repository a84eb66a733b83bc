// One frame of a logo, a flying text and a scroll text at 1600 x 1200,
// played by the real sequence classes on the show engine, beside a memcpy of
// one frame (the memory-bandwidth bound). Every allocation of the process
// is counted (malloc and its relatives are wrapped, and operator new goes
// through them), and a frame that allocates is reported as an error. Ends
// with a table of ratios and allocations per frame.
//
// The show's clock is manual and stands at half of each sequence, so every
// iteration computes the same frame: it restores the background where the
// object was and draws it again.
#include "core/graphics/DIBRaster.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Clock.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"

#include "bench/FrameBench.h"
#include "bench/RandomPicture.h"
#include "bench/TableReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// ---- counting every allocation of the process

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
std::atomic<long long> Allocations{0};
}

extern "C" {
void* malloc(std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    *p = __libc_memalign(alignment, n);
    return *p ? 0 : 12; // ENOMEM
}
}

using namespace nocteva;

namespace {

constexpr int W = 1600, H = 1200;
constexpr std::int32_t Duration = 8000;
constexpr std::uint32_t StartTime = 1000;

using bench::Randomize;

std::string LogoFile()
{
    static const std::string file = bench::RandomPictureFile(400, 300, "nocteva-effects-bench.png");
    return file;
}

// A 1600 x 1200 show of the one sequence, started on a random frame and
// standing at its half.
struct TShow {
    explicit TShow(const std::function<std::unique_ptr<TScreenSaverSequence>(TScreenSaverProject&)>& make)
    {
        Project.ScreenSaverInfo().Resolution = TScreenResolution::sr1600x1200;
        auto sequence = make(Project);
        sequence->SetDuration(Duration);
        Project.InsertSequence(-1, std::move(sequence));
        Player.FillFromProject(Project);
        Randomize(Player.Raster(), 1);
        Player.Start();
        Clock.Clock().Set(StartTime + Duration / 2);
        Player.Current()->Step(); // the first frame starts the audio: not part of a frame's cost
    }

    TManualClockScope Clock{StartTime};
    TScreenSaverProject Project;
    TShowPlayer Player;
};

using TMake = std::function<std::unique_ptr<TScreenSaverSequence>(TScreenSaverProject&)>;

void BM_Sequence(benchmark::State& state, TMake make)
{
    TShow show(make);
    TSequence& current = *show.Player.Current();
    const long long before = Allocations.load();
    for (auto _ : state) {
        current.Step();
        benchmark::ClobberMemory();
    }
    const double perFrame = static_cast<double>(Allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = perFrame;
    if (perFrame > 0)
        state.SkipWithError("a frame allocates");
    if (!current.IsRunning())
        state.SkipWithError("the sequence ended during the benchmark");
}


std::unique_ptr<TScreenSaverSequence> Logo(TScreenSaverProject& project, std::int32_t transparency)
{
    auto logo = std::make_unique<TLogoSequence>();
    logo->MediaID = project.MediaManager().AddMedia(LogoFile(), TMediaType::mtImage);
    logo->Path.SetEndX(W + 400);
    logo->Path.SetEndY(H + 300);
    logo->Transparency = transparency;
    return logo;
}

std::unique_ptr<TScreenSaverSequence> FlyingText(std::int32_t transparency, std::int32_t scale)
{
    auto text = std::make_unique<TFlyingTextSequence>();
    text->Text = "Nocteva shows\r\nyour pictures";
    text->Font.Name = "DejaVu Sans";
    text->SetFontSize(72);
    text->Alignment = THorizontalAlignment::haCenter;
    text->Transparency = transparency;
    text->ScaleFXPercent = scale;
    text->Path.SetEndX(W + 1000);
    text->Path.SetEndY(H + 300);
    return text;
}

std::unique_ptr<TScreenSaverSequence> ScrollText(TScrollTextStyle style, std::int32_t transparency)
{
    auto text = std::make_unique<TScrollTextSequence>();
    text->Text = style == TScrollTextStyle::stsCharByCharHorizontal
                     ? "A ticker that runs across the whole frame from right to left, several frames wide"
                     : "Credits\r\nMusic and pictures\r\nby the author\r\n\r\nThanks for watching";
    text->Font.Name = "DejaVu Sans";
    text->SetFontSize(48);
    text->Style = style;
    text->Position = style == TScrollTextStyle::stsCharByCharHorizontal ? 500 : 400;
    text->Transparency = transparency;
    return text;
}

struct TCase {
    const char* Name;
    TMake Make;
};

const std::vector<TCase>& Cases()
{
    using S = TScrollTextStyle;
    static const std::vector<TCase> cases{
        {"logo 400x300 transparent", [](TScreenSaverProject& p) { return Logo(p, 50); }},
        {"logo 400x300 opaque", [](TScreenSaverProject& p) { return Logo(p, 0); }},
        {"flying text 2 lines 72 pt", [](TScreenSaverProject&) { return FlyingText(0, 100); }},
        {"flying text transparent", [](TScreenSaverProject&) { return FlyingText(50, 100); }},
        {"flying text scaled 200 %", [](TScreenSaverProject&) { return FlyingText(0, 200); }},
        {"scroll text horizontal 48 pt", [](TScreenSaverProject&) { return ScrollText(S::stsCharByCharHorizontal, 0); }},
        {"scroll text horiz. transparent", [](TScreenSaverProject&) { return ScrollText(S::stsCharByCharHorizontal, 40); }},
        {"scroll text vertical 48 pt", [](TScreenSaverProject&) { return ScrollText(S::stsLineByLineVertical, 0); }},
    };
    return cases;
}

void PrintTable(const std::map<std::string, double>& t)
{
    const auto get = [&](const std::string& name) { return bench::ResultOf(t, name); };
    const double mem = get("memcpy");
    std::printf("\n%-32s %-10s %10s %10s\n", "frame", "size", "ms/frame", "/memcpy");
    const auto row = [&](const std::string& label, const std::string& name) {
        const double v = get(name);
        if (v < 0) {
            std::printf("%-32s %-10s %10s\n", label.c_str(), "1600x1200", "-");
            return;
        }
        std::printf("%-32s %-10s %10.3f %10.2f\n", label.c_str(), "1600x1200", v / 1e6, mem > 0 ? v / mem : 0.0);
    };
    row("memcpy (bound)", "memcpy");
    for (const TCase& c : Cases())
        row(c.Name, std::string("frame/") + c.Name);
    std::printf("\nTargets: each frame at most 1.5 x memcpy, none allocating (a frame that allocates reports an error and shows as -).\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The wrappers must see the process's allocations, or no frame could
    // be caught allocating.
    if (Allocations.load() == 0) {
        std::fprintf(stderr, "effects_bench: allocations are not counted\n");
        return 1;
    }

    benchmark::RegisterBenchmark("memcpy", bench::BM_MemcpyOfOneFrame);
    for (const TCase& c : Cases())
        benchmark::RegisterBenchmark((std::string("frame/") + c.Name).c_str(), BM_Sequence, c.Make);

    benchmark::Initialize(&argc, argv);
    nocteva::bench::TTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.Times);
    benchmark::Shutdown();
    QFile::remove(QString::fromStdString(LogoFile()));
    return 0;
}
