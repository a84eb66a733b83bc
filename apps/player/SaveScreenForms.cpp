/*
 * Runs a screensaver full screen or as a small preview. TfrmBaseSaveScreen shows a black window,
 * waits for tmrStart, and then runs Run's nested event loop. In that loop a single-shot timer
 * ticks the animation and re-arms itself with the animation's own wait, until StopShow clears
 * Running and quits the loop. TfrmSaveScreen adds a screen mode change, a hidden cursor, a
 * keyboard grab and stop-on-input. After the show it may offer the web link of the sequence that
 * was interrupted, and then it quits the application. TfrmPreview instead ticks from tmrStart
 * directly. The file-wide termination flag keeps the web link from being offered once the program
 * is asked to end.
 */
#include "apps/player/SaveScreenForms.h"

#include "core/graphics/ScreenModes.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Clock.h"
#include "core/platform/Dialogs.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace nocteva {

namespace {

// Once set, the flag is never cleared; the web link step checks it both before and after its
// dialog.
bool GTerminationRequested = false;

// Back to the display's own mode; a failure is told on stderr and the
// program goes on.
void RestoreScreenMode()
{
    try {
        // Mode -1 asks ChangeScreenMode for the display's own mode.
        ChangeScreenMode(-1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ScreenSaver: %s\n", e.what());
    }
}

} // namespace

bool TerminationRequested()
{
    return GTerminationRequested;
}

void RequestTermination()
{
    GTerminationRequested = true;
}

// ---------------------------------------------------------------- TfrmBaseSaveScreen

TfrmBaseSaveScreen::TfrmBaseSaveScreen(const TScreenSaverInfo& Info, const TScreenSaverProject* Project)
    : QWidget(nullptr), FInfo(Info)
{
    setObjectName(QStringLiteral("frmBaseSaveScreen"));
    // Closing only hides the window; its owner decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    // The show begins 20 ms after the window appears, so the show event returns before Run blocks
    // in its loop.
    tmrStart->setInterval(20);
    connect(tmrStart, &QTimer::timeout, this, [this] { tmrStartTimer(); });

    FFrameTimer = new QTimer(this);
    // Single-shot, because every frame re-arms the timer with its own wait.
    FFrameTimer->setSingleShot(true);
    FFrameTimer->setTimerType(Qt::PreciseTimer);
    connect(FFrameTimer, &QTimer::timeout, this, [this] { FrameTimer(); });

    FitToScreen();
    // Without a project there is no animation, and the window stays black until the show is ended.
    if (Project) {
        Animation = new TAnimationControl(this);
        Animation->FillFromProject(*Project);
    }
}

TfrmBaseSaveScreen::~TfrmBaseSaveScreen() = default;

void TfrmBaseSaveScreen::FitToScreen()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->size()));
}

void TfrmBaseSaveScreen::LayoutAnimation()
{
    if (!Animation)
        return;
    const TAnimationRect r =
        LayoutAnimationRect(FInfo.ScreenWidth(), FInfo.ScreenHeight(), FInfo.UserProperties().UseStandardResolution,
                            FInfo.UserProperties().InterpolateToFullscreen, width(), height());
    // Clamped to at least 1×1 so that a zero-sized rectangle is not applied.
    Animation->setGeometry(r.Left, r.Top, std::max(r.Width, 1), std::max(r.Height, 1));
}

void TfrmBaseSaveScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tmrStart->start();
}

void TfrmBaseSaveScreen::tmrStartTimer()
{
    // The timer is stopped before Run blocks; otherwise it would fire inside the nested loop and
    // start Run again.
    tmrStart->stop();
    Run();
    close();
}

void TfrmBaseSaveScreen::Run()
{
    // Running is set before the animation starts. A Start failure clears Animation but not
    // Running, so the loop still runs with nothing to draw.
    Running = true;
    if (Animation) {
        try {
            Animation->Start();
        } catch (const std::exception&) {
            // A show without sequences stays black until it is ended.
            Animation = nullptr;
        }
    }
    // The frame loop: a frame at most every 21 ms, the window's events in
    // between. It sleeps until the next frame is due instead of spinning.
    QEventLoop loop;
    FLoop = &loop;
    // A show stopped before this point skips the loop, because a quit given before exec would not
    // end a later exec.
    if (Running) {
        // Zero delay: the first frame comes as soon as the loop starts.
        FFrameTimer->start(0);
        loop.exec();
    }
    // The loop lives on this stack frame, so the pointer is cleared before a later StopShow could
    // reach it.
    FLoop = nullptr;
    FFrameTimer->stop();
    if (Animation)
        Animation->StopAll();
    hide();
}

