/*
 * Edits one audio channel of a sequence, the sound (0) or the music (1). Display reads the
 * channel's media ID and play mode, shows the media's source name and opens its working file in a
 * windowless audio player. The buttons then change only what the player holds: Open replaces the
 * file, Delete closes it, Play and Stop control listening. Store reads the player's file name
 * after the dialog: the same file keeps the shown media ID, another file is added to the project's
 * media, no file leaves the channel without audio. Display must run before the dialog is shown and
 * Store after it, since Store relies on what Display recorded.
 */
#include "apps/editor/dialogs/EditMusicSoundForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "apps/editor/dialogs/FileFilters.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/MessageRoutines.h"
#include "core/translation/GUITranslator.h"

namespace nocteva {

namespace {

QToolButton* MakeButton(QWidget* parent, const char* name, const char* themeIcon, QStyle::StandardPixmap fallback)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // A themed icon where the platform offers one, otherwise the style's standard icon.
    button->setIcon(QIcon::fromTheme(QLatin1String(themeIcon), parent->style()->standardIcon(fallback)));
    return button;
}

// Imported files may come from Windows, with backslashes.
QString FileNameOnly(const std::string& path)
{
    // No separator at all leaves the whole path as the name.
    const std::size_t separator = path.find_last_of("/\\");
    return QString::fromStdString(separator == std::string::npos ? path : path.substr(separator + 1));
}

// A template so the same choice serves a const sequence in Display and a writable one in Store; it
// returns a reference to the field itself. Any channel other than MusicChannel is the sound
// channel.
template <class TSequenceRef> auto& ChannelMediaID(TSequenceRef& sequence, int channel)
{
    return channel == TfrmEditMusicSound::MusicChannel ? sequence.MusicMediaID : sequence.SoundMediaID;
}

template <class TSequenceRef> auto& ChannelPlayMode(TSequenceRef& sequence, int channel)
{
    return channel == TfrmEditMusicSound::MusicChannel ? sequence.MusicPlayMode : sequence.SoundPlayMode;
}

} // namespace

TfrmEditMusicSound::TfrmEditMusicSound(QWidget* parent) : TfrmScreenSaverBaseModal(parent, "TfrmEditMusicSound")
{
    setObjectName(QStringLiteral("frmEditMusicSound"));

    pnlSoundName = new QLabel(this);
    pnlSoundName->setObjectName(QStringLiteral("pnlSoundName"));
    pnlSoundName->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlSoundName->setMargin(3);
    pnlSoundName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name must not widen the dialog.
    pnlSoundName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdOpen = MakeButton(this, "cmdOpen", "document-open", QStyle::SP_DialogOpenButton);
    cmdPlay = MakeButton(this, "cmdPlay", "media-playback-start", QStyle::SP_MediaPlay);
    cmdStop = MakeButton(this, "cmdStop", "media-playback-stop", QStyle::SP_MediaStop);
    cmdDelete = MakeButton(this, "cmdDelete", "edit-delete", QStyle::SP_TrashIcon);
    connect(cmdOpen, &QToolButton::clicked, this, [this] { cmdOpenClick(); });
    connect(cmdPlay, &QToolButton::clicked, this, [this] { cmdPlayClick(); });
    connect(cmdStop, &QToolButton::clicked, this, [this] { cmdStopClick(); });
    connect(cmdDelete, &QToolButton::clicked, this, [this] { cmdDeleteClick(); });

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    optPlayOnce = new QRadioButton(RadioGroup1);
    optPlayOnce->setObjectName(QStringLiteral("optPlayOnce"));
    optPlayLoop = new QRadioButton(RadioGroup1);
    optPlayLoop->setObjectName(QStringLiteral("optPlayLoop"));
    auto* modes = new QHBoxLayout(RadioGroup1);
    modes->addWidget(optPlayOnce);
    modes->addSpacing(16);
    modes->addWidget(optPlayLoop);
    modes->addStretch(1);

    // The player of the show's audio channels, without a window.
    mpSound = new TMediaPlayer(TMediaPlayer::mpkAudio, this);
    mpSound->setObjectName(QStringLiteral("mpSound"));
    // Called when playback ends; see mpSoundNotify for looping.
    mpSound->OnCompleted = [this] { mpSoundNotify(); };

    dlgOpenSound = new QFileDialog(this);
    dlgOpenSound->setObjectName(QStringLiteral("dlgOpenSound"));
    dlgOpenSound->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpenSound->setFileMode(QFileDialog::ExistingFile);
    dlgOpenSound->setDefaultSuffix(QStringLiteral("wav"));

    auto* file = new QHBoxLayout;
    file->setSpacing(4);
    file->addWidget(pnlSoundName, 1);
    file->addSpacing(2);
    for (QToolButton* button : {cmdOpen, cmdPlay, cmdStop, cmdDelete})
        file->addWidget(button);
    ClientLayout()->setSpacing(4);
    ClientLayout()->addWidget(Label1);
    ClientLayout()->addLayout(file);
    ClientLayout()->addSpacing(6);
    ClientLayout()->addWidget(RadioGroup1);
    ClientLayout()->addStretch(1);
    ClientLayout()->addSpacing(6);
    resize(361, 137);
    gtFormTranslator->Translate();
    UpdateButtons();
}

TfrmEditMusicSound::~TfrmEditMusicSound()
{
    // A completion arriving while the dialog is being destroyed no longer calls into it.
    mpSound->OnCompleted = nullptr;
}

