// What the sequences ask of the show engine while they play: audio
// loaded at start and played from the first frame, never stopped at the end;
// the movie opened, shown and closed; the timeline of clones.

#include "core/model/MediaManager.h"
#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/TransitionSequences.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace nocteva;

namespace nocteva {
// Overloading PrintTo in TMediaAction's own namespace lets gtest find it, so a failed comparison
// of action lists prints each action's kind, file, channel and loop flag instead of raw bytes.
void PrintTo(const TMediaAction& a, std::ostream* os)
{
    *os << "{kind " << a.Kind << ", \"" << a.FileName << "\", channel " << a.Channel << ", loop " << a.Loop << "}";
}
} // namespace nocteva

namespace {

using A = TMediaAction;

class SequenceLifeCycle : public ::testing::Test {
protected:
    // Registers four media files once per test; each test compares media actions against File() of
    // these IDs, not against the names given here.
    SequenceLifeCycle()
    {
        Rain = AddMedia("rain.wav");
        Song = AddMedia("song.mid");
        Other = AddMedia("other.mid");
        Movie = AddMedia("clip.avi");
    }

    std::int32_t AddMedia(const std::string& name)
    {
        // Every file goes into one shared temporary folder, so the same names are reused across
        // tests.
        const std::string dir = QDir::tempPath().toStdString() + "/lifecycle";
        QDir().mkpath(QString::fromStdString(dir));
        // The temporary stream writes the file's own name as its content and closes at the end of
        // the statement, so the file exists and is not empty before the media manager adds it.
        std::ofstream(dir + "/" + name, std::ios::binary) << name;
        // All four files, the movie included, are registered as music or sound; the returned ID is
        // what sequences store in their media ID fields.
        return Project.MediaManager().AddMedia(dir + "/" + name, TMediaType::mtMusicSound);
    }
    std::string File(std::int32_t id) const { return Project.MediaManager().FindMedia(id)->WorkingFileName(); }

    // A pause of this project with the given audio, played by the engine.
    TPauseSequence& Pause(std::int32_t sound, TSoundPlayMode soundMode, std::int32_t music, TSoundPlayMode musicMode)
    {
        auto p = std::make_unique<TPauseSequence>();
        p->SoundMediaID = sound;
        p->SoundPlayMode = soundMode;
        p->MusicMediaID = music;
        p->MusicPlayMode = musicMode;
        // Both project and animator must be set: a pause without the engine as animator plays
        // nothing, as the lonely pause in the first test shows.
        p->SetProject(&Project);
        p->SetAnimator(&Player);
        // Owned keeps every pause alive for the whole test, and the reference returned below stays
        // valid when the vector grows because only the pointer moves.
        Owned.push_back(std::move(p));
        return static_cast<TPauseSequence&>(*Owned.back());
    }

    // Declared first, the manual clock starting at 1000 is built before Project and Player and
    // destroyed after them, so both see it for their whole life.
    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TShowPlayer Player;
    std::vector<std::unique_ptr<TSequence>> Owned;
    std::int32_t Rain = 0, Song = 0, Other = 0, Movie = 0;
};

} // namespace

TEST_F(SequenceLifeCycle, AudioLoadsAtStartPlaysOnFirstFrameAndOutlivesTheSequence)
{
    TPauseSequence& p = Pause(Rain, TSoundPlayMode::spmLoop, Song, TSoundPlayMode::spmOnce);
    p.Start();
    // Start only opens the audio, sound on channel 0 and music on channel 1, with the loop flag
    // still false; playing waits for the first frame.
    EXPECT_TRUE(p.MediaPending());
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maOpenAudio, File(Rain), 0, false},
                                                      {A::maOpenAudio, File(Song), 1, false}}));
    Player.ClearMediaActions();
    p.Step();
    p.Step();
    // Across two steps the play actions appear once, and only the looping sound gets loop set to
    // true.
    EXPECT_FALSE(p.MediaPending());
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maPlayAudio, File(Rain), 0, true},
                                                      {A::maPlayAudio, File(Song), 1, false}}));
    Player.ClearMediaActions();
    // Stop hands the engine nothing, so the sound keeps playing and channel 0 still holds the rain
    // file.
    p.Stop();
    EXPECT_TRUE(Player.MediaActions().empty());
    EXPECT_EQ(Player.AudioFileName(0), File(Rain));

    // A sequence without audio leaves the channels alone; one outside an
    // engine plays nothing and does not fail.
    TPauseSequence& silent = Pause(0, TSoundPlayMode::spmOnce, 0, TSoundPlayMode::spmOnce);
    silent.Start();
    silent.Step();
    EXPECT_TRUE(Player.MediaActions().empty());
    // This pause has neither project nor engine, so its music ID resolves to nothing it can play.
    TPauseSequence lonely;
    lonely.MusicMediaID = Song;
    lonely.Start();
    EXPECT_NO_THROW(lonely.Step());
}

