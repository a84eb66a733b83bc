// The music and sound dialog with the real audio player of the show and the
// committed media: which channel it shows and sets, what OK, Cancel and
// removing the file do to the sequence and the project's media, its buttons
// and its play modes.

#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/editor/dialogs/FileFilters.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/MessageRoutines.h"
#include "tests/editor/dialogs/DialogTestSupport.h"

using namespace nocteva;
using nocteva::test::TMessageRecorder;
using nocteva::test::WhenModal;

namespace {

// Upper bound for QTest::qWaitFor in the playback test. The wait returns as soon as its condition
// holds, so this only limits a back end that never reports the end.
constexpr int kWait = 10000; // ms of real time the player may take

// Builds an absolute path under the fixtures directory fixed at build time. Fixture("") yields the
// media directory itself with a trailing slash, which the open-button test hands to the file
// dialog as its directory.
std::string Fixture(const char* name)
{
    return std::string(NOCTEVA_FIXTURES_DIR) + "/media/" + name;
}

class EditMusicSound : public ::testing::Test {
protected:
    // Asserting the wav fixture here makes a missing fixtures directory fail at once, instead of
    // showing up later as puzzling dialog results.
    void SetUp() override
    {
        // Qt 6.4's FFmpeg back end crashes when an audio player starts
        // without a sound device.
        if (qgetenv("QT_MEDIA_BACKEND") == "ffmpeg")
            GTEST_SKIP() << "run on the default (GStreamer) media back end";
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Fixture("chime.wav"))));
    }

    // Inserts a fresh pause sequence at index Count() - 1 of the project's list and hands back a
    // reference. Moving the unique_ptr leaves the object where it is, so the reference stays valid
    // while the project owns it.
    TPauseSequence& AddSequence()
    {
        auto sequence = std::make_unique<TPauseSequence>();
        TPauseSequence& s = *sequence;
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(sequence));
        return s;
    }

    // Runs the dialog on the channel; ACT works the dialog and closes it.
    bool Run(TScreenSaverSequence& sequence, int channel, std::function<void(TfrmEditMusicSound&)> act)
    {
        TfrmEditMusicSound dialog;
        // The watcher must be armed before Execute, which blocks in the dialog's modal loop until
        // ACT closes it. Capturing act by reference holds because Run does not return before then,
        // and the cast holds because the first modal window found is this dialog.
        WhenModal([&act](QWidget& window) { act(static_cast<TfrmEditMusicSound&>(window)); });
        // Execute gives true for OK and false for reject, as the tests below check.
        return dialog.Execute(sequence, channel);
    }

    TScreenSaverProject Project;
};

} // namespace

