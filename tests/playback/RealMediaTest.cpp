// The movie, sound and music channels with the real Qt Multimedia players and
// the small committed media: the show's clock is manual, but the players run
// in real time, so the tests wait for their events (generous timeouts) while
// ticking the control on the manual clock.
//
// They run on Qt 6.4's default back end here, GStreamer. Its FFmpeg back end
// (QT_MEDIA_BACKEND=ffmpeg) crashes inside Qt when an audio player starts
// without a sound device, and opens the damaged AVI as a movie, so the tests
// are skipped under it.

#include "core/model/MediaManager.h"
#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace nocteva;

namespace {

constexpr int kWait = 10000; // ms of real time a player may take for what it should do

std::string Fixture(const char* name)
{
    return std::string(NOCTEVA_FIXTURES_DIR) + "/media/" + name;
}

class RealMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qgetenv("QT_MEDIA_BACKEND") == "ffmpeg")
            GTEST_SKIP() << "Qt 6.4's FFmpeg media back end crashes without a sound device; "
                            "run these tests on the default (GStreamer) back end";
        for (const char* name : {"clip.avi", "chime.wav", "tune.mp3", "broken.avi"})
            ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Fixture(name))))
                << Fixture(name) << " is missing: run tests/fixtures/make-fixtures.sh";
        Control.resize(1280, 960);
    }

    std::int32_t Media(const char* name, TMediaType type)
    {
        return Project.MediaManager().AddMedia(Fixture(name), type);
    }
    std::string File(std::int32_t id) const { return Project.MediaManager().FindMedia(id)->WorkingFileName(); }

    template <class T> T& Add(std::unique_ptr<T> sequence)
    {
        T& s = *sequence;
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(sequence));
        return s;
    }
    TPauseSequence& AddPause(std::int32_t duration, std::int32_t sound = 0, std::int32_t music = 0,
                             TSoundPlayMode mode = TSoundPlayMode::spmLoop)
    {
        auto p = std::make_unique<TPauseSequence>();
        p->SetDuration(duration);
        p->SoundMediaID = sound;
        p->SoundPlayMode = mode;
        p->MusicMediaID = music;
        p->MusicPlayMode = mode;
        return Add(std::move(p));
    }
    TMovieSequence& AddMovie(std::int32_t media)
    {
        auto m = std::make_unique<TMovieSequence>();
        m->MediaID = media;
        m->MovieDisplaySize = TMovieDisplaySize::mdsNormal;
        m->Left = 100;
        m->Top = 50;
        return Add(std::move(m));
    }

    void Start()
    {
        Control.FillFromProject(Project);
        Control.Start();
    }
    // One frame of the show: 21 ms later on the manual clock.
    void Tick()
    {
        Clock.Clock().Advance(21);
        Control.Tick();
    }
    const char* CurrentClass() const { return Control.Current() ? Control.Current()->ClassName().c_str() : ""; }

    // The back end's player that holds the file, if any: the control's players
    // create theirs with their first file.
    QMediaPlayer* PlayerOf(const std::string& file) const
    {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
        for (QMediaPlayer* p : Control.findChildren<QMediaPlayer*>())
            if (p->source() == url)
                return p;
        return nullptr;
    }

    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TAnimationControl Control;
};

} // namespace

