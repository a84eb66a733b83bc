// Dragging in the visual editors: one mouse move while a logo (400 x 300)
// is dragged over a 1600 x 1200 screen at zoom 1, until the editor is
// repainted (the move handled and the pending paint done), and the same for
// a flight-path point. Offscreen; the mark is 4 ms per move. Only the
// outlines that moved are repainted: the raster is drawn anew once, when
// the mouse is released.
//
//   drag_bench [Google Benchmark options]

#include "apps/editor/visual/VisualEditors.h"
#include "bench/editor/OffscreenBenchMain.h"
#include "core/platform/Picture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace nocteva;

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
constexpr int kLogoWidth = 400, kLogoHeight = 300;

// A logo editor as the logo frame builds it: the canvas is the screen with
// a margin of the logo's size, the path from the top-left to the
// bottom-right of the screen through one control point.
struct TLogoCanvas {
    TLogoEditor Editor;

    TLogoCanvas()
    {
        TPicture logo;
        logo.Width = kLogoWidth;
        logo.Height = kLogoHeight;
        logo.Pixels.assign(static_cast<std::size_t>(kLogoWidth) * kLogoHeight, 0xFF336699u);
        Editor.SetRasterSize(kScreenWidth + 2 * kLogoWidth, kScreenHeight + 2 * kLogoHeight);
        Editor.ScreenRect = TRect{kLogoWidth, kLogoHeight, kScreenWidth + kLogoWidth - 1, kScreenHeight + kLogoHeight - 1};
        Editor.SetLogoPicture(logo);
        TBSpline path;
        path.Add({kLogoWidth, kLogoHeight});
        path.Add({kScreenWidth / 2, kScreenHeight / 2});
        path.Add({kScreenWidth, kScreenHeight});
        Editor.SetPath(path);
        Editor.Figures().Items(0)->SetPosition({kLogoWidth, kLogoHeight});
        Editor.Figures().Items(1)->SetPosition({kScreenWidth, kScreenHeight});
        Editor.DrawFigures();
        Editor.resize(Editor.Raster().Width(), Editor.Raster().Height());
        Editor.show();
        QCoreApplication::processEvents();
    }
};

// One move of the dragged logo: over the screen and back, a few pixels a
// move as a hand moves.
void BM_DragLogoMove(benchmark::State& state)
{
    TLogoCanvas canvas;
    TLogoEditor& e = canvas.Editor;
    TPoint mouse{kLogoWidth + 20, kLogoHeight + 20};
    e.MouseDown(TEditorButton::ebLeft, mouse);
    int step = 7;
    for (auto _ : state) {
        mouse.X += step;
        mouse.Y += step / 2;
        if (mouse.X > kScreenWidth || mouse.X < kLogoWidth)
            step = -step;
        e.MouseMove(true, mouse);
        QCoreApplication::processEvents();
    }
    e.MouseUp(TEditorButton::ebLeft, mouse);
}
BENCHMARK(BM_DragLogoMove)->Unit(benchmark::kMillisecond);

// One move of a dragged control point of the path.
void BM_DragPathPointMove(benchmark::State& state)
{
    TLogoCanvas canvas;
    TLogoEditor& e = canvas.Editor;
    const TPoint offset = e.PathOffset();
    TPoint mouse{kScreenWidth / 2 + offset.X, kScreenHeight / 2 + offset.Y};
    e.MouseDown(TEditorButton::ebLeft, mouse);
    int step = 7;
    for (auto _ : state) {
        mouse.X += step;
        if (mouse.X > kScreenWidth || mouse.X < kLogoWidth)
            step = -step;
        e.MouseMove(true, mouse);
        QCoreApplication::processEvents();
    }
    e.MouseUp(TEditorButton::ebLeft, mouse);
}
BENCHMARK(BM_DragPathPointMove)->Unit(benchmark::kMillisecond);

// The release: the raster drawn anew and the whole editor repainted.
void BM_DropLogo(benchmark::State& state)
{
    TLogoCanvas canvas;
    TLogoEditor& e = canvas.Editor;
    for (auto _ : state) {
        e.MouseDown(TEditorButton::ebLeft, {kLogoWidth + 20, kLogoHeight + 20});
        e.MouseUp(TEditorButton::ebLeft, {kLogoWidth + 20, kLogoHeight + 20});
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DropLogo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return nocteva::bench::RunOffscreenBenchmarks(argc, argv, "drag-bench"); }
