#pragma once
// The particle-wave chooser: the wave files of the library beside the
// program, the selected one playing as a live preview at 640 x 480.

#include "apps/shared/ScreenSaverBaseForms.h"

#include <memory>
#include <string>
#include <vector>

class QTimer;
class QTreeWidget;

namespace nocteva {

class TAnimationControl;
class TPSSSWaveSequence;
class TSequence;

class TfrmPSSSWaveSequence : public TfrmScreenSaverBaseModal {
public:
    explicit TfrmPSSSWaveSequence(QWidget* parent = nullptr);
    ~TfrmPSSSWaveSequence() override;

    // On OK a particle-wave SEQUENCE takes over the previewed configuration
    // and name, with a duration of 8 s. Any other sequence is left alone and
    // the result is false. True on OK.
    bool Execute(TSequence& Sequence);

    // The names of the library's "*.psw" files, sorted, without duplicates.
    const std::vector<std::string>& WaveFiles() const { return FWaveFiles; }
    // Makes ROW current (as a click on it does): the preview plays it anew.
    void SelectRow(int Row);
    int SelectedRow() const;

    TPSSSWaveSequence& PreviewSequence() const { return *FPreviewSequence; }
    TAnimationControl* PreviewControl;
    QTreeWidget* treePSSSWaves;
    QWidget* pnlPreview;
    QTimer* tmrAnimate;

    // One frame of the preview (the timer's handler).
    void tmrAnimateTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void treePSSSWavesFocusChanged(int Row);
    void LayoutPreview();

    std::vector<std::string> FWaveFiles;
    std::unique_ptr<TPSSSWaveSequence> FPreviewSequence;
};

} // namespace nocteva
