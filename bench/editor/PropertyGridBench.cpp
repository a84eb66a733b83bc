// The property grid when the selection moves: selecting another sequence of
// a project of 10,000 sequences of every kind, until the new grid is built
// (the data module's refresh of the grid) and until it is also painted and
// the old one freed (the events that follow). Offscreen; a frame of the
// screen at 60 Hz (16 ms) is the mark.
//
//   property_grid_bench [Google Benchmark options]

#include "apps/editor/EditorData.h"
#include "apps/editor/frames/PropertyGrid.h"
#include "bench/editor/OffscreenBenchMain.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace nocteva;

namespace {

constexpr int kSequences = 10'000;

// Only the grid is rebuilt: the figure is the grid's own.
class TGridOnlyViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override {}
    void RefreshSequenceList() override {}
    void RefreshPropertyGrid() override { Container->Refresh(); }
    void RefreshStatus() override {}
    void ReleaseSequenceEditor() override {}
    TfraSequencePropertyEditorContainer* Container = nullptr;
};

struct TGrid {
    TGridOnlyViews Views;
    TdatEditor Data{Views, TEditorDialogs{}};
    TfraSequencePropertyEditorContainer Container;

    TGrid()
    {
        Views.Container = &Container;
        Container.SetDataModule(&Data);
        Container.resize(289, 300);
        Container.show();
        Data.Execute(TEditorAction::acNew);
        TScreenSaverProject& project = *Data.Project();
        for (int i = 0; i < kSequences; ++i) {
            std::unique_ptr<TScreenSaverSequence> s;
            switch (i % 7) {
            case 0: s = std::make_unique<TPauseSequence>(); break;
            case 1: s = std::make_unique<TSlideSequence>(); break;
            case 2: s = std::make_unique<TEmptyPageSequence>(); break;
            case 3: s = std::make_unique<TLogoSequence>(); break;
            case 4: s = std::make_unique<TScrollTextSequence>(); break;
            case 5: s = std::make_unique<TFlyingTextSequence>(); break;
            default: s = std::make_unique<TPSSSWaveSequence>(); break;
            }
            s->SetName("Sequence " + std::to_string(i));
            s->WebLinkAddress = "https://example.org/" + std::to_string(i);
            project.InsertSequence(project.Sequences().Count() - 1, std::move(s));
        }
        QCoreApplication::processEvents();
    }
};

// Built by the first benchmark and kept for the next; freed by the main
// while the application exists (a widget freed after it crashes).
std::unique_ptr<TGrid>& GridHolder()
{
    static std::unique_ptr<TGrid> grid;
    return grid;
}

TGrid& Grid()
{
    std::unique_ptr<TGrid>& grid = GridHolder();
    if (!grid)
        grid = std::make_unique<TGrid>();
    return *grid;
}

// Selecting the next sequence: the grid built anew for it.
void BM_SelectAnotherSequence(benchmark::State& state)
{
    TGrid& grid = Grid();
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % kSequences;
        grid.Data.SetCurrentSequenceIndex(index);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(grid.Container.PropertyEditor());
}
BENCHMARK(BM_SelectAnotherSequence)->Unit(benchmark::kMillisecond);

// The same until the new grid is laid out and painted and the old one freed.
void BM_SelectAnotherSequenceAndPaint(benchmark::State& state)
{
    TGrid& grid = Grid();
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % kSequences;
        grid.Data.SetCurrentSequenceIndex(index);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        grid.Container.repaint();
    }
}
BENCHMARK(BM_SelectAnotherSequenceAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return nocteva::bench::RunOffscreenBenchmarks(argc, argv, "property-grid-bench", [] { GridHolder().reset(); });
}
