// The animation control's frame loop on the manual clock: the 21 ms gate, the
// move from sequence to sequence, stopping and restarting, repainting only
// for sequences that do not paint themselves, and the movie panel's place.

#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nocteva;

namespace {

class AnimationControlTest : public ::testing::Test {
protected:
    TSequence& AddPause(std::int32_t duration)
    {
        auto pause = std::make_unique<TPauseSequence>();
        pause->SetDuration(duration);
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(pause)); // after the last
        return *Project.Sequences().Items(Project.Sequences().Count() - 1);
    }
    TMovieSequence& AddMovie(TMovieDisplaySize size)
    {
        auto movie = std::make_unique<TMovieSequence>();
        movie->MovieDisplaySize = size;
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(movie));
        return static_cast<TMovieSequence&>(*Project.Sequences().Items(Project.Sequences().Count() - 1));
    }
    // Advances the clock to the time and ticks once.
    void TickAt(std::uint32_t time)
    {
        Clock.Clock().Set(time);
        Control.Tick();
    }

    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TAnimationControl Control;
};

} // namespace

TEST_F(AnimationControlTest, ComputesAtMostOneFramePer21Milliseconds)
{
    AddPause(10000);
    Control.FillFromProject(Project);
    TickAt(1000); // not started: nothing happens
    EXPECT_EQ(Control.RepaintRequests(), 0);

    Control.Start();
    EXPECT_EQ(Control.LastFrameTime(), 1000u);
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
        EXPECT_EQ(Control.RepaintRequests(), step.Frames) << "at " << step.Time;
        EXPECT_EQ(Control.LastFrameTime(), step.LastFrame) << "at " << step.Time;
    }
}

TEST_F(AnimationControlTest, TheGateCountsAcrossTheClocksWrap)
{
    Clock.Clock().Set(0xFFFFFFF0u);
    AddPause(10000);
    Control.FillFromProject(Project);
    Control.Start();
    TickAt(4); // 20 ms later
    EXPECT_EQ(Control.RepaintRequests(), 0);
    TickAt(5);
    EXPECT_EQ(Control.RepaintRequests(), 1);
}

TEST_F(AnimationControlTest, SequencesFollowEachOtherByTheirOwnClockAndLoop)
{
    AddPause(100);
    AddPause(50);
    Control.FillFromProject(Project);
    Control.Start();
    TickAt(1050);
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 0);
    // However few frames were computed, the time decides: at 1100 the first
    // pause has run out and the second starts.
    TickAt(1100);
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Control.Current()->StartTime(), 1100u);
    TickAt(1150);
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 0);
}

TEST_F(AnimationControlTest, StopAllLeavesNothingCurrentAndCanStartAgain)
{
    AddPause(100);
    Control.FillFromProject(Project);
    Control.Start();
    Control.LoadAudio("/no/such/music.mid", 1);
    Control.ClearMediaActions();
    Control.StopAll();
    EXPECT_EQ(Control.Current(), nullptr);
    EXPECT_EQ(Control.MediaActions(),
              (std::vector<TMediaAction>{{TMediaAction::maStopAudio, "/no/such/music.mid", 1, false}}));
    TickAt(2000);
    EXPECT_EQ(Control.RepaintRequests(), 0);

    Control.Start();
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 0);
    EXPECT_EQ(Control.LastFrameTime(), 2000u);
    EXPECT_EQ(Control.Sequences().Count(), 1);
}

TEST_F(AnimationControlTest, RestartCurrentStartsTheSameSequenceAfresh)
{
    AddPause(100);
    AddPause(100);
    Control.FillFromProject(Project);
    Control.Start();
    TickAt(1150); // into the second
    TickAt(1180);
    Control.RestartCurrent();
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Control.Current()->StartTime(), 1180u);
    EXPECT_TRUE(Control.Current()->Active());
}

TEST_F(AnimationControlTest, OnlySequencesThatDoNotPaintThemselvesRepaintTheRaster)
{
    // With movies disabled, a movie sequence ends after its first frame.
    Control.SetMoviesDisabled(true);
    AddPause(30);
    AddMovie(TMovieDisplaySize::mdsNormal);
    AddPause(1000);
    Control.FillFromProject(Project);
    Control.Start();
    TickAt(1030); // the pause ends, the movie becomes current: no repaint
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Control.RepaintRequests(), 0);
    TickAt(1060); // the movie's only frame; the pause that follows repaints
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 2);
    EXPECT_EQ(Control.RepaintRequests(), 1);
    EXPECT_TRUE(Control.MediaActions().empty());
    EXPECT_FALSE(Control.MoviePanel().isVisibleTo(&Control));
}

TEST_F(AnimationControlTest, MoviePanelBoundsScaleProjectPixelsToTheControl)
{
    const TMovieRect natural{0, 0, 320, 240};
    struct {
        TMovieDisplaySize Size;
        std::int32_t Left, Top, RasterW, RasterH, ClientW, ClientH;
        TMovieRect Expected;
    } const cases[] = {
        {TMovieDisplaySize::mdsNormal, 100, 50, 640, 480, 1280, 960, {200, 100, 640, 480}},
        {TMovieDisplaySize::mdsNormal, 100, 50, 640, 480, 640, 480, {100, 50, 320, 240}},
        {TMovieDisplaySize::mdsNormal, 100, 50, 800, 600, 400, 300, {50, 25, 160, 120}},
        {TMovieDisplaySize::mdsNormal, -40, 0, 640, 480, 320, 240, {-20, 0, 160, 120}},
        {TMovieDisplaySize::mdsFullScreen, 100, 50, 640, 480, 1280, 960, {0, 0, 1280, 960}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoviePanelBounds(c.Size, c.Left, c.Top, natural, c.RasterW, c.RasterH, c.ClientW, c.ClientH),
                  c.Expected)
            << c.Left << "," << c.Top << " in " << c.ClientW << "x" << c.ClientH;
}

TEST_F(AnimationControlTest, AFullScreenMovieFollowsTheControlsSize)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    AddMovie(TMovieDisplaySize::mdsFullScreen);
    Control.resize(1280, 960);
    Control.show(); // a hidden widget hears of its new size only when shown
    Control.FillFromProject(Project);
    Control.Start();
    EXPECT_EQ(Control.MoviePanel().geometry(), QRect(0, 0, 1280, 960));
    Control.resize(300, 200);
    EXPECT_EQ(Control.MoviePanel().geometry(), QRect(0, 0, 300, 200));
    Control.StopAll();
    EXPECT_FALSE(Control.MoviePanel().isVisibleTo(&Control));
}