void TfrmBaseSaveScreen::FrameTimer()
{
    // After a stop, the timer is not re-armed, which ends the frame chain.
    if (!Running) {
        if (FLoop)
            FLoop->quit();
        return;
    }
    // With no animation, an idle 21 ms tick keeps checking whether the show was stopped.
    int wait = 21;
    if (Animation) {
        Animation->Tick();
        wait = Animation->MillisecondsToNextFrame();
    }
    FFrameTimer->start(wait);
}

void TfrmBaseSaveScreen::StopShow()
{
    Running = false;
    if (FLoop)
        FLoop->quit();
}

// Stopping tmrStart as well means a show that has not begun yet never begins.
void TfrmBaseSaveScreen::Terminate()
{
    RequestTermination();
    StopShow();
    tmrStart->stop();
    close();
}

// ---------------------------------------------------------------- TfrmSaveScreen

TfrmSaveScreen::TfrmSaveScreen(const TScreenSaverInfo& Info, const TScreenSaverProject* Project)
    : TfrmBaseSaveScreen(Info, Project)
{
    setObjectName(QStringLiteral("frmSaveScreen"));
    // Frameless and on top, so the show covers the whole screen.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking reports movement without a pressed button, so a plain move can end the show.
    setMouseTracking(true);
    if (Animation) {
        // The control covers the window: its mouse events count as the window's.
        Animation->setMouseTracking(true);
        // The animation and its movie panel would otherwise receive the mouse themselves; the
        // filter passes their events to this window.
        Animation->installEventFilter(this);
        Animation->MoviePanel().setMouseTracking(true);
        Animation->MoviePanel().installEventFilter(this);
    }
}

TfrmSaveScreen::~TfrmSaveScreen()
{
    // Restoring the mode on destruction also covers ways out that skip Run.
    RestoreScreenMode();
}

void TfrmSaveScreen::showEvent(QShowEvent* event)
{
    // Until Run starts, mouse moves are ignored; for example, the window appearing under the
    // pointer must not end the show.
    Starting = true;
    const TScreenSaverUserProperties& user = FInfo.UserProperties();
    // The mode is changed only when the user did not ask for the standard resolution and a mode of
    // the description's size exists.
    if (!user.UseStandardResolution) {
        int index = -1;
        if (FindScreenMode(FInfo.ScreenWidth(), FInfo.ScreenHeight(), index)) {
            try {
                ChangeScreenMode(index);
            } catch (const std::exception& e) {
                // The show goes on in the current mode, stretched.
                std::fprintf(stderr, "ScreenSaver: %s\n", e.what());
            }
        }
    }
    // Pending events, such as those of the mode change, are handled before FitToScreen measures
    // the screen.
    QCoreApplication::processEvents();
    FitToScreen();
    LayoutAnimation();
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    // The flag makes the blank cursor be restored exactly once, whichever path comes first.
    FCursorHidden = true;
    activateWindow();
    setFocus();
    // The base class runs last, because it starts tmrStart and so the show.
    TfrmBaseSaveScreen::showEvent(event);
}

void TfrmSaveScreen::Run()
{
    Starting = false;
    // Keys reach the show whichever window had the focus.
    grabKeyboard();
    TfrmBaseSaveScreen::Run();
    releaseKeyboard();
    // FEndSequence holds whatever StopShow recorded as current when the show ended.
    TScreenSaverSequence* sequence = FEndSequence;
    if (sequence && !TerminationRequested() && !QString::fromStdString(sequence->WebLinkAddress).trimmed().isEmpty()) {
        // The display mode and the cursor are restored first, so the web link dialog appears on a
        // normal desktop.
        RestoreScreenMode();
        if (FCursorHidden) {
            QGuiApplication::restoreOverrideCursor();
            FCursorHidden = false;
        }
        ShowWebLink(*sequence);
    }
    // Without this flag, closeEvent would refuse the close.
    FCloseAllowed = true;
    close();
    // The window was hidden before it closed, so its closing ends nothing by itself.
    QCoreApplication::quit();
}

void TfrmSaveScreen::StopShow()
{
    // The guard stops a second call, for example from a key and a mouse event together, from
    // re-recording the sequence while the first call is still running.
    if (Stopping)
        return;
    Stopping = true;
    // The sequence is recorded only while the show runs, so it is the one the user interrupted.
    if (Animation && Running)
        FEndSequence = dynamic_cast<TScreenSaverSequence*>(Animation->Current());
    TfrmBaseSaveScreen::StopShow();
    Stopping = false;
}

