// The raster kernels at 640 x 480 and 1600 x 1200, each beside a memcpy of one
// frame of the same size and, for blending and copying, pixman doing the same
// work in the same run. Ends with a table of ratios.
//
//   graphics_bench [--runs=N] [Google Benchmark options]
//
// --runs=N runs everything N times, each time in a process of its own, and
// the table shows every figure's median (the console shows the first run).
// Where a process's frames land in physical memory moves its kernels' times
// by up to a third on this kind of machine; the median of a few processes
// is what the code does rather than where it landed.
#include "core/graphics/AlphaChannel.h"
#include "core/graphics/DIBRaster.h"
#include "core/graphics/Filters.h"
#include "core/graphics/Kernels.h"

#include "bench/TableReporter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace nocteva;

namespace {

struct TSize {
    int W, H;
};
// The two frame sizes every kernel runs at. Frame() keys its cache on the width alone, so the
// widths must differ, and PrintTable shows targets only on the 1600-wide one.
const TSize Sizes[] = {{640, 480}, {1600, 1200}};

// Gives e.g. "1600x1200", the suffix of every registered benchmark name and of the keys PrintTable
// looks up, so both sides must build names the same way.
std::string SizeName(TSize s) { return std::to_string(s.W) + "x" + std::to_string(s.H); }

// Fills every pixel from a Mersenne twister seeded with seed, keeping the low 24 bits so the top
// byte is always zero; the same seed always gives the same raster.
void Randomize(TDIBRaster& r, unsigned seed)
{
    std::mt19937 g(seed);
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        r.Bits()[i] = g() & 0x00FFFFFF;
}

// One frame of rasters, weights and a map, made once per size.
struct TFrame {
    // Everything here is built before any timing loop starts, because each benchmark calls Frame()
    // ahead of its loop. A and B use different seeds so blending mixes two different pictures, and
    // Alpha takes the full byte range 0..255 from a third seed.
    explicit TFrame(TSize s)
        : A(s.W, s.H), B(s.W, s.H), Dest(s.W, s.H), Alpha(s.W, s.H), Map(s.W, s.H), Zoom(s.W, s.H), ZoomOverlay(s.W, s.H),
          Combined(s.W, s.H),
          Refraction(s.W, s.H), Water(s.W, s.H)
    {
        Randomize(A, 1);
        Randomize(B, 2);
        std::mt19937 g(3);
        for (int i = 0; i < s.W * s.H; ++i)
            Alpha.Data()[i] = static_cast<std::uint8_t>(g());
        TFilterParams waves{};
        waves[0] = 12; waves[4] = 3; waves[8] = 9; waves[12] = 2;
        Map.BuildWaved(waves);
        // A zoom of 80 to 100 %, waving once across the picture each way.
        TFilterParams zoom{};
        zoom[0] = 0.05f; zoom[4] = 1; zoom[8] = 0.05f; zoom[12] = 1;
        // The plain zoom and its overlay share the same parameters and centre (800, 600 at 1600 x
        // 1200) and differ only in the last argument.
        Zoom.BuildZoom(zoom, s.W / 2, s.H / 2, false);
        ZoomOverlay.BuildZoom(zoom, s.W / 2, s.H / 2, true);
        // The waves of the waved map over the zoom.
        Combined.BuildCombined(waves, zoom, s.W / 2, s.H / 2);
        Refraction.SetRefraction(2.0f);
        AddWave(Refraction, 1200, 0, 2);
        // The refraction map and the water surface get the same wave, so the two rows start from
        // the same heights.
        AddWave(Water.Surface(), 1200, 0, 2);
        SetHeightBlock(Water.Surface(), s.W / 2, s.H / 2, 1600, 3, 3);
    }
    // Dest is the one output of every benchmark at this size, so each benchmark finds whatever the
    // one before it left there.
    TDIBRaster A, B, Dest;
    TAlphaChannel Alpha;
    TTranslationMap Map, Zoom, ZoomOverlay, Combined;
    TRefractionMap Refraction;
    TWaterize Water;
    TFastSmooth Smooth;
};

// Builds one TFrame per width on first use and keeps it for the life of the process, so every
// benchmark of one size shares the same rasters and maps.
TFrame& Frame(TSize s)
{
    static std::map<int, std::unique_ptr<TFrame>> frames;
    auto& f = frames[s.W];
    if (!f)
        f = std::make_unique<TFrame>(s);
    return *f;
}

// Total bytes over the run: at 1600 x 1200 each iteration counts 1600 * 1200 * 4 = 7,680,000
// bytes. Only BM_Memcpy reports bytes.
void SetBytes(benchmark::State& state, std::size_t frameBytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frameBytes));
}

