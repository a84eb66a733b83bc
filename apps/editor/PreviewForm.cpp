/*
 * A modal dialog fills an animation control with a whole project or one sequence and plays it in
 * the window or full screen. Play lays out the animation, arms a single-shot 100 ms timer and
 * enters exec; when it fires the animation starts, and a precise single-shot frame timer then
 * ticks it and re-arms itself with the wait to the next frame. Running gates the ticking and is
 * cleared when OK, Escape or the close button end the preview. An event filter on the window and
 * its children relays the animation out on panel resize and turns any key or click into leaving
 * full screen.
 */
#include "apps/editor/PreviewForm.h"

#include "core/graphics/DIBRaster.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace nocteva::editor {

TfrmPreview::TfrmPreview(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmPreview")
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint);
    resize(800, 560);

    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setAutoFillBackground(true);
    QPalette black = pnlPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlPreview->setPalette(black);
    pnlPreview->setMinimumSize(160, 120);
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    ClientLayout()->addWidget(pnlPreview, 1);
    Animation = new TAnimationControl(pnlPreview);
    Animation->setObjectName(QStringLiteral("Animation"));

    // Cancel is hidden; the full-screen button goes first and a stretch after it pushes OK to the
    // far side.
    cmdCancel->hide();
    cmdFullscreen = new QPushButton(pnlButtons);
    cmdFullscreen->setObjectName(QStringLiteral("cmdFullscreen"));
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(0, cmdFullscreen);
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertStretch(1, 1);
    // OK ends the preview only through its own handler.
    disconnect(cmdOk, nullptr, this, nullptr);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(cmdFullscreen, &QPushButton::clicked, this, [this] { EnterFullScreen(); });

    tmrAnimate = new QTimer(this);
    tmrAnimate->setObjectName(QStringLiteral("tmrAnimate"));
    // Armed just before exec, so it fires once exec's event loop runs.
    tmrAnimate->setSingleShot(true);
    tmrAnimate->setInterval(100);
    connect(tmrAnimate, &QTimer::timeout, this, [this] { StartPlaying(); });
    FFrameTimer = new QTimer(this);
    FFrameTimer->setSingleShot(true);
    // Precise timing, since each wait is the animation's own interval to the next frame.
    FFrameTimer->setTimerType(Qt::PreciseTimer);
    connect(FFrameTimer, &QTimer::timeout, this, [this] { FrameTimer(); });

    // Every key and every click reaches the window first.
    for (QObject* watched : std::initializer_list<QObject*>{this, pnlPreview, Animation, cmdOk, cmdFullscreen})
        watched->installEventFilter(this);
    gtFormTranslator->Translate();
}

TfrmPreview::~TfrmPreview()
{
    // Frame ticks stop before the animation itself is stopped.
    FFrameTimer->stop();
    if (Running) {
        Running = false;
        Animation->StopAll();
    }
}

void TfrmPreview::PlayProject(const TScreenSaverProject& project)
{
    Animation->FillFromProject(project);
    Play();
}

void TfrmPreview::PlaySequence(const TScreenSaverProject& project, int index)
{
    Animation->FillFromSequence(project, index);
    Play();
}

void TfrmPreview::Play()
{
    LayoutAnimation();
    tmrAnimate->start();
    exec();
}

void TfrmPreview::StartPlaying()
{
    Running = true;
    try {
        Animation->Start();
    } catch (const std::exception&) {
        Running = false; // nothing to play: the window stays black
        return;
    }
    // Zero delay: the first tick comes on the next pass of the event loop.
    FFrameTimer->start(0);
}

void TfrmPreview::FrameTimer()
{
    // After OK a pending timeout does nothing and is not re-armed.
    if (!Running)
        return;
    Animation->Tick();
    FFrameTimer->start(Animation->MillisecondsToNextFrame());
}

void TfrmPreview::cmdOkClick()
{
    if (Running) {
        Running = false;
        FFrameTimer->stop();
        Animation->StopAll();
    }
    accept();
}

void TfrmPreview::reject()
{
    // Escape and the window's close button leave full screen first, then
    // end the preview as OK does.
    if (FFullScreen)
        LeaveFullScreen();
    else
        cmdOkClick();
}

void TfrmPreview::RestartMovie()
{
    // Only a movie sequence is restarted, after the geometry change of entering or leaving full
    // screen.
    if (Running && dynamic_cast<const TMovieSequence*>(Animation->Current()))
        Animation->RestartCurrent();
}

void TfrmPreview::EnterFullScreen()
{
    if (FFullScreen)
        return;
    // Saved so LeaveFullScreen can restore the window's place and size.
    FWindowBounds = geometry();
    pnlButtons->hide();
    FFullScreen = true;
    showFullScreen();
    RestartMovie();
}

void TfrmPreview::LeaveFullScreen()
{
    if (!FFullScreen)
        return;
    FFullScreen = false;
    pnlButtons->show();
    showNormal();
    setGeometry(FWindowBounds);
    RestartMovie();
}

void TfrmPreview::LayoutAnimation()
{
    const int width = pnlPreview->width(), height = pnlPreview->height();
    // Skipped while the panel has no height, as before it is laid out.
    if (height <= 0)
        return;
    const TDIBRaster& raster = Animation->Raster();
    // Rectangles here name their last pixels as right and bottom edges.
    TRect r = raster.Width() > 0 && raster.Height() > 0 ? raster.BoundsRect() : TRect{0, 0, 3, 2};
    FitRect(r, TRect{0, 0, width - 1, height - 1});
    // Turns last-pixel edges back into a size; e.g. Left 0 and Right 639 give 640, never less than
    // 1.
    Animation->setGeometry(r.Left, r.Top, std::max(1, r.Right - r.Left + 1), std::max(1, r.Bottom - r.Top + 1));
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == pnlPreview)
            LayoutAnimation();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // In full screen the event is consumed, so no button or child sees it.
        if (FFullScreen) {
            LeaveFullScreen();
            return true;
        }
        break;
    default:
        break;
    }
    return TfrmScreenSaverBaseModal::eventFilter(watched, event);
}

} // namespace nocteva::editor
