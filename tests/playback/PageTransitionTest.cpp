// Pages and transitions played by the show engine on the manual
// clock: every pixel of a frame against the blend formula
// Dest = B + ((A - B) x weight) >> 8 per colour channel.

#include "core/graphics/AlphaChannel.h"
#include "core/model/MediaManager.h"
#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/SlideEffects.h"
#include "core/playback/TransitionEffects.h"
#include "core/playback/TransitionSequences.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace nocteva;

namespace {

constexpr int W = 48, H = 36;
constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// The old picture: red left half, green right half. The new one: blue top
// half, white bottom half.
std::uint32_t Old(int x, int) { return x < W / 2 ? Red : Green; }
std::uint32_t New(int, int y) { return y < H / 2 ? Blue : White; }

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        out |= static_cast<std::uint32_t>(cb + (((ca - cb) * weight) >> 8)) << s;
    }
    return out;
}

QImage Picture(std::uint32_t (*pixel)(int, int))
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, 0xFF000000 | pixel(x, y));
    return image;
}

class PageTransition : public ::testing::Test {
protected:
    PageTransition()
    {
        QDir().mkpath(Dir());
        Picture(Old).save(Dir() + "/old.png");
        Picture(New).save(Dir() + "/new.png");
        OldPicture = Project.MediaManager().AddMedia((Dir() + "/old.png").toStdString(), TMediaType::mtImage);
        NewPicture = Project.MediaManager().AddMedia((Dir() + "/new.png").toStdString(), TMediaType::mtImage);
    }
    static QString Dir() { return QDir::tempPath() + "/pages"; }

    std::unique_ptr<TSlideSequence> Slide(std::int32_t media, std::int32_t duration)
    {
        auto s = std::make_unique<TSlideSequence>();
        s->SetProject(&Project);
        s->MediaID = media;
        s->SetDuration(duration);
        return s;
    }

    // The old slide for 100 ms, then the transition (2000 ms) into the new
    // slide; returns when the transition has started at time 1100.
    void Play(TTransitionSequence& transition)
    {
        transition.SetDuration(2000);
        auto from = Slide(OldPicture, 100), to = Slide(NewPicture, 1000);
        to->SetTransition(&transition);
        Player.AddSequenceSized(W, H, *from);
        Player.AddSequence(*to);
        Player.Timeline().Start();
        Player.Timeline().Frame();
        Clock.Clock().Set(1100);
        Player.Timeline().Frame();
        ASSERT_EQ(Player.Timeline().CurrentIndex(), 1);
    }
    void At(std::uint32_t elapsed)
    {
        Clock.Clock().Set(1100 + elapsed);
        Player.Timeline().Frame();
    }
    std::uint32_t Pixel(int x, int y) const { return Player.Raster().Pixel(x, y) & 0xFFFFFF; }

    // Every pixel against the expected one; stops at the first difference.
    void ExpectFrame(const std::function<std::uint32_t(int, int)>& expected, const std::string& what) const
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Pixel(x, y) != expected(x, y)) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << Pixel(x, y)
                                  << ", expected " << expected(x, y);
                    return;
                }
    }
    // Blend of the two pictures with a weight per pixel.
    void ExpectBlend(const std::function<int(int, int)>& weight, const std::string& what) const
    {
        ExpectFrame([&](int x, int y) { return Mix(Old(x, y), New(x, y), weight(x, y)); }, what);
    }

    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TShowPlayer Player;
    std::int32_t OldPicture = 0, NewPicture = 0;
};

} // namespace

TEST_F(PageTransition, SmoothBlendsByTimeStartsThePageEarlyAndEndsOnIt)
{
    TAlphaBlendSequence smooth;
    Play(smooth);
    // The page was composed when the transition started, before its turn.
    auto* page = static_cast<TSlideSequence*>(Player.Sequences().Items(2));
    ASSERT_TRUE(page->Active());
    EXPECT_EQ(static_cast<TTransitionSequence*>(Player.Current())->ToRaster(), page->SlideRaster());

    At(0);
    ExpectBlend([](int, int) { return 255; }, "start");
    At(1000);
    ExpectBlend([](int, int) { return 128; }, "half time");
    At(1999);
    ExpectBlend([](int, int) { return 1; }, "last step");
    // The end frame is exactly the new picture; the page then takes over,
    // and the transition's work rasters are gone.
    auto* transition = static_cast<TTransitionSequence*>(Player.Current());
    At(2000);
    ExpectFrame(New, "end");
    EXPECT_EQ(Player.Current(), page);
    EXPECT_EQ(transition->FromRaster(), nullptr);
    EXPECT_EQ(static_cast<TAlphaBlendSequence*>(transition)->Weights(), nullptr);
    At(2100);
    ExpectFrame(New, "page");
}