TEST_F(SequenceLifeCycle, TheSameMusicIsKeptAndAnotherReplacesIt)
{
    TPauseSequence& a = Pause(0, TSoundPlayMode::spmOnce, Song, TSoundPlayMode::spmLoop);
    TPauseSequence& b = Pause(0, TSoundPlayMode::spmOnce, Song, TSoundPlayMode::spmLoop);
    TPauseSequence& c = Pause(0, TSoundPlayMode::spmOnce, Other, TSoundPlayMode::spmOnce);
    a.Start();
    a.Step();
    a.Stop();
    Player.ClearMediaActions();
    b.Start();
    // Starting b with the music already open on channel 1 yields a keep instead of a second open,
    // and the kept mark lasts only until b's first frame.
    EXPECT_TRUE(Player.AudioKept(1));
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maKeepAudio, File(Song), 1, false}}));
    b.Step();
    EXPECT_FALSE(Player.AudioKept(1));
    b.Stop();
    Player.ClearMediaActions();
    c.Start();
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maOpenAudio, File(Other), 1, false}}));

    // A closed channel holds nothing: the same file is opened again.
    Player.StopAudio(1);
    // Once the channel has been stopped, loading the same file counts as new and opens it again.
    Player.ClearMediaActions();
    Player.LoadAudio(File(Other), 1);
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maOpenAudio, File(Other), 1, false}}));
}

TEST_F(SequenceLifeCycle, DisabledAudioOpensNothing)
{
    TPauseSequence& p = Pause(Rain, TSoundPlayMode::spmLoop, Song, TSoundPlayMode::spmLoop);
    Player.LoadAudio(File(Rain), 0);
    Player.ClearMediaActions();
    // Turning audio off stops what channel 0 already holds, reported with that file's name.
    Player.SetAudioDisabled(true);
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maStopAudio, File(Rain), 0, false}}));
    Player.ClearMediaActions();
    p.Start();
    p.Step();
    // With audio disabled, neither Start nor the first frame opens anything, and channel 1 stays
    // empty.
    EXPECT_TRUE(Player.MediaActions().empty());
    EXPECT_EQ(Player.AudioFileName(1), "");
}

TEST_F(SequenceLifeCycle, MovieOpensAtStartShowsOnFirstFrameAndClosesAtStop)
{
    TMovieSequence movie;
    movie.MediaID = Movie;
    movie.SetProject(&Project);
    movie.SetAnimator(&Player);
    // Before Start the movie sequence asks for no repaint.
    EXPECT_FALSE(movie.NeedsRepaint());
    movie.Start();
    movie.Step();
    movie.Step();
    // Nothing plays here, as with a movie that cannot be opened: the sequence
    // ends after its first frame.
    EXPECT_FALSE(movie.IsRunning());
    // The movie uses channel -1: open at Start, show at the first frame, stop at Stop, each
    // reported once.
    movie.Stop();
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maOpenMovie, File(Movie), -1, false},
                                                      {A::maShowMovie, File(Movie), -1, false},
                                                      {A::maStopMovie, File(Movie), -1, false}}));

    Player.ClearMediaActions();
    // With movies disabled the same Start, Step and Stop hand the engine no action at all.
    Player.SetMoviesDisabled(true);
    movie.Start();
    movie.Step();
    movie.Stop();
    EXPECT_TRUE(Player.MediaActions().empty());
}

TEST_F(SequenceLifeCycle, TheEnginePlaysClonesWithTransitionsInFront)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
    // Index -1 puts the pause first and index 0 puts the slide after it, which is why the engine's
    // third item is compared with the project's second below.
    Project.InsertSequence(-1, std::make_unique<TPauseSequence>());
    auto slide = std::make_unique<TSlideSequence>();
    TAlphaBlendSequence smooth;
    smooth.MusicMediaID = Song;
    slide->SetTransition(&smooth);
    Project.InsertSequence(0, std::move(slide));

    Player.FillFromProject(Project);
    // The raster takes its size from the project's resolution setting.
    EXPECT_EQ(Player.Raster().Width(), 800);
    EXPECT_EQ(Player.Raster().Height(), 600);
    const TSequenceList& list = Player.Sequences();
    // Two project sequences become three: the slide's transition is placed just in front of it.
    ASSERT_EQ(list.Count(), 3);
    const std::vector<std::string> kinds{"TPauseSequence", "TAlphaBlendSequence", "TSlideSequence"};
    for (int i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<TScreenSaverSequence*>(list.Items(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ClassName(), kinds[i]);
        EXPECT_EQ(s->Animator(), &Player);
        EXPECT_EQ(s->Project(), &Project);
    }
    // The engine holds its own copy of the slide, not the project's object.
    EXPECT_NE(list.Items(2), Project.Sequences().Items(1));
    EXPECT_TRUE(Player.Timeline().Loop());

    // The transition's music starts with the transition's first frame.
    Player.Timeline().Start();
    Player.ClearMediaActions();
    // Index 1 is the blend, so a single frame of it both opens and plays the transition's music on
    // channel 1.
    Player.Timeline().SetCurrentIndex(1);
    Player.Timeline().Frame();
    EXPECT_EQ(Player.MediaActions(), (std::vector<A>{{A::maOpenAudio, File(Song), 1, false},
                                                      {A::maPlayAudio, File(Song), 1, false}}));
}
