#pragma once
// The editor's preview: the open project, or one sequence with its
// transition, played by the same animation control the player uses, in a
// window or full screen. OK is the only way to end it.

#include "apps/shared/ScreenSaverBaseForms.h"

class QPushButton;
class QTimer;

namespace nocteva {

class TAnimationControl;
class TScreenSaverProject;

namespace editor {

class TfrmPreview : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
    ~TfrmPreview() override;

    // Fill the animation and show the window modally until OK.
    void PlayProject(const TScreenSaverProject& project);
    void PlaySequence(const TScreenSaverProject& project, int index);

    // Full screen without border and buttons; any key or click returns.
    void EnterFullScreen();
    void LeaveFullScreen();
    bool FullScreen() const { return FFullScreen; }
    // The animation in the largest rectangle of the raster's aspect that fits
    // the panel, centred.
    void LayoutAnimation();

    TAnimationControl* Animation;
    QWidget* pnlPreview;
    QPushButton* cmdFullscreen;
    QTimer* tmrAnimate;
    bool Running = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Play();
    void StartPlaying();
    void FrameTimer();
    void cmdOkClick();
    void RestartMovie();

    QTimer* FFrameTimer;
    QRect FWindowBounds;
    bool FFullScreen = false;
};

} // namespace editor
} // namespace nocteva