TEST_F(RealMedia, AMovieShowsItsPicturesInThePanelAndEndsOnTheFirstFrameAfterItPlayed)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    AddMovie(Media("clip.avi", TMediaType::mtMovie));
    AddPause(10000);
    Start();
    ASSERT_STREQ(CurrentClass(), "TMovieSequence");
    Tick(); // the first frame plays the movie and shows its panel
    ASSERT_TRUE(Control.IsMoviePlaying()) << "the media back end cannot play the MPEG-4 AVI fixture here";
    EXPECT_TRUE(Control.MoviePanel().isVisibleTo(&Control));
    QElapsedTimer played;
    played.start();

    // A decoded picture reaches the panel and lays it out at twice its natural
    // size (a 640 x 480 show in a 1280 x 960 control), at (Left, Top) scaled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Control.MoviePanel().Picture().isNull(); }, kWait));
    const QImage picture = Control.MoviePanel().Picture();
    EXPECT_EQ(picture.size(), QSize(160, 120));
    EXPECT_EQ(Control.MovieRect(), (TMovieRect{0, 0, 160, 120}));
    EXPECT_EQ(Control.MoviePanel().geometry(), QRect(200, 100, 320, 240));
    bool coloured = false;
    for (int y = 0; y < picture.height() && !coloured; y += 7)
        for (int x = 0; x < picture.width() && !coloured; x += 7)
            coloured = qGray(picture.pixel(x, y)) > 32;
    EXPECT_TRUE(coloured) << "the picture is empty";

    // The movie decides when the sequence ends, not its Duration: the frame
    // after the player stopped moves on, and no frame before it.
    bool ended = QTest::qWaitFor(
        [&] {
            const bool wasPlaying = Control.IsMoviePlaying();
            Tick();
            const bool movieCurrent = std::string(CurrentClass()) == "TMovieSequence";
            EXPECT_EQ(movieCurrent, wasPlaying);
            return !movieCurrent;
        },
        kWait);
    ASSERT_TRUE(ended);
    EXPECT_GE(played.elapsed(), 700) << "a one-second movie ended too early";
    EXPECT_STREQ(CurrentClass(), "TPauseSequence");
    EXPECT_FALSE(Control.MoviePanel().isVisibleTo(&Control));
    EXPECT_EQ(Control.MovieFileName(), "");
}

TEST_F(RealMedia, AMovieThatCannotBeOpenedEndsAfterOneFrame)
{
    const struct {
        const char* Name;
        bool Remove; // the working copy goes before the show starts
    } cases[] = {{"bytes that are no movie", false}, {"a file that is gone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenSaverProject project;
        TAnimationControl control;
        const std::int32_t id = project.MediaManager().AddMedia(Fixture("broken.avi"), TMediaType::mtMovie);
        if (c.Remove) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(project.MediaManager().FindMedia(id)->WorkingFileName())));
        }
        auto movie = std::make_unique<TMovieSequence>();
        movie->MediaID = id;
        project.InsertSequence(-1, std::move(movie));
        auto pause = std::make_unique<TPauseSequence>();
        pause->SetDuration(1000);
        project.InsertSequence(0, std::move(pause));
        control.FillFromProject(project);
        control.Start();
        ASSERT_STREQ(control.Current()->ClassName().c_str(), "TMovieSequence");
        Clock.Clock().Advance(21);
        control.Tick();
        EXPECT_FALSE(control.IsMoviePlaying());
        EXPECT_STREQ(control.Current()->ClassName().c_str(), "TPauseSequence");
        EXPECT_FALSE(control.MoviePanel().isVisibleTo(&control));
    }
}

TEST_F(RealMedia, KeptMusicPlaysOnAcrossSequencesAndAnotherFileReplacesIt)
{
    const std::int32_t tune = Media("tune.mp3", TMediaType::mtMusicSound);
    const std::int32_t chime = Media("chime.wav", TMediaType::mtMusicSound);
    AddPause(100, 0, tune);
    AddPause(100, 0, tune);
    AddPause(100, 0, chime);
    Start();
    Tick();
    QMediaPlayer* music = PlayerOf(File(tune));
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->position() >= 300; }, kWait))
        << "the media back end does not play the mp3 fixture here (no position after " << kWait << " ms)";

    // Into the second sequence: the music is neither stopped nor rewound.
    QSignalSpy states(music, &QMediaPlayer::playbackStateChanged);
    const qint64 before = music->position();
    const auto first = Control.Current();
    while (Control.Current() == first)
        Tick();
    Tick();
    EXPECT_EQ(Control.Current(), Control.Sequences().Items(1));
    EXPECT_EQ(music->source(), QUrl::fromLocalFile(QString::fromStdString(File(tune))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->position() != before; }, kWait));
    EXPECT_GT(music->position(), before) << "the kept music started again";
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(music->playbackState(), QMediaPlayer::PlayingState);

    // Into the third: the other file takes the channel and plays.
    const auto second = Control.Current();
    while (Control.Current() == second)
        Tick();
    EXPECT_EQ(PlayerOf(File(tune)), nullptr);
    EXPECT_EQ(Control.AudioFileName(1), File(chime));
    QMediaPlayer* replaced = PlayerOf(File(chime));
    ASSERT_NE(replaced, nullptr);
    Tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return replaced->position() > 0; }, kWait));
}

