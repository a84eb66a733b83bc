#pragma once
// The show and preview windows of the player and the web-link dialog.
//
// TfrmBaseSaveScreen is a black frameless window holding the animation
// control; TfrmSaveScreen is the full-screen show that ends on input,
// TfrmPreview is the preview asked for without a window to play in: an
// ordinary small window, on 20 ms ticks without movies and sound. A preview
// inside a foreign window is drawn by the X host (XWindows.h).

#include "apps/player/ScreenSaverUtils.h"

#include <QDialog>
#include <QWidget>

class QEventLoop;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace nocteva {

class TAnimationControl;
class TGUITranslator;
class TScreenSaverInfo;
class TScreenSaverProject;
class TScreenSaverSequence;

class TfrmBaseSaveScreen : public QWidget {
public:
    // The animation is filled from the project (a window without a project
    // stays black).
    TfrmBaseSaveScreen(const TScreenSaverInfo& Info, const TScreenSaverProject* Project);
    ~TfrmBaseSaveScreen() override;

    TAnimationControl* Animation = nullptr; // a child of this window
    bool Running = false;
    QTimer* tmrStart;

    // Starts the animation and runs the frame loop until StopShow; the
    // animation is stopped and the window hidden afterwards.
    virtual void Run();
    virtual void StopShow();
    // Ends the window for good: the show stops and the window closes
    // (a terminating signal).
    virtual void Terminate();

    void FitToScreen();
    void LayoutAnimation();

protected:
    void showEvent(QShowEvent* event) override;
    virtual void tmrStartTimer();

    const TScreenSaverInfo& FInfo;

private:
    QEventLoop* FLoop = nullptr;
    QTimer* FFrameTimer;
    void FrameTimer();
};

class TfrmSaveScreen : public TfrmBaseSaveScreen {
public:
    TfrmSaveScreen(const TScreenSaverInfo& Info, const TScreenSaverProject* Project);
    ~TfrmSaveScreen() override;

    bool Starting = false;
    bool Stopping = false;
    TShowInput Input;

    void Run() override;
    void StopShow() override;
    void Terminate() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandleMouseMove(QPoint WindowPosition);
    // The sequence current when the show was ended.
    TScreenSaverSequence* FEndSequence = nullptr;
    bool FCloseAllowed = false;
    bool FTerminated = false;
    bool FCursorHidden = false;
};

class TfrmPreview : public TfrmBaseSaveScreen {
public:
    // A window with a title bar in the middle of the screen; Escape or
    // closing it ends the preview.
    TfrmPreview(const TScreenSaverInfo& Info, const TScreenSaverProject* Project);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tmrStartTimer() override;
};

class TfrmWebLink : public QDialog {
public:
    explicit TfrmWebLink(QWidget* Parent = nullptr);

    TGUITranslator* gtFormTranslator;
    QLineEdit* txtWebTitle;
    QLineEdit* txtWebAddress;
    QPlainTextEdit* txtNotice;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};

// Offers the sequence's web link; with OK an http or https link opens in the
// default browser, any other scheme is refused with a message. True when OK
// was chosen.
bool ShowWebLink(const TScreenSaverSequence& Sequence);

// True once a terminating signal asked the program to end: nothing is
// offered or opened any more.
bool TerminationRequested();
void RequestTermination();

} // namespace nocteva