// Each channel gets a new sequence so the two passes share no state. The other channel is
// preloaded with a looping chime so the test can see that only the given channel is read and
// written.
TEST_F(EditMusicSound, ShowsAndSetsOnlyTheGivenChannel)
{
    const std::int32_t chime = Project.MediaManager().AddMedia(Fixture("chime.wav"), TMediaType::mtMusicSound);
    for (const int channel : {TfrmEditMusicSound::SoundChannel, TfrmEditMusicSound::MusicChannel}) {
        const bool music = channel == TfrmEditMusicSound::MusicChannel;
        TPauseSequence& sequence = AddSequence();
        // The other channel holds a looping chime, this one nothing.
        (music ? sequence.SoundMediaID : sequence.MusicMediaID) = chime;
        (music ? sequence.SoundPlayMode : sequence.MusicPlayMode) = TSoundPlayMode::spmLoop;
        // The dialog must start blank for this channel although the other one holds audio. Opening
        // a file with no mode chosen selects Once before the test switches to Loop.
        EXPECT_TRUE(Run(sequence, channel, [](TfrmEditMusicSound& dialog) {
            EXPECT_TRUE(dialog.pnlSoundName->text().isEmpty());
            EXPECT_FALSE(dialog.optPlayOnce->isChecked() || dialog.optPlayLoop->isChecked());
            dialog.OpenSoundFile(Fixture("tune.mp3"));
            EXPECT_EQ(dialog.pnlSoundName->text(), QStringLiteral("tune.mp3"));
            // Neither mode was chosen: once.
            EXPECT_TRUE(dialog.optPlayOnce->isChecked());
            dialog.optPlayLoop->setChecked(true);
            QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
        }));
        // OK imports the opened file as new media: its id differs from the chime's and its stored
        // original name is the fixture path. The other channel's id and mode stay as preset.
        const std::int32_t id = music ? sequence.MusicMediaID : sequence.SoundMediaID;
        ASSERT_NE(id, 0);
        EXPECT_NE(id, chime);
        EXPECT_EQ(Project.MediaManager().FindMedia(id)->OriginalFileName, Fixture("tune.mp3"));
        EXPECT_EQ(music ? sequence.MusicPlayMode : sequence.SoundPlayMode, TSoundPlayMode::spmLoop);
        EXPECT_EQ(music ? sequence.SoundMediaID : sequence.MusicMediaID, chime);
        EXPECT_EQ(music ? sequence.SoundPlayMode : sequence.MusicPlayMode, TSoundPlayMode::spmLoop);

        // Shown again: the imported file's name and the mode.
        EXPECT_FALSE(Run(sequence, channel, [](TfrmEditMusicSound& dialog) {
            EXPECT_EQ(dialog.pnlSoundName->text(), QStringLiteral("tune.mp3"));
            EXPECT_TRUE(dialog.optPlayLoop->isChecked());
            EXPECT_FALSE(dialog.optPlayOnce->isChecked());
            EXPECT_FALSE(dialog.SoundFileName().empty());
            // Reject makes Run return false, and the sequence keeps what the first run stored.
            dialog.reject();
        }));
    }
    // The same file for both sequences is stored once.
    EXPECT_EQ(Project.MediaManager().MediaCount(), 2);
}

// OK with the channel's file unchanged and only the mode altered stores the mode but reuses the
// media id. The count of 1 shows no second import of the same file.
TEST_F(EditMusicSound, OkWithTheChannelsOwnFileKeepsItsMedia)
{
    TPauseSequence& sequence = AddSequence();
    sequence.MusicMediaID = Project.MediaManager().AddMedia(Fixture("chime.wav"), TMediaType::mtMusicSound);
    const std::int32_t id = sequence.MusicMediaID;
    EXPECT_TRUE(Run(sequence, TfrmEditMusicSound::MusicChannel, [](TfrmEditMusicSound& dialog) {
        dialog.optPlayLoop->setChecked(true);
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    }));
    EXPECT_EQ(sequence.MusicMediaID, id);
    EXPECT_EQ(sequence.MusicPlayMode, TSoundPlayMode::spmLoop);
    ASSERT_EQ(Project.MediaManager().MediaCount(), 1);
    EXPECT_EQ(Project.MediaManager().Media(0)->OriginalFileName, Fixture("chime.wav"));
}

