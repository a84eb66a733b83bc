// The show engine without a window, on the manual clock: the 21 ms gate, the
// move from sequence to sequence, stopping and restarting, the media actions
// it hands to its host's players, and stopping what it plays when it goes.

#include "core/graphics/DIBRaster.h"
#include "core/model/MediaManager.h"
#include "core/platform/Clock.h"
#include "core/platform/Exceptions.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/TransitionSequences.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace nocteva;

namespace {

// Players that record what they are told and play while told to.
class TRecordingSink : public TMediaSink {
public:
    void ApplyMediaAction(const TMediaAction& Action) override { Applied.push_back(Action); }
    bool IsPlaying(int Channel) const override { return Playing[Channel + 1]; }

    std::vector<TMediaAction> Applied;
    bool Playing[3] = {false, false, false}; // movie, sound, music
};

class ShowPlayerTest : public ::testing::Test {
protected:
    TSequence& AddPause(std::int32_t duration, std::int32_t music = 0)
    {
        auto pause = std::make_unique<TPauseSequence>();
        pause->SetDuration(duration);
        pause->MusicMediaID = music;
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(pause)); // after the last
        return *Project.Sequences().Items(Project.Sequences().Count() - 1);
    }
    std::int32_t AddMedia(const std::string& name, TMediaType type)
    {
        const QString file = QDir::temp().filePath(QString::fromStdString(name));
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(0xFFFF0000);
        picture.save(file, "PNG");
        return Project.MediaManager().AddMedia(file.toStdString(), type);
    }
    std::string File(std::int32_t id) const { return Project.MediaManager().FindMedia(id)->WorkingFileName(); }
    // Advances the clock to the time and ticks once.
    void TickAt(std::uint32_t time)
    {
        Clock.Clock().Set(time);
        Player.Tick();
    }

    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TShowPlayer Player;
};

} // namespace

TEST_F(ShowPlayerTest, ComputesAtMostOneFramePer21Milliseconds)
{
    AddPause(10000);
    Player.FillFromProject(Project);
    TickAt(1000); // not started: nothing happens
    EXPECT_EQ(Player.RepaintRequests(), 0);

    Player.Start();
    EXPECT_EQ(Player.LastFrameTime(), 1000u);
    EXPECT_EQ(Player.Frames(), 0);
    struct {
        std::uint32_t Time;
        int Frames;
        std::uint32_t LastFrame;
    } const steps[] = {
        {1000, 0, 1000}, {1020, 0, 1000}, {1021, 1, 1021}, {1021, 1, 1021},
        {1041, 1, 1021}, {1042, 2, 1042}, {1500, 3, 1500},
    };
    for (const auto& step : steps) {
        TickAt(step.Time);
        EXPECT_EQ(Player.Frames(), step.Frames) << "at " << step.Time;
        EXPECT_EQ(Player.LastFrameTime(), step.LastFrame) << "at " << step.Time;
    }
}

TEST_F(ShowPlayerTest, TheGateCountsAcrossTheClocksWrap)
{
    Clock.Clock().Set(0xFFFFFFF0u);
    AddPause(10000);
    Player.FillFromProject(Project);
    Player.Start();
    TickAt(4); // 20 ms later
    EXPECT_EQ(Player.RepaintRequests(), 0);
    TickAt(5);
    EXPECT_EQ(Player.RepaintRequests(), 1);
}

TEST_F(ShowPlayerTest, SequencesFollowEachOtherByTheirOwnClockAndLoop)
{
    AddPause(100);
    AddPause(50);
    Player.FillFromProject(Project);
    Player.Start();
    TickAt(1050);
    EXPECT_EQ(Player.Timeline().CurrentIndex(), 0);
    // However few frames were computed, the time decides: at 1100 the first
    // pause has run out and the second starts.
    TickAt(1100);
    EXPECT_EQ(Player.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Player.Current()->StartTime(), 1100u);
    TickAt(1150);
    EXPECT_EQ(Player.Timeline().CurrentIndex(), 0);
}

TEST_F(ShowPlayerTest, StopAllLeavesNothingCurrentAndCanStartAgain)
{
    AddPause(100);
    Player.FillFromProject(Project);
    Player.Start();
    Player.LoadAudio("/no/such/music.mid", 1);
    Player.ClearMediaActions();
    Player.StopAll();
    EXPECT_EQ(Player.Current(), nullptr);
    EXPECT_EQ(Player.MediaActions(),
              (std::vector<TMediaAction>{{TMediaAction::maStopAudio, "/no/such/music.mid", 1, false}}));
    TickAt(2000);
    EXPECT_EQ(Player.RepaintRequests(), 0);

    Player.Start();
    EXPECT_EQ(Player.Timeline().CurrentIndex(), 0);
    EXPECT_EQ(Player.LastFrameTime(), 2000u);
    EXPECT_EQ(Player.Sequences().Count(), 1);
}

TEST_F(ShowPlayerTest, AnEngineWithoutSequencesGoesQuietly)
{
    // The start fails; the engine's end stops the timeline, which must not
    // throw out of its destructor (that ended the program).
    auto empty = std::make_unique<TShowPlayer>();
    EXPECT_THROW(empty->Start(), EListError);
    EXPECT_FALSE(empty->Tick());
    empty.reset();
}

TEST_F(ShowPlayerTest, RestartCurrentStartsTheSameSequenceAfresh)
{
    AddPause(100);
    AddPause(100);
    Player.FillFromProject(Project);
    Player.Start();
    TickAt(1150); // into the second
    TickAt(1180);
    Player.RestartCurrent();
    EXPECT_EQ(Player.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Player.Current()->StartTime(), 1180u);
    EXPECT_TRUE(Player.Current()->Active());
}

