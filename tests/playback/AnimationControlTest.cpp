// The animation control around its engine: it shows the engine's rasters,
// repaints only for sequences that do not paint themselves, and places the
// movie panel.

#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/ScreenSaverSequences.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nocteva;

namespace {

// Gives every test a manual clock, a project and a control. Members are built in the order they
// are declared, so the clock exists before the control and outlives it.
class AnimationControlTest : public ::testing::Test {
protected:
    TSequence& AddPause(std::int32_t duration)
    {
        auto pause = std::make_unique<TPauseSequence>();
        pause->SetDuration(duration);
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(pause)); // after the last
        // The new sequence is then the last item, so it is returned by that index.
        return *Project.Sequences().Items(Project.Sequences().Count() - 1);
    }
    TMovieSequence& AddMovie(TMovieDisplaySize size)
    {
        auto movie = std::make_unique<TMovieSequence>();
        movie->MovieDisplaySize = size;
        Project.InsertSequence(Project.Sequences().Count() - 1, std::move(movie));
        // The cast is only valid because the item just inserted is the last one and is a movie.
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

TEST_F(AnimationControlTest, ShowsTheRastersOfItsEngine)
{
    Project.ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
    AddPause(1000);
    Control.FillFromProject(Project);
    // The control holds no raster of its own and hands out the player's.
    EXPECT_EQ(&Control.Raster(), &Control.Player().Raster());
    EXPECT_EQ(Control.BackRaster(), Control.Player().BackRaster());
    ASSERT_NE(Control.BackRaster(), nullptr);
    Control.resize(400, 300);
    // The 800-pixel-wide project shown in a 400-pixel-wide control halves x, so 800 maps to 400.
    EXPECT_EQ(Control.RasterToClientX(800), 400);
    Control.SwapRasters();
    // After the swap the control still returns the player's current raster.
    EXPECT_EQ(&Control.Raster(), &Control.Player().Raster());
    // Setting the size goes to the player, not only to the control.
    Control.SetRasterSize(64, 48);
    EXPECT_EQ(Control.Player().Width(), 64);
    EXPECT_EQ(Control.Player().Height(), 48);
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
    // The clock starts at 1000, so the 30 ms pause ends at 1030.
    TickAt(1030); // the pause ends, the movie becomes current: no repaint
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 1);
    EXPECT_EQ(Control.RepaintRequests(), 0);
    // 30 ms later the movie's single frame is done and the second pause becomes current; that
    // pause is the first sequence to ask for a repaint.
    TickAt(1060); // the movie's only frame; the pause that follows repaints
    EXPECT_EQ(Control.Timeline().CurrentIndex(), 2);
    EXPECT_EQ(Control.RepaintRequests(), 1);
    // With movies disabled, no media action is queued and the panel stays hidden.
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
    // The full-screen panel takes the whole client area, not the 640x480 project size.
    EXPECT_EQ(Control.MoviePanel().geometry(), QRect(0, 0, 1280, 960));
    Control.resize(300, 200);
    EXPECT_EQ(Control.MoviePanel().geometry(), QRect(0, 0, 300, 200));
    Control.StopAll();
    // Stopping everything hides the movie panel.
    EXPECT_FALSE(Control.MoviePanel().isVisibleTo(&Control));
}