// Each pass uses a fresh sequence, closing once with OK and once with reject. After Delete only
// Open stays enabled, and with the mode radios disabled the play mode stays spmLoop whichever way
// the dialog closes.
TEST_F(EditMusicSound, RemovingTheFileRemovesTheAudioAndKeepsThePlayMode)
{
    for (const bool ok : {true, false}) {
        TPauseSequence& sequence = AddSequence();
        sequence.SoundMediaID = Project.MediaManager().AddMedia(Fixture("chime.wav"), TMediaType::mtMusicSound);
        sequence.SoundPlayMode = TSoundPlayMode::spmLoop;
        const std::int32_t id = sequence.SoundMediaID;
        // Run's result must equal ok: OK returns true even when the file has been removed, and
        // reject returns false.
        EXPECT_EQ(Run(sequence, TfrmEditMusicSound::SoundChannel, [ok](TfrmEditMusicSound& dialog) {
            EXPECT_TRUE(dialog.cmdDelete->isEnabled());
            QTest::mouseClick(dialog.cmdDelete, Qt::LeftButton);
            EXPECT_TRUE(dialog.pnlSoundName->text().isEmpty());
            EXPECT_TRUE(dialog.SoundFileName().empty());
            for (QWidget* control : std::initializer_list<QWidget*>{dialog.cmdPlay, dialog.cmdStop, dialog.cmdDelete,
                                                                     dialog.optPlayOnce, dialog.optPlayLoop})
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
            EXPECT_TRUE(dialog.cmdOpen->isEnabled());
            if (ok)
                QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
            else
                dialog.reject();
        }), ok);
        // OK writes 0 as the channel's media id, meaning no audio; reject leaves the original id.
        EXPECT_EQ(sequence.SoundMediaID, ok ? 0 : id);
        EXPECT_EQ(sequence.SoundPlayMode, TSoundPlayMode::spmLoop);
    }
}

// Opening a file only stages it. After reject neither the sequence nor the media manager has
// changed, so the import happens on OK.
TEST_F(EditMusicSound, CancelAddsNoMedia)
{
    TPauseSequence& sequence = AddSequence();
    EXPECT_FALSE(Run(sequence, TfrmEditMusicSound::MusicChannel, [](TfrmEditMusicSound& dialog) {
        dialog.OpenSoundFile(Fixture("chime.wav"));
        dialog.reject();
    }));
    EXPECT_EQ(sequence.MusicMediaID, 0);
    EXPECT_EQ(Project.MediaManager().MediaCount(), 0);
}

TEST_F(EditMusicSound, TheOpenButtonAsksForAnExistingSoundFile)
{
    TPauseSequence& sequence = AddSequence();
    EXPECT_TRUE(Run(sequence, TfrmEditMusicSound::SoundChannel, [](TfrmEditMusicSound& dialog) {
        // A widget-based QFileDialog is needed so that it becomes QApplication's active modal
        // widget and has the line edit looked up below.
        dialog.dlgOpenSound->setOption(QFileDialog::DontUseNativeDialog);
        // The nested watcher passes &dialog as notThis because the music dialog stays the active
        // modal window until the file dialog opens. Polling skips it until the file dialog takes
        // over.
        WhenModal(
            [&dialog](QWidget& window) {
                auto* files = qobject_cast<QFileDialog*>(&window);
                ASSERT_NE(files, nullptr);
                // The filter, the single-existing-file mode and the default wav suffix are what
                // the open button must configure.
                EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("Sound / Music (*.wav *.mid *.mp3)")});
                EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
                EXPECT_EQ(files->defaultSuffix(), QStringLiteral("wav"));
                // The name typed into the dialog's own widget, as a user does.
                files->setDirectory(QString::fromStdString(Fixture("")));
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(QStringLiteral("chime.wav"));
                // accept() closes the file dialog with the typed name, returning control to the
                // open button's click handler.
                static_cast<QDialog*>(files)->accept();
                EXPECT_FALSE(files->isVisible());
                // The OK click is queued rather than done here, so it runs in the music dialog's
                // own loop after the file dialog's exec and the open button's handler have
                // returned with the chosen file.
                QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.cmdOk, Qt::LeftButton); });
            },
            &dialog);
        QTest::mouseClick(dialog.cmdOpen, Qt::LeftButton);
    }));
    // OK after the file dialog imports the chosen chime, and since no mode was picked, spmOnce is
    // stored.
    ASSERT_NE(sequence.SoundMediaID, 0);
    EXPECT_EQ(Project.MediaManager().FindMedia(sequence.SoundMediaID)->OriginalFileName, Fixture("chime.wav"));
    EXPECT_EQ(sequence.SoundPlayMode, TSoundPlayMode::spmOnce);
}

