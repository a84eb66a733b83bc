/*
 * Lists the wave files of the library and plays the selected one as a live preview. The list and
 * FWaveFiles are filled in the same order, so a row number is also an index into FWaveFiles.
 * Choosing a row loads that file into FPreviewSequence and pushes it with Assign into the sequence
 * the animation control plays. The control is sized to 640 x 480 and fitted into the preview panel
 * on each resize, and a 30 ms timer advances it one frame per tick. Execute copies the previewed
 * configuration into the caller's sequence.
 */
#include "apps/editor/choosers/WaveChooser.h"

#include <QEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "core/graphics/DIBRaster.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/platform/TextCodec.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

namespace {

constexpr std::int32_t kPreviewWidth = 640, kPreviewHeight = 480;
constexpr std::int32_t kInsertedDuration = 8000; // ms

// The library sorted by name as the list shows it, without duplicates.
std::vector<std::string> SortedWaveFiles()
{
    std::vector<std::string> files;
    ListWaveFiles(files);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const int byText = CompareTextAscii(a, b);
        // Ties under CompareTextAscii fall back to a byte comparison, so only identical names
        // compare equal; these end up next to each other, which is what std::unique needs to drop
        // them.
        return byText != 0 ? byText < 0 : a < b;
    });
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

} // namespace

TfrmPSSSWaveSequence::TfrmPSSSWaveSequence(QWidget* parent)
    : TfrmScreenSaverBaseModal(parent, "TfrmPSSSWaveSequence"), FPreviewSequence(std::make_unique<TPSSSWaveSequence>())
{
    setObjectName(QStringLiteral("frmPSSSWaveSequence"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    treePSSSWaves = new QTreeWidget(splitter);
    treePSSSWaves->setObjectName(QStringLiteral("treePSSSWaves"));
    treePSSSWaves->setColumnCount(1);
    treePSSSWaves->setRootIsDecorated(false);
    treePSSSWaves->setSelectionMode(QAbstractItemView::SingleSelection);
    treePSSSWaves->header()->setStretchLastSection(true);
    pnlPreview = new QWidget(splitter);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setAutoFillBackground(true);
    QPalette black = pnlPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlPreview->setPalette(black);
    pnlPreview->setMinimumSize(160, 120);
    pnlPreview->installEventFilter(this);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 378});
    ClientLayout()->addWidget(splitter, 1);

    FWaveFiles = SortedWaveFiles();
    for (const std::string& name : FWaveFiles) {
        // Drops the four-character extension from the shown name; a name shorter than four
        // characters shows as an empty row, but the row still keeps its place so row and file
        // index stay aligned.
        const std::string shown = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
        new QTreeWidgetItem(treePSSSWaves, QStringList{QString::fromStdString(shown)});
    }

    // The maximum 32-bit value, so the preview never ends on its own while the dialog is open.
    FPreviewSequence->SetDuration(2147483647);
    PreviewControl = new TAnimationControl(pnlPreview);
    PreviewControl->setObjectName(QStringLiteral("PreviewControl"));
    PreviewControl->AddSequenceSized(kPreviewWidth, kPreviewHeight, *FPreviewSequence);
    PreviewControl->Raster().Clear(0);
    PreviewControl->setVisible(true);
    PreviewControl->Start();

    tmrAnimate = new QTimer(this);
    tmrAnimate->setObjectName(QStringLiteral("tmrAnimate"));
    tmrAnimate->setInterval(30);
    connect(tmrAnimate, &QTimer::timeout, this, [this] { tmrAnimateTimer(); });

    connect(treePSSSWaves, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            treePSSSWavesFocusChanged(treePSSSWaves->indexOfTopLevelItem(item));
    });
    // Fires currentItemChanged, so the first file is loaded before the dialog shows; with an empty
    // library nothing is selected and the preview stays black.
    SelectRow(0);
    resize(528, 359);
    LayoutPreview();
    tmrAnimate->start();
    gtFormTranslator->Translate();
}

TfrmPSSSWaveSequence::~TfrmPSSSWaveSequence()
{
    // The timer goes first, so no Tick reaches the control while it stops its sequences.
    tmrAnimate->stop();
    PreviewControl->StopAll();
}

void TfrmPSSSWaveSequence::SelectRow(int Row)
{
    if (Row < 0 || Row >= treePSSSWaves->topLevelItemCount())
        return;
    treePSSSWaves->setCurrentItem(treePSSSWaves->topLevelItem(Row));
}

int TfrmPSSSWaveSequence::SelectedRow() const
{
    return treePSSSWaves->currentItem() ? treePSSSWaves->indexOfTopLevelItem(treePSSSWaves->currentItem()) : -1;
}

void TfrmPSSSWaveSequence::treePSSSWavesFocusChanged(int Row)
{
    // Rejects rows without a file, such as -1 from an item outside the list.
    if (Row < 0 || Row >= static_cast<int>(FWaveFiles.size()))
        return;
    try {
        FPreviewSequence->LoadWaveFile(PSSSWavesFolder() + FWaveFiles[static_cast<std::size_t>(Row)]);
    } catch (const std::exception&) {
        // A damaged or vanished file leaves the preview on the last good one.
        return;
    }
    FPreviewSequence->RestartEffect();
    // The loaded configuration only reaches the animation through Assign into the control's first
    // sequence.
    if (PreviewControl->Sequences().Count() > 0)
        PreviewControl->Sequences().Items(0)->Assign(*FPreviewSequence);
}

void TfrmPSSSWaveSequence::tmrAnimateTimer()
{
    PreviewControl->Tick();
}

void TfrmPSSSWaveSequence::LayoutPreview()
{
    const int width = pnlPreview->width(), height = pnlPreview->height();
    // The panel has no height before it is laid out; fitting into it then would give a negative
    // rectangle.
    if (height <= 0)
        return;
    // Rectangles here name their last pixels as right and bottom edges.
    TRect r{0, 0, kPreviewWidth - 1, kPreviewHeight - 1};
    FitRect(r, TRect{0, 0, width - 1, height - 1});
    // With inclusive edges the size is Right - Left + 1, e.g. 0..639 is 640 pixels; at least 1
    // pixel is kept so the control never collapses.
    PreviewControl->setGeometry(r.Left, r.Top, std::max(1, r.Right - r.Left + 1), std::max(1, r.Bottom - r.Top + 1));
}

bool TfrmPSSSWaveSequence::eventFilter(QObject* watched, QEvent* event)
{
    // Only the preview panel is watched (installed in the constructor), so only its resizes lay
    // the control out again.
    if (watched == pnlPreview && event->type() == QEvent::Resize)
        LayoutPreview();
    return TfrmScreenSaverBaseModal::eventFilter(watched, event);
}

bool TfrmPSSSWaveSequence::Execute(TSequence& Sequence)
{
    auto* wave = dynamic_cast<TPSSSWaveSequence*>(&Sequence);
    // The dynamic_cast runs first, so for a sequence of another kind the dialog is never shown.
    if (!wave || exec() != Accepted)
        return false;
    wave->Assign(*FPreviewSequence);
    // Replaces the endless preview duration copied by Assign.
    wave->SetDuration(kInsertedDuration);
    return true;
}

} // namespace nocteva