// The bound of its size. PixelCount() * 4 assumes four bytes per pixel, as does the pixman stride
// in Wrap. ClobberMemory keeps the compiler from dropping a copy whose result is never read.
void BM_Memcpy(benchmark::State& state, TSize s)
{
    TFrame& f = Frame(s);
    const std::size_t bytes = f.A.PixelCount() * 4;
    for (auto _ : state) {
        std::memcpy(f.Dest.Bits(), f.A.Bits(), bytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

void BM_CopyTo(benchmark::State& state, TSize s)
{
    TFrame& f = Frame(s);
    for (auto _ : state) {
        f.A.CopyTo(f.Dest);
        benchmark::ClobberMemory();
    }
}

// The whole raster as a rectangle, so this row can be set beside CopyTo to show the cost of the
// rectangle path.
void BM_CopyRectTo(benchmark::State& state, TSize s)
{
    TFrame& f = Frame(s);
    for (auto _ : state) {
        f.A.CopyRectTo(f.Dest, f.A.BoundsRect());
        benchmark::ClobberMemory();
    }
}

// A pixman image over the raster's own pixels, with a stride of Width * 4 bytes. The rasters live
// in the static frame cache, so they outlive every image made here.
pixman_image_t* Wrap(TDIBRaster& r)
{
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, r.Width(), r.Height(), r.Bits(), r.Width() * 4);
}

// pixman's plain copy of the whole frame, the peer that the CopyTo and CopyRectTo rows are divided
// by.
void BM_PixmanSrc(benchmark::State& state, TSize s)
{
    TFrame& f = Frame(s);
    pixman_image_t* src = Wrap(f.A);
    pixman_image_t* dst = Wrap(f.Dest);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.W, s.H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void BM_Blend(benchmark::State& state, TSize s, TSimdLevel level)
{
    TFrame& f = Frame(s);
    // The SIMD level is set for the whole process, so it is put back to the default afterwards;
    // otherwise later benchmarks would run at this level.
    SetSimdLevel(level);
    for (auto _ : state) {
        f.Alpha.Blend(f.A, f.B, f.Dest);
        benchmark::ClobberMemory();
    }
    SetSimdLevel(DefaultSimdLevel());
}

// The same mix by pixman: A over the destination through the a8 weights.
// The destination starts as B and is mixed in place.
void BM_PixmanOver(benchmark::State& state, TSize s)
{
    TFrame& f = Frame(s);
    // OVER mixes into the destination, so Dest is first set to B. Each iteration then mixes over
    // the previous result, which changes the pixels but not the amount of work.
    f.B.CopyTo(f.Dest);
    pixman_image_t* src = Wrap(f.A);
    // One byte of weight per pixel, so the stride is s.W bytes. The cast only fits pixman's
    // signature.
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, s.W, s.H, reinterpret_cast<uint32_t*>(f.Alpha.Data()), s.W);
    pixman_image_t* dst = Wrap(f.Dest);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, s.W, s.H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
}

void BM_Fade3(benchmark::State& state, TSize s, TSimdLevel level)
{
    TFrame& f = Frame(s);
    SetSimdLevel(level);
    for (auto _ : state) {
        // Fades Dest in place, so each iteration starts from the previous iteration's output.
        f.Dest.Fade(3);
        benchmark::ClobberMemory();
    }
    SetSimdLevel(DefaultSimdLevel());
}

// One filter of the frame, applied from A to Dest at the given level.
using TPickFilter = TMonadicFilter& (*)(TFrame&);

// pick chooses which of the frame's filters runs. Since TPickFilter is a plain function pointer,
// the lambdas passed in from RunOnce must capture nothing.
void BM_Filter(benchmark::State& state, TSize s, TSimdLevel level, TPickFilter pick)
{
    TFrame& f = Frame(s);
    TMonadicFilter& filter = pick(f);
    SetSimdLevel(level);
    for (auto _ : state) {
        filter.Execute(f.A, f.Dest);
        benchmark::ClobberMemory();
    }
    SetSimdLevel(DefaultSimdLevel());
}

// The bound of the stretch: memcpy of one 1920 x 1080 target frame.
void BM_MemcpyTarget(benchmark::State& state)
{
    // 1920 * 1080 = 2,073,600 pixels, or 8,294,400 bytes per copy; the source is filled with 1s so
    // its pages are touched before timing.
    std::vector<std::uint32_t> a(1920 * 1080, 1), b(1920 * 1080);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
}

// Stretches the 640 x 480 frame A over a whole 1920 x 1080 image, 3 times wider and 2.25 times
// taller. With painter set, a QPainter is made inside the loop, so its set-up counts towards each
// frame.
void BM_StretchPaintTo(benchmark::State& state, bool painter)
{
    TFrame& f = Frame(Sizes[0]);
    QImage target(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        if (painter) {
            QPainter p(&target);
            f.A.StretchPaintTo(p, 0, 0, 1920, 1080, 0, 0, 640, 480, TStretchMode::smColorOnColor);
        } else {
            f.A.StretchPaintTo(target, 0, 0, 1920, 1080, 0, 0, 640, 480, TStretchMode::smColorOnColor);
        }
        benchmark::ClobberMemory();
    }
}

void PrintTable(const std::map<std::string, double>& t, int runs)
{
    if (runs > 1)
        std::printf("\nEvery figure: the median of %d runs, each in a process of its own.\n", runs);
    // A time in ns, or -1 when that benchmark did not run (e.g. left out by a filter); row then
    // prints nothing.
    auto get = [&](const std::string& name) {
        auto it = t.find(name);
        return it == t.end() ? -1.0 : it->second;
    };
    std::printf("\n%-46s %-10s %10s %10s %10s %s\n", "kernel", "size", "ms/frame", "/memcpy", "/pixman", "target (/memcpy)");
    auto row = [&](const std::string& label, const std::string& name, const std::string& size, const std::string& bound,
                   const std::string& peer, const char* target) {
        // Example: v = 3,840,000 ns with memcpy at 1,920,000 ns prints 3.840 ms and 2.00. A
        // missing bound prints 0.00, and a missing peer leaves the /pixman column blank.
        const double v = get(name), m = get(bound), p = peer.empty() ? -1.0 : get(peer);
        if (v < 0)
            return;
        char pr[32] = "";
        if (p > 0)
            std::snprintf(pr, sizeof pr, "%10.2f", v / p);
        std::printf("%-46s %-10s %10.3f %10.2f %10s %s\n", label.c_str(), size.c_str(), v / 1e6, m > 0 ? v / m : 0.0,
                    pr, target);
    };
    // Built from the same SimdLevelName calls as the registered names, so the lookups match.
    std::vector<std::string> levels;
    for (TSimdLevel l : AvailableSimdLevels())
        levels.push_back(SimdLevelName(l));
    for (TSize s : Sizes) {
        const std::string sz = SizeName(s), mem = "memcpy/" + sz;
        const bool big = s.W == 1600;
        row("memcpy (bound)", mem, sz, mem, "", "");
        row("CopyTo", "CopyTo/" + sz, sz, mem, "PixmanSrc/" + sz, big ? "<= 1.2" : "");
        row("CopyRectTo (whole raster)", "CopyRectTo/" + sz, sz, mem, "PixmanSrc/" + sz, big ? "<= 1.2" : "");
        row("pixman SRC", "PixmanSrc/" + sz, sz, mem, "", "");
        row("pixman OVER a8 mask", "PixmanOver/" + sz, sz, mem, "", "");
        for (const auto& l : levels)
            row("Blend [" + l + "]", "Blend/" + l + "/" + sz, sz, mem, "PixmanOver/" + sz,
                big ? "<= 2.0, <= 0.5 pixman" : "");
        for (const auto& l : levels)
            row("Fade(3) [" + l + "]", "Fade3/" + l + "/" + sz, sz, mem, "", big ? "<= 1.4" : "");
        for (const auto& l : levels)
            row("TFastSmooth.Apply [" + l + "]", "Smooth/" + l + "/" + sz, sz, mem, "", big ? "<= 1.5" : "");
        for (const auto& l : levels)
            row("TTranslationMap.Apply [" + l + "]", "Translate/" + l + "/" + sz, sz, mem, "", big ? "<= 2.0" : "");
        for (const auto& l : levels)
            row("TTranslationMap.Apply, zoom [" + l + "]", "Zoom/" + l + "/" + sz, sz, mem, "", "");
        for (const auto& l : levels)
            row("TTranslationMap.Apply, zoom overlay [" + l + "]", "ZoomOverlay/" + l + "/" + sz, sz, mem, "", "");
        for (const auto& l : levels)
            row("TTranslationMap.Apply, combined [" + l + "]", "Combined/" + l + "/" + sz, sz, mem, "", "");
        for (const auto& l : levels)
            row("TRefractionMap.Apply [" + l + "]", "Refraction/" + l + "/" + sz, sz, mem, "", big ? "<= 3.0" : "");
        for (const auto& l : levels)
            row("TWaterize.Apply [" + l + "]", "Waterize/" + l + "/" + sz, sz, mem, "", big ? "<= 3.0" : "");
    }
    // These rows lie outside the size loop: the stretch is measured against a memcpy of its 1920 x
    // 1080 target.
    row("memcpy of a 1920x1080 target", "memcpy/1920x1080", "1920x1080", "memcpy/1920x1080", "", "");
    row("StretchPaintTo 640x480 (own)", "StretchPaintTo/image", "1920x1080", "memcpy/1920x1080", "", "<= 4");
    row("StretchPaintTo 640x480 (QPainter)", "StretchPaintTo/painter", "1920x1080", "memcpy/1920x1080", "", "");
    std::printf("\nlevel in use by default: %s\n", SimdLevelName(DefaultSimdLevel()));
}

// One run of every benchmark; its times go to `times` (a line "name<TAB>ns"
// each) or, without one, into the table.
int RunOnce(int argc, char** argv, FILE* times, bool console)
{
    // Qt needs a platform plugin for QImage and QPainter; offscreen is used unless the caller
    // picked one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    for (TSize s : Sizes) {
        const std::string sz = SizeName(s);
        benchmark::RegisterBenchmark(("memcpy/" + sz).c_str(), BM_Memcpy, s);
        benchmark::RegisterBenchmark(("CopyTo/" + sz).c_str(), BM_CopyTo, s);
        benchmark::RegisterBenchmark(("CopyRectTo/" + sz).c_str(), BM_CopyRectTo, s);
        benchmark::RegisterBenchmark(("PixmanSrc/" + sz).c_str(), BM_PixmanSrc, s);
        benchmark::RegisterBenchmark(("PixmanOver/" + sz).c_str(), BM_PixmanOver, s);
        for (TSimdLevel l : AvailableSimdLevels()) {
            const std::string ln = SimdLevelName(l);
            benchmark::RegisterBenchmark(("Blend/" + ln + "/" + sz).c_str(), BM_Blend, s, l);
            benchmark::RegisterBenchmark(("Fade3/" + ln + "/" + sz).c_str(), BM_Fade3, s, l);
            const std::pair<const char*, TPickFilter> filters[] = {
                {"Smooth", [](TFrame& f) -> TMonadicFilter& { return f.Smooth; }},
                {"Translate", [](TFrame& f) -> TMonadicFilter& { return f.Map; }},
                {"Zoom", [](TFrame& f) -> TMonadicFilter& { return f.Zoom; }},
                {"ZoomOverlay", [](TFrame& f) -> TMonadicFilter& { return f.ZoomOverlay; }},
                {"Combined", [](TFrame& f) -> TMonadicFilter& { return f.Combined; }},
                {"Refraction", [](TFrame& f) -> TMonadicFilter& { return f.Refraction; }},
                {"Waterize", [](TFrame& f) -> TMonadicFilter& { return f.Water; }},
            };
            // Adding a const char* to the std::string gives the full name, e.g. "Zoom/" + level +
            // "/640x480".
            for (const auto& [name, pick] : filters)
                benchmark::RegisterBenchmark((name + ("/" + ln + "/" + sz)).c_str(), BM_Filter, s, l, pick);
        }
    }
    benchmark::RegisterBenchmark("memcpy/1920x1080", BM_MemcpyTarget);
    benchmark::RegisterBenchmark("StretchPaintTo/image", BM_StretchPaintTo, false);
    benchmark::RegisterBenchmark("StretchPaintTo/painter", BM_StretchPaintTo, true);

    benchmark::Initialize(&argc, argv);
    nocteva::bench::TTableReporter reporter;
    // Only the run that prints to the console writes its results there; the other runs only keep
    // their times.
    reporter.Quiet = !console;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (times) {
        for (const auto& [name, ns] : reporter.Times)
            std::fprintf(times, "%s\t%.17g\n", name.c_str(), ns);
    } else {
        PrintTable(reporter.Times, 1);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            // A number that does not parse gives 0, which max turns into one run. The shift copies
            // argv[argc], the null entry, down as well, so argv stays null-terminated for Google
            // Benchmark.
            runs = std::max(1, std::atoi(argv[i] + 7));
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    if (runs == 1)
        return RunOnce(argc, argv, nullptr, true);
    // Each run in a child, which sends its times back through a pipe.
    std::map<std::string, std::vector<double>> all;
    for (int r = 0; r < runs; ++r) {
        int fds[2];
        if (::pipe(fds) != 0)
            return 1;
        // Flushed before fork so that text still buffered is not printed a second time by the
        // child.
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0)
            return 1;
        // The child closes the read end and reports its times through the pipe, and only the first
        // child writes to the console. _exit skips exit handlers and does not flush, hence the
        // fflush just before it.
        if (pid == 0) {
            ::close(fds[0]);
            FILE* out = ::fdopen(fds[1], "w");
            const int rc = RunOnce(argc, argv, out, r == 0);
            std::fclose(out);
            std::fflush(stdout);
            ::_exit(rc);
        }
        ::close(fds[1]);
        // The parent has closed its write end, so fscanf sees end of file once the child closes
        // its end. Reading before waitpid keeps the child from blocking on a full pipe.
        FILE* in = ::fdopen(fds[0], "r");
        char name[256];
        double ns = 0;
        // Each line gives a name of up to 255 characters with no tab, then a tab, then a double.
        // Reading stops at the first line that does not match.
        while (std::fscanf(in, "%255[^\t]\t%lf\n", name, &ns) == 2)
            all[name].push_back(ns);
        std::fclose(in);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that fails or is killed ends the whole program with 1, and nothing is printed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    std::map<std::string, double> medians;
    for (auto& [name, values] : all) {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        // Example: four runs giving 10, 12, 14 and 30 ns sort as shown, so n is even and the
        // median is (12 + 14) / 2 = 13. With n = 3 it is the middle value. A benchmark missing
        // from some runs takes the median of the runs it has.
        medians[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    PrintTable(medians, runs);
    return 0;
}