TEST_F(PageTransition, ShutterOpensOneStripAfterAnother)
{
    // 4 strips, 600 of 2000 ms: strip 1 of the order done, strip 2 at 204.
    using D = TEffectDirection;
    struct Case {
        D direction;
        std::function<int(int, int)> weight;
    };
    const auto byStrip = [](int strip) { return strip == 0 ? 0 : strip == 1 ? 204 : 255; };
    const Case cases[] = {
        {D::edLeftToRight, [&](int x, int) { return byStrip(x / 12); }},
        {D::edRightToLeft, [&](int x, int) { return byStrip(3 - x / 12); }},
        {D::edTopToBottom, [&](int, int y) { return byStrip(y / 9); }},
        {D::edBottomToTop, [&](int, int y) { return byStrip(3 - y / 9); }},
    };
    for (const Case& c : cases) {
        Player.Timeline().Stop();
        Player.Sequences().Clear();
        TShutterBlendSequence shutter;
        shutter.ShutterCount = 4;
        shutter.ShutterDirection = c.direction;
        Clock.Clock().Set(1000);
        Play(shutter);
        At(600);
        ExpectBlend(c.weight, "shutter " + std::to_string(int(c.direction)));
    }
}

TEST_F(PageTransition, TilingFillsTheVisitedTilesInOrder)
{
    struct Case {
        std::string name;
        std::function<void(TTileBlendSequence&)> setUp;
        std::uint32_t elapsed;
        std::function<int(int, int)> weight;
    };
    const Case cases[] = {
        // 3 x 2 tiles of 16 x 18; 1100 ms: 3 done (0,0) (0,1) (1,1); (1,0) at
        // 255 - (1100 x 1530 div 2000 mod 255) = 179.
        {"ping-pong columns",
         [](TTileBlendSequence& t) {
             t.TileCountX = 3;
             t.TileCountY = 2;
             t.TilingDirection = TTilingDirection::tdPingPong;
         },
         1100,
         [](int x, int y) {
             const int col = x / 16, row = y / 18;
             return col == 0 || (col == 1 && row == 1) ? 0 : col == 1 ? 179 : 255;
         }},
        // 4 x 3 tiles of 12 x 12 from the bottom right; 400 ms: (3,2) (2,2)
        // done, (1,2) at 255 - (400 x 3060 div 2000 mod 255) = 153.
        {"spiral",
         [](TTileBlendSequence& t) {
             t.TileCountX = 4;
             t.TileCountY = 3;
             t.TilingMode = TTilingMode::tmSpiralToInner;
             t.SpiralStart = TSpiralStart::ssRightBottom;
         },
         400,
         [](int x, int y) {
             const int col = x / 12, row = y / 12;
             return row != 2 || col == 0 ? 255 : col == 1 ? 153 : 0;
         }},
        // Counts of 0 from damaged data play as one tile.
        {"no tiles",
         [](TTileBlendSequence& t) {
             t.TileCountX = 0;
             t.TileCountY = 0;
         },
         1000, [](int, int) { return 128; }},
    };
    for (const Case& c : cases) {
        Player.Timeline().Stop();
        Player.Sequences().Clear();
        TTileBlendSequence tiling;
        c.setUp(tiling);
        Clock.Clock().Set(1000);
        Play(tiling);
        At(c.elapsed);
        ExpectBlend(c.weight, c.name);
    }
}

TEST_F(PageTransition, MoreStripsOrTilesThanPixelsKeepTheDesignedTiming)
{
    // 100 strips over 48 pixels, 670 of 2000 ms: 33 strips done (columns
    // below 33 x 48 div 100 = 15), strip 33 is column 15 alone, at
    // 255 - (670 x 25500 div 2000 mod 255) = 128. Strip 32 came out empty.
    TShutterBlendSequence shutter;
    shutter.ShutterCount = 100;
    Play(shutter);
    At(670);
    ExpectBlend([](int x, int) { return x < 15 ? 0 : x == 15 ? 128 : 255; }, "shutter");

    // 60 x 40 tiles over 48 x 36, a spiral from the bottom right: the tiles
    // set one by one along the visit.
    Player.Timeline().Stop();
    Player.Sequences().Clear();
    TTileBlendSequence spiral;
    spiral.TileCountX = 60;
    spiral.TileCountY = 40;
    spiral.TilingMode = TTilingMode::tmSpiralToInner;
    spiral.SpiralStart = TSpiralStart::ssRightBottom;
    Clock.Clock().Set(1000);
    Play(spiral);
    At(1101);
    const TTileProgress p = TileProgress(1101, 2000, 60 * 40);
    TAlphaChannel designed(W, H);
    designed.Fill(255);
    VisitSpiral(60, 40, TSpiralStart::ssRightBottom, static_cast<std::int32_t>(p.Done), [&](int k, int c, int r) {
        designed.FillRect(TileRect(c, r, 60, 40, W, H), static_cast<std::uint8_t>(k < p.Done ? 0 : p.Weight));
    });
    ExpectBlend([&](int x, int y) { return designed.Data()[y * W + x]; }, "spiral");

    // Two thousand million tiles each way play at once: half-way the left
    // half of the columns is done.
    Player.Timeline().Stop();
    Player.Sequences().Clear();
    TTileBlendSequence huge;
    huge.TileCountX = 2'000'000'000;
    huge.TileCountY = 2'000'000'000;
    Clock.Clock().Set(1000);
    Play(huge);
    At(1000);
    ExpectBlend([](int x, int) { return x < W / 2 ? 0 : 255; }, "huge");
}