void TfrmSaveScreen::Terminate()
{
    // Terminate must be able to close the window, so it lifts the close refusal first.
    FCloseAllowed = true;
    TfrmBaseSaveScreen::Terminate();
}

void TfrmSaveScreen::closeEvent(QCloseEvent* event)
{
    // The window manager's close (Alt+F4) is swallowed: the key itself ends the show.
    if (!FCloseAllowed) {
        event->ignore();
        return;
    }
    if (FCursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        FCursorHidden = false;
    }
    event->accept();
}

// Any key, of any kind, ends the show.
void TfrmSaveScreen::keyPressEvent(QKeyEvent*)
{
    StopShow();
}

void TfrmSaveScreen::mousePressEvent(QMouseEvent*)
{
    StopShow();
}

void TfrmSaveScreen::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouseMove(event->position().toPoint());
}

void TfrmSaveScreen::HandleMouseMove(QPoint WindowPosition)
{
    // Moves before the show began are discarded.
    if (Starting)
        return;
    // Whether a move counts is left to Input.MouseMoved; only a move it accepts stops the show.
    if (Input.MouseMoved(WindowPosition.x(), WindowPosition.y()))
        StopShow();
}

bool TfrmSaveScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        // Positions are mapped from the child widget into this window's coordinates, so Input
        // compares points in one system.
        if (widget)
            HandleMouseMove(widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
        // Mouse events are consumed, so the animation control never acts on them itself.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        StopShow();
        return true;
    // Every other event, keys included, passes through unchanged.
    default: return QWidget::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------- TfrmPreview

TfrmPreview::TfrmPreview(const TScreenSaverInfo& Info, const TScreenSaverProject* Project)
    : TfrmBaseSaveScreen(Info, Project)
{
    setObjectName(QStringLiteral("frmPreview"));
    // This fixed title is the only name the preview window gets.
    setWindowTitle(QStringLiteral("SCREENSAVER_PREVIEW"));
    setWindowFlags(Qt::Window);
    setFocusPolicy(Qt::StrongFocus);
    if (Animation) {
        // The preview stays silent and shows no movies.
        Animation->SetMoviesDisabled(true);
        Animation->SetAudioDisabled(true);
    }
    // The window is 320×240, centred on the primary screen's available area.
    QRect frame(0, 0, 320, 240);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    setGeometry(frame);
}

void TfrmPreview::showEvent(QShowEvent* event)
{
    // The preview lays out and starts the animation itself, because its tmrStartTimer never calls
    // Run.
    LayoutAnimation();
    if (Animation) {
        try {
            Animation->Start();
        } catch (const std::exception&) {
            Animation->hide(); // nothing to play: the window stays black
            Animation = nullptr;
        }
    }
    TfrmBaseSaveScreen::showEvent(event);
}

void TfrmPreview::resizeEvent(QResizeEvent* event)
{
    // The animation follows every resize, since the preview window keeps its frame and can be
    // resized.
    TfrmBaseSaveScreen::resizeEvent(event);
    LayoutAnimation();
}

void TfrmPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        TfrmBaseSaveScreen::keyPressEvent(event);
}

// tmrStart is never stopped here, so the preview ticks once every 20 ms for as long as it shows.
void TfrmPreview::tmrStartTimer()
{
    // The preview ticks on the timer.
    if (Animation)
        Animation->Tick();
}

void TfrmPreview::closeEvent(QCloseEvent* event)
{
    // Closing stops both the tick timer and the animation before the window goes.
    tmrStart->stop();
    if (Animation)
        Animation->StopAll();
    event->accept();
}

// ---------------------------------------------------------------- TfrmWebLink

namespace {

// The dialog's captions and notice: each row is an object path, then its German text and its
// English text, tab-separated, and the translator picks the column for the active language.
const char* const kWebLinkTable =
    "key\tDeutsch\tEnglish\n"
    "ROOT.Caption\tVerweis auf Web-Seite\tLink To Web-Page\n"
    "ROOT.lblWebTitle.Caption\tTitel\tTitle\n"
    "ROOT.lblWebAddress.Caption\tWWW-Adresse\tWWW-address\n"
    "ROOT.lblNotice.Caption\tWichtiger Hinweis\tImportant Notice\n"
    "ROOT.txtNotice.Text\tDer Hersteller diese Bildschirmschoners stellt Ihnen einen Verweis auf eine Web-Seite im "
    "\\r\\nInternet zu Verfügung.\\r\\n\\r\\nKlicken Sie auf Ok und die Web-Seite wird in Ihrem Standard-Browser "
    "geöffnet.\\r\\n\\r\\nKlicken Sie auf Abbrechen, wenn Sie nicht auf die Seite verzweigen möchten.\\r\\n\t"
    "The author of this screensaver provides a link to a web page in the internet.\\r\\n\\r\\nClick Ok and the web "
    "page will be opened with your standard web browser\\r\\n\\r\\nClick Cancel if you don't want to open the web "
    "page\n"
    "ROOT.pnlButtons.cmdOk.Caption\tOk\tOk\n"
    "ROOT.pnlButtons.cmdCancel.Caption\tAbbrechen\tCancel\n";

} // namespace