TEST_F(RealMedia, ALoopingSoundPlaysAgainAtItsEndAndAnOnceSoundDoesNot)
{
    for (const TSoundPlayMode mode : {TSoundPlayMode::spmLoop, TSoundPlayMode::spmOnce}) {
        const bool loop = mode == TSoundPlayMode::spmLoop;
        SCOPED_TRACE(loop ? "loop" : "once");
        TScreenSaverProject project;
        TAnimationControl control;
        auto pause = std::make_unique<TPauseSequence>();
        pause->SetDuration(60000);
        pause->SoundMediaID = project.MediaManager().AddMedia(Fixture("chime.wav"), TMediaType::mtMusicSound);
        pause->SoundPlayMode = mode;
        project.InsertSequence(-1, std::move(pause));
        control.FillFromProject(project);
        control.Start();
        Clock.Clock().Advance(21);
        control.Tick();
        const auto players = control.findChildren<QMediaPlayer*>();
        ASSERT_EQ(players.size(), 1);
        QMediaPlayer* sound = players.front();
        QSignalSpy statuses(sound, &QMediaPlayer::mediaStatusChanged);
        const auto ends = [&] {
            int n = 0;
            for (const auto& args : statuses)
                n += args.at(0).value<QMediaPlayer::MediaStatus>() == QMediaPlayer::EndOfMedia;
            return n;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends() >= 1; }, kWait))
            << "the media back end does not play the wav fixture to its end here";
        if (loop) {
            // Played again at each end, without end.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ends() >= 3; }, kWait));
            EXPECT_TRUE(QTest::qWaitFor([&] { return sound->playbackState() == QMediaPlayer::PlayingState; }, kWait));
        } else {
            // Longer than the half-second sound: it would have played again.
            QTest::qWait(800);
            EXPECT_EQ(ends(), 1);
            EXPECT_NE(sound->playbackState(), QMediaPlayer::PlayingState);
        }
    }
}

TEST_F(RealMedia, DisabledAudioOpensNoPlayer)
{
    AddPause(100, Media("chime.wav", TMediaType::mtMusicSound), Media("tune.mp3", TMediaType::mtMusicSound));
    AddPause(100, Media("tune.mp3", TMediaType::mtMusicSound), Media("chime.wav", TMediaType::mtMusicSound));
    Control.SetAudioDisabled(true);
    Start();
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_TRUE(Control.findChildren<QMediaPlayer*>().isEmpty());
    EXPECT_EQ(Control.AudioFileName(0), "");
    EXPECT_EQ(Control.AudioFileName(1), "");
}

// A new movie sequence learns its duration from the movie (the one-second clip).
TEST_F(RealMedia, AMovieSequenceTakesItsDurationFromTheMovie)
{
    auto movie = std::make_unique<TMovieSequence>();
    EXPECT_EQ(movie->Duration(), -1);
    movie->MediaID = Media("clip.avi", TMediaType::mtMovie);
    TMovieSequence& m = Add(std::move(movie));
    ASSERT_TRUE(m.ResolveDuration()) << "the media back end cannot open the MPEG-4 AVI fixture here";
    EXPECT_GE(m.Duration(), 900);
    EXPECT_LE(m.Duration(), 1100);

    auto broken = std::make_unique<TMovieSequence>();
    broken->MediaID = Media("broken.avi", TMediaType::mtMovie);
    TMovieSequence& b = Add(std::move(broken));
    EXPECT_FALSE(b.ResolveDuration());
    EXPECT_EQ(b.Duration(), -1);
}

// A sound that cannot play is skipped; the slide's picture still shows.
TEST_F(RealMedia, ASlideWithAnUnplayableSoundStillShowsItsPicture)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    const QString picturePath = QDir::temp().filePath("nocteva-real-media-red.png");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(picturePath));
    auto slide = std::make_unique<TSlideSequence>();
    slide->MediaID = Project.MediaManager().AddMedia(picturePath.toStdString(), TMediaType::mtImage);
    slide->SoundMediaID = Media("broken.avi", TMediaType::mtMusicSound);
    slide->SetDuration(1000);
    Add(std::move(slide));
    QFile::remove(picturePath);
    Start();
    Tick();
    ASSERT_STREQ(CurrentClass(), "TSlideSequence");
    EXPECT_EQ(Control.Raster().Pixel(10, 10) & 0x00FFFFFF, 0x00FF0000u);
    // The show goes on: frames keep coming while the slide lasts.
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_STREQ(CurrentClass(), "TSlideSequence");
    EXPECT_EQ(Control.Raster().Pixel(10, 10) & 0x00FFFFFF, 0x00FF0000u);
}