TEST_F(EditMusicSound, AFileThePlayerCannotOpenIsNamedAndStillChosen)
{
    // A text file with a wav suffix in the temp directory. The inner scope closes the QFile so its
    // bytes are on disk before the dialog opens it.
    const QString bad = QDir::temp().filePath(QStringLiteral("not-a-sound.wav"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no wave file at all, only some text");
    }
    // Declared before the dialog so it is destroyed after it, keeping message boxes recorded for
    // the dialog's whole life. Its destructor then restores the previous presenter.
    TMessageRecorder messages;
    TfrmEditMusicSound dialog;
    dialog.OpenSoundFile(bad.toStdString());
    // Exactly one error box appears, with the translated text. The file name is still shown and
    // chosen, and Play stays enabled.
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, TranslateText("msgUnsupportedMediaError"));
    EXPECT_EQ(messages.Messages[0].Caption, "Error");
    EXPECT_EQ(messages.Messages[0].Flags & mbIconMask, mbIconError);
    EXPECT_EQ(dialog.pnlSoundName->text(), QStringLiteral("not-a-sound.wav"));
    EXPECT_EQ(dialog.SoundFileName(), bad.toStdString());
    EXPECT_TRUE(dialog.cmdPlay->isEnabled());

    // Playing it fails silently.
    QTest::mouseClick(dialog.cmdPlay, Qt::LeftButton);
    // The failed play reports nothing further: the message count stays 1 and Stop stays disabled.
    EXPECT_FALSE(dialog.mpSound->IsPlaying());
    EXPECT_FALSE(dialog.cmdStop->isEnabled());
    EXPECT_EQ(messages.Messages.size(), 1u);
    QFile::remove(bad);
}

// Runs without the dialog's modal loop. Play drives the real player on a fresh dialog, once in
// Once mode and once in Loop mode.
TEST_F(EditMusicSound, PlaysOnceOrInALoopAndStops)
{
    for (const bool loop : {false, true}) {
        TfrmEditMusicSound dialog;
        dialog.OpenSoundFile(Fixture("chime.wav"));
        (loop ? dialog.optPlayLoop : dialog.optPlayOnce)->setChecked(true);
        // The QMediaPlayer is looked up as a child of mpSound so its status signals can be watched
        // directly.
        auto* player = dialog.mpSound->findChild<QMediaPlayer*>();
        ASSERT_NE(player, nullptr);
        // Attached before Play so the EndOfMedia status from the first pass through the file is
        // recorded.
        QSignalSpy ends(player, &QMediaPlayer::mediaStatusChanged);

        QTest::mouseClick(dialog.cmdPlay, Qt::LeftButton);
        ASSERT_TRUE(dialog.mpSound->IsPlaying());
        EXPECT_TRUE(dialog.cmdStop->isEnabled());
        // True once any recorded status change is EndOfMedia. The spy keeps every emission, so
        // later changes cannot hide it.
        const auto endOfMedia = [&ends] {
            for (const QList<QVariant>& signal : ends)
                if (signal.at(0).value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia)
                    return true;
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(endOfMedia, kWait))
            << "the media back end does not play the wav fixture to its end here";
        // A short pause after the end lets the dialog react: in Loop the player keeps playing, in
        // Once it stops and Stop is disabled.
        QTest::qWait(50);
        EXPECT_EQ(dialog.mpSound->IsPlaying(), loop) << (loop ? "loop" : "once");
        EXPECT_EQ(dialog.cmdStop->isEnabled(), loop);

        if (loop) {
            // Stop ends the loop and disables Stop, while the file stays chosen and Play ready.
            QTest::mouseClick(dialog.cmdStop, Qt::LeftButton);
            EXPECT_FALSE(dialog.mpSound->IsPlaying());
            EXPECT_FALSE(dialog.cmdStop->isEnabled());
            // The file stays chosen.
            EXPECT_TRUE(dialog.cmdPlay->isEnabled());
            EXPECT_EQ(dialog.SoundFileName(), Fixture("chime.wav"));
        }
    }
}
