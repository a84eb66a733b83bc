#pragma once
// The music or the sound of a sequence: a file to choose, listen to and
// remove, and whether it plays once or in a loop. The file is only added to
// the project's media when the dialog is confirmed.

#include <cstdint>
#include <string>

#include "apps/shared/ScreenSaverBaseForms.h"

class QFileDialog;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace nocteva {

class TMediaPlayer;
class TScreenSaverSequence;

class TfrmEditMusicSound : public TfrmScreenSaverBaseModal {
public:
    // The audio channels of a sequence.
    enum : int { SoundChannel = 0, MusicChannel = 1 };

    explicit TfrmEditMusicSound(QWidget* parent = nullptr);
    ~TfrmEditMusicSound() override;

    // Shows the channel's file and play mode; on OK the channel gets the
    // chosen file (added to the project's media, an identical file reused)
    // and play mode, or no audio when the file was removed. True when closed
    // with OK.
    bool Execute(TScreenSaverSequence& Sequence, int Channel);

    // The steps of Execute before and after the dialog is shown.
    void Display(const TScreenSaverSequence& Sequence, int Channel);
    void Store(TScreenSaverSequence& Sequence, int Channel);

    // Opens FILENAME in the player as the chosen file; a file the player
    // cannot open is still chosen, after a message.
    void OpenSoundFile(const std::string& FileName);
    // The file chosen; empty when none.
    const std::string& SoundFileName() const;

    void cmdOpenClick();
    void cmdPlayClick();
    void cmdStopClick();
    void cmdDeleteClick();
    void UpdateButtons();

    QLabel* Label1;
    QLabel* pnlSoundName;
    QToolButton* cmdOpen;
    QToolButton* cmdPlay;
    QToolButton* cmdStop;
    QToolButton* cmdDelete;
    QGroupBox* RadioGroup1;
    QRadioButton* optPlayOnce;
    QRadioButton* optPlayLoop;
    TMediaPlayer* mpSound;
    QFileDialog* dlgOpenSound;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void mpSoundNotify();

    // The channel's media as shown: kept as it is when the dialog ends with
    // its working file still chosen.
    std::int32_t FShownMediaID = 0;
    std::string FShownFileName;
};

} // namespace nocteva