TEST_F(PageTransition, ScrollingPastesTheNewPictureOverTheOldOne)
{
    using D = TEffectDirection;
    struct Case {
        D direction;
        std::function<std::uint32_t(int, int)> expected;
    };
    // Half time: the new picture is half-way in.
    const Case cases[] = {
        {D::edRightToLeft, [](int x, int y) { return x >= 24 ? New(x - 24, y) : Old(x, y); }},
        {D::edLeftToRight, [](int x, int y) { return x < 24 ? New(x + 24, y) : Old(x, y); }},
        {D::edTopToBottom, [](int x, int y) { return y < 18 ? New(x, y + 18) : Old(x, y); }},
        {D::edBottomToTop, [](int x, int y) { return y >= 18 ? New(x, y - 18) : Old(x, y); }},
    };
    for (const Case& c : cases) {
        Player.Timeline().Stop();
        Player.Sequences().Clear();
        TScrollTransitionSequence scroll;
        scroll.Direction = c.direction;
        Clock.Clock().Set(1000);
        Play(scroll);
        At(1000);
        ExpectFrame(c.expected, "scroll " + std::to_string(int(c.direction)));
        At(0);
    }
}

TEST_F(PageTransition, ATransitionBeforeAPauseLeavesTheFrameAlone)
{
    TPauseSequence pause;
    TAlphaBlendSequence smooth;
    TShutterBlendSequence shutter;
    TTileBlendSequence tiling;
    TScrollTransitionSequence scroll;
    auto from = Slide(OldPicture, 100);
    Player.AddSequenceSized(W, H, *from);
    for (TTransitionSequence* t : std::initializer_list<TTransitionSequence*>{&smooth, &shutter, &tiling, &scroll}) {
        t->SetDuration(100);
        Player.AddSequence(*t);
    }
    Player.AddSequence(pause);
    for (int i = 0; i < Player.Sequences().Count(); ++i)
        static_cast<TScreenSaverSequence*>(Player.Sequences().Items(i))->SetAnimator(&Player);
    Player.Timeline().Start();
    for (std::uint32_t t = 1000; Player.Timeline().CurrentIndex() < 5; t += 50) {
        Clock.Clock().Set(t);
        Player.Timeline().Frame();
        ExpectFrame(Old, "at " + std::to_string(t));
    }
}

TEST_F(PageTransition, APauseKeepsTheLastFrameAndAnEmptyPageShowsItsColour)
{
    TPauseSequence first, second;
    first.SetDuration(100);
    second.SetDuration(100);
    TEmptyPageSequence page;
    page.Color = 0x0000FF00; // green, 0x00BBGGRR
    page.SetDuration(100);
    Player.AddSequenceSized(W, H, first);
    Player.AddSequence(page);
    Player.AddSequence(second);
    Player.Timeline().Start();
    Player.Timeline().Frame();
    ExpectFrame([](int, int) { return 0u; }, "a pause first shows the empty frame");
    Clock.Clock().Set(1100);
    Player.Timeline().Frame(); // the page starts
    Clock.Clock().Set(1150);
    Player.Timeline().Frame();
    ExpectFrame([](int, int) { return Green; }, "empty page");
    Clock.Clock().Set(1200);
    Player.Timeline().Frame(); // the second pause starts
    Clock.Clock().Set(1250);
    Player.Timeline().Frame();
    EXPECT_EQ(Player.Current(), Player.Sequences().Items(2));
    ExpectFrame([](int, int) { return Green; }, "pause after the page");
}

TEST(PageComposition, PictureIsDrawnUnscaledClippedAndWithItsTransparency)
{
    // 160 x 20: opaque red up to column 119, transparent after it; at
    // Left -100 its columns 100 .. 119 land on 0 .. 19.
    TPicture picture{160, 20, true, std::vector<std::uint32_t>(160 * 20)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 160; ++x)
            picture.Pixels[static_cast<std::size_t>(y * 160 + x)] = x < 120 ? 0xFFFF0000 : 0x00000000;
    TDIBRaster page(W, H);
    ComposePage(page, 0x00FF0000 /* blue */, &picture, -100, 5);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t expected = x < 20 && y >= 5 && y < 25 ? Red : Blue;
            ASSERT_EQ(page.Pixel(x, y) & 0xFFFFFF, expected) << x << ", " << y;
        }
}

TEST_F(PageTransition, ASlideWhosePictureCannotBeReadShowsItsColour)
{
    const std::string broken = (Dir() + "/broken.png").toStdString();
    std::ofstream(broken, std::ios::binary) << "not a picture";
    auto slide = Slide(Project.MediaManager().AddMedia(broken, TMediaType::mtImage), 1000);
    slide->Color = 0x00FF0000;
    Player.AddSequenceSized(W, H, *slide);
    Player.Timeline().Start();
    Player.Timeline().Frame();
    ExpectFrame([](int, int) { return Blue; }, "broken picture");
}