TEST_F(ShowPlayerTest, PlaysIntoItsOwnRasterWithoutAnyWindow)
{
    const int widgets = QApplication::allWidgets().size();
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    auto slide = std::make_unique<TSlideSequence>();
    slide->MediaID = AddMedia("engine-red.png", TMediaType::mtImage);
    slide->Color = 0x00FF0000; // blue, 0x00BBGGRR
    slide->SetDuration(1000);
    Project.InsertSequence(-1, std::move(slide));
    Player.FillFromProject(Project);
    ASSERT_EQ(Player.Width(), 640);
    ASSERT_EQ(Player.Height(), 480);
    ASSERT_NE(Player.BackRaster(), nullptr);
    Player.Start();
    EXPECT_FALSE(Player.Tick()); // within 21 ms of the start
    Clock.Clock().Set(1021);
    EXPECT_TRUE(Player.Tick());
    EXPECT_EQ(Player.Raster().Pixel(4, 3) & 0xFFFFFF, 0xFF0000u);   // the picture
    EXPECT_EQ(Player.Raster().Pixel(20, 20) & 0xFFFFFF, 0x0000FFu); // the page
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

// A page that stands still is shown once, not on every frame: what moves
// (a transition) is shown frame by frame, and a new sequence or a restart
// shows again.
TEST_F(ShowPlayerTest, OnlyFramesThatChangeAreShown)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    auto slide = std::make_unique<TSlideSequence>();
    slide->MediaID = AddMedia("still-red.png", TMediaType::mtImage);
    slide->SetDuration(1000);
    Project.InsertSequence(-1, std::move(slide));
    auto page = std::make_unique<TEmptyPageSequence>();
    page->Color = 0x00FF0000;
    page->SetDuration(1000);
    TAlphaBlendSequence blend;
    blend.SetDuration(210);
    page->SetTransition(&blend);
    Project.InsertSequence(0, std::move(page));
    Player.FillFromProject(Project);
    ASSERT_EQ(Player.Sequences().Count(), 3); // slide, blend, page
    Player.Start();

    // Every 21 ms from the start to the time; the frames shown meanwhile.
    std::uint32_t time = 1000;
    const auto shownUntil = [&](std::uint32_t until) {
        const int before = Player.RepaintRequests();
        for (; time + 21 <= until; time += 21)
            TickAt(time + 21);
        return Player.RepaintRequests() - before;
    };
    EXPECT_EQ(shownUntil(1990), 1); // the slide: its first frame only
    EXPECT_EQ(Player.Frames(), 47);
    EXPECT_EQ(shownUntil(2200), 9); // the slide's end state, then every frame of the blend
    EXPECT_EQ(shownUntil(2500), 2); // the blend's end leads into the page, the page's first frame
    ASSERT_EQ(Player.Timeline().CurrentIndex(), 2);
    EXPECT_EQ(shownUntil(2990), 0);
    Player.RestartCurrent();
    EXPECT_EQ(shownUntil(3100), 1);
    Player.StopAll();
    Player.Start();
    EXPECT_EQ(shownUntil(3400), 1);
}

// The host's players hear every decision; whether a kept file still plays is
// theirs to say.
TEST_F(ShowPlayerTest, KeptMusicPlaysOnWhileItPlaysAndStartsAgainWhenItEnded)
{
    using A = TMediaAction;
    const std::int32_t song = AddMedia("engine-song.mid", TMediaType::mtMusicSound);
    AddPause(100, song);
    AddPause(100, song);
    AddPause(100, song);
    TRecordingSink players;
    Player.SetMediaSink(&players);
    Player.FillFromProject(Project);
    Player.Start();
    TickAt(1021);
    EXPECT_EQ(players.Applied, (std::vector<A>{{A::maOpenAudio, File(song), 1, false},
                                               {A::maPlayAudio, File(song), 1, false}}));
    players.Applied.clear();
    players.Playing[2] = true;
    TickAt(1100); // the second pause starts and keeps the music
    TickAt(1121); // its first frame: the music still plays
    EXPECT_EQ(players.Applied, (std::vector<A>{{A::maKeepAudio, File(song), 1, false}}));
    players.Applied.clear();
    players.Playing[2] = false; // played once, it has ended
    TickAt(1200);
    TickAt(1221);
    EXPECT_EQ(players.Applied, (std::vector<A>{{A::maKeepAudio, File(song), 1, false},
                                               {A::maPlayAudio, File(song), 1, false}}));
    EXPECT_EQ(Player.MediaActions().size(), 5u);
}

TEST_F(ShowPlayerTest, AMovieEndsWhenItsPlayerStopsAndStopsWhenTheEngineGoes)
{
    using A = TMediaAction;
    auto movie = std::make_unique<TMovieSequence>();
    movie->MediaID = AddMedia("engine-clip.avi", TMediaType::mtMovie);
    const std::string clip = File(movie->MediaID);
    Project.InsertSequence(-1, std::move(movie));
    AddPause(100);
    TRecordingSink players;
    {
        TShowPlayer player;
        player.SetMediaSink(&players);
        player.FillFromProject(Project);
        player.Start();
        players.Playing[0] = true;
        Clock.Clock().Set(1021);
        EXPECT_FALSE(player.Tick()); // the movie paints its own panel
        Clock.Clock().Set(5000);
        player.Tick();
        EXPECT_EQ(player.Timeline().CurrentIndex(), 0) << "the movie, not its Duration, decides";
        EXPECT_EQ(players.Applied, (std::vector<A>{{A::maOpenMovie, clip, -1, false},
                                                   {A::maShowMovie, clip, -1, false}}));
    }
    EXPECT_EQ(players.Applied.back(), (A{A::maStopMovie, clip, -1, false}));
}