const std::string& TfrmEditMusicSound::SoundFileName() const
{
    return mpSound->FileName();
}

void TfrmEditMusicSound::Display(const TScreenSaverSequence& Sequence, int Channel)
{
    // Set on each Display, so the filter follows the current language.
    dlgOpenSound->setNameFilter(DialogFilterToQt(TranslateText("dlgFileFilterSounds")));
    FShownMediaID = ChannelMediaID(Sequence, Channel);
    // Cleared first, so a file name from an earlier Display cannot match in Store.
    FShownFileName.clear();
    if (FShownMediaID != 0) {
        pnlSoundName->setText(FileNameOnly(Sequence.MediaSourceName(FShownMediaID)));
        const bool loop = ChannelPlayMode(Sequence, Channel) == TSoundPlayMode::spmLoop;
        optPlayLoop->setChecked(loop);
        optPlayOnce->setChecked(!loop);
        // Kept to recognise in Store that the chosen file is still the channel's own.
        FShownFileName = Sequence.MediaFileName(FShownMediaID);
        // A missing working file or one that cannot play is no reason to
        // complain here: it only is when the author chooses it.
        if (!FShownFileName.empty())
            mpSound->Open(FShownFileName);
    } else {
        pnlSoundName->clear();
    }
    UpdateButtons();
}

void TfrmEditMusicSound::Store(TScreenSaverSequence& Sequence, int Channel)
{
    // The name is read before the player is closed; the player is closed on every path, including
    // when no project is found.
    const std::string fileName = mpSound->FileName();
    mpSound->Close();
    std::int32_t id = 0;
    if (!fileName.empty()) {
        if (FShownMediaID != 0 && fileName == FShownFileName) {
            // The channel's own media, unchanged: adding its working file
            // would store a second copy under the working file's name.
            id = FShownMediaID;
        } else {
            TScreenSaverProject* project = Sequence.Project();
            // Without a project the file cannot be added, and the channel is left as it was.
            if (project == nullptr)
                return;
            id = project->MediaManager().AddMedia(fileName, TMediaType::mtMusicSound);
        }
        // The play mode is only written while a file is chosen; a removed file sets the ID to 0
        // and leaves the mode. For example, shown ID 5 kept as is stays 5, a newly opened file
        // gets the ID AddMedia returns, a deleted file gives 0.
        ChannelPlayMode(Sequence, Channel) = optPlayOnce->isChecked() ? TSoundPlayMode::spmOnce : TSoundPlayMode::spmLoop;
    }
    ChannelMediaID(Sequence, Channel) = id;
}

bool TfrmEditMusicSound::Execute(TScreenSaverSequence& Sequence, int Channel)
{
    Display(Sequence, Channel);
    if (exec() != Accepted)
        return false;
    Store(Sequence, Channel);
    return true;
}

void TfrmEditMusicSound::UpdateButtons()
{
    // Play, Delete and the play modes need a file in the player; Stop is only enabled while it
    // plays.
    const bool loaded = !mpSound->FileName().empty();
    for (QWidget* control : {static_cast<QWidget*>(cmdPlay), static_cast<QWidget*>(cmdDelete),
                             static_cast<QWidget*>(optPlayOnce), static_cast<QWidget*>(optPlayLoop)})
        control->setEnabled(loaded);
    cmdStop->setEnabled(mpSound->IsPlaying());
}

void TfrmEditMusicSound::OpenSoundFile(const std::string& FileName)
{
    mpSound->Open(FileName);
    pnlSoundName->setText(FileNameOnly(FileName));
    // A channel without audio has neither mode checked, so a newly chosen file starts as play
    // once.
    if (!optPlayOnce->isChecked() && !optPlayLoop->isChecked())
        optPlayOnce->setChecked(true);
    UpdateButtons();
    // The name is shown and the buttons updated before the message, so a file that cannot play
    // remains chosen.
    if (mpSound->Failed())
        MessageBoxText("msgTitleError", "msgUnsupportedMediaError", mbOK | mbIconError);
}

void TfrmEditMusicSound::cmdOpenClick()
{
    // A cancelled dialog or one without a selection leaves the chosen file as it was.
    if (dlgOpenSound->exec() != QDialog::Accepted || dlgOpenSound->selectedFiles().isEmpty())
        return;
    OpenSoundFile(dlgOpenSound->selectedFiles().constFirst().toStdString());
}

void TfrmEditMusicSound::cmdPlayClick()
{
    // Notify is set before each Play so the end of this playback calls mpSoundNotify.
    mpSound->Notify = true;
    mpSound->Play();
    UpdateButtons();
}

void TfrmEditMusicSound::mpSoundNotify()
{
    // In loop mode the end of playback starts it again; in play-once mode only the buttons change,
    // which disables Stop.
    if (optPlayLoop->isChecked()) {
        mpSound->Notify = true;
        mpSound->Play();
    }
    UpdateButtons();
}

void TfrmEditMusicSound::cmdStopClick()
{
    mpSound->Stop();
    UpdateButtons();
}

void TfrmEditMusicSound::cmdDeleteClick()
{
    // Closing empties the player's file name, which makes Store give the channel no audio.
    mpSound->Close();
    pnlSoundName->clear();
    UpdateButtons();
}

void TfrmEditMusicSound::hideEvent(QHideEvent* event)
{
    // Nothing goes on playing behind a closed dialog.
    mpSound->Stop();
    TfrmScreenSaverBaseModal::hideEvent(event);
}

} // namespace nocteva