TfrmWebLink::TfrmWebLink(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmWebLink"));
    // The title bar shows no close button, so the dialog ends only through Ok, Cancel or Escape.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Verweis auf Web-Seite"));

    auto* fields = new QGridLayout;
    auto* lblWebTitle = new QLabel(QStringLiteral("Titel"), this);
    lblWebTitle->setObjectName(QStringLiteral("lblWebTitle"));
    txtWebTitle = new QLineEdit(this);
    txtWebTitle->setObjectName(QStringLiteral("txtWebTitle"));
    txtWebTitle->setReadOnly(true);
    lblWebTitle->setBuddy(txtWebTitle);
    auto* lblWebAddress = new QLabel(QStringLiteral("WWW-Adresse"), this);
    lblWebAddress->setObjectName(QStringLiteral("lblWebAddress"));
    txtWebAddress = new QLineEdit(this);
    txtWebAddress->setObjectName(QStringLiteral("txtWebAddress"));
    txtWebAddress->setReadOnly(true);
    lblWebAddress->setBuddy(txtWebAddress);
    fields->addWidget(lblWebTitle, 0, 0);
    fields->addWidget(txtWebTitle, 0, 1);
    fields->addWidget(lblWebAddress, 1, 0);
    fields->addWidget(txtWebAddress, 1, 1);

    auto* lblNotice = new QLabel(QStringLiteral("Wichtiger Hinweis"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    QFont bold = lblNotice->font();
    bold.setBold(true);
    lblNotice->setFont(bold);
    txtNotice = new QPlainTextEdit(this);
    txtNotice->setObjectName(QStringLiteral("txtNotice"));
    txtNotice->setReadOnly(true);
    txtNotice->setMinimumSize(460, 120);

    auto* pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    cmdOk = new QPushButton(QStringLiteral("Ok"), pnlButtons);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Ok is not the automatic default; with the focus on Cancel, Enter declines the link rather
    // than opening it.
    cmdOk->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), pnlButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addWidget(lblNotice);
    layout->addWidget(txtNotice);
    layout->addWidget(pnlButtons);

    gtFormTranslator = new TGUITranslator(this);
    gtFormTranslator->setObjectName(QStringLiteral("gtFormTranslator"));
    gtFormTranslator->SetGlobalActiveLanguage(true);
    // The table's captions replace the German texts set above.
    gtFormTranslator->LoadTable(kWebLinkTable);
    gtFormTranslator->Translate();
    cmdCancel->setFocus();
}

bool ShowWebLink(const TScreenSaverSequence& Sequence)
{
    TfrmWebLink dialog;
    dialog.txtWebTitle->setText(QString::fromStdString(Sequence.WebLinkTitle));
    dialog.txtWebAddress->setText(QString::fromStdString(Sequence.WebLinkAddress));
    dialog.txtWebAddress->setCursorPosition(0);
    dialog.cmdCancel->setFocus();
    // Returns false when the user declines, or when termination was requested while the dialog was
    // open.
    if (dialog.exec() != QDialog::Accepted || TerminationRequested())
        return false;
    // The translated window title is reused for the warning boxes below.
    const std::string title = dialog.windowTitle().toStdString();
    const TWebLinkTarget target = OpenableWebLink(dialog.txtWebAddress->text().toStdString());
    // Only an address OpenableWebLink allows is opened. A refused scheme is named in the warning,
    // and an address with no scheme gets the invalid-address warning.
    if (target.Allowed)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(target.Url), QUrl::StrictMode));
    else if (!target.Scheme.empty())
        ApplicationMessageBox(FormatText("msgWebLinkRefused", {target.Scheme + ":"}), title, mbOK | mbIconWarning);
    else
        ApplicationMessageBox(TranslateText("msgWebLinkInvalid"), title, mbOK | mbIconWarning);
    // True means the user accepted, whether or not the link could be opened.
    return true;
}

} // namespace nocteva
