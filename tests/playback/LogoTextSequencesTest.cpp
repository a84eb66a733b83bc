// The logo, the flying text and the scroll text played by the show engine on
// the manual clock over a one-colour page: where the object shows, what it
// looks like there, and that the page comes back wherever it was.

#include "core/graphics/BSpline.h"
#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/LogoTextEffects.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"
#include "core/platform/Clock.h"
#include "core/platform/DrawingSurface.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace nocteva;

namespace {

// The embedded-font test replaces this name in a saved project file with another name of the same
// byte length, so the length of this string matters there.
const std::string kFixtureFont = "Nocteva Fixture Sans";
constexpr std::uint32_t Page = 0x203040;  // the page under everything (raster pixel)
// Stored blue, green, red from the high byte down, so it is the same colour as Page: red 0x20,
// green 0x30, blue 0x40. These are the channel values the blend expectations start from.
constexpr TColor PageColor = 0x00403020;  // the same as a platform colour
// A raster pixel with red in the high byte. The text colour 0x000000FF is the same red written as
// a platform colour.
constexpr std::uint32_t Red = 0xFF0000;

// Rows and columns of a frame that differ from the page.
struct TInk {
    // The extremes start past any real pixel so that the first Add sets all four bounds. On an
    // empty ink they keep these values, so check Empty before reading the bounds.
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    // Counts the marked pixels, not the area of the box. A full 16 x 8 logo therefore gives 128
    // only if every pixel of it differs from the page.
    int Count = 0;
    bool Empty() const { return Count == 0; }
    void Add(int x, int y)
    {
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Top = std::min(Top, y);
        Bottom = std::max(Bottom, y);
        ++Count;
    }
};

// Each test gets a fresh manual clock at 1000, a project and a player. Tests that play several
// cases clear the player's sequences and stop it between cases.
class LogoText : public ::testing::Test {
protected:
    // A page for 100 ms, then the sequence; returns once it is current, at
    // time 1100, before its first frame.
    void Play(TScreenSaverSequence& s, int w, int h)
    {
        // The frame size is recorded for the scanning helpers, so Play must run before Ink,
        // DrawnInk or MaxRed.
        FW = w;
        FH = h;
        // The page fills the frame with PageColor, so any pixel that is not Page was drawn by the
        // sequence under test or left behind by it.
        TEmptyPageSequence page;
        page.SetProject(&Project);
        page.Color = PageColor;
        page.SetDuration(100);
        s.SetProject(&Project);
        Player.AddSequenceSized(w, h, page);
        Player.AddSequence(s);
        // The first frame at 1000 shows the page. At 1100 its 100 ms are over, and that frame
        // makes the tested sequence current at index 1.
        Clock.Clock().Set(1000);
        Player.Timeline().Start();
        Player.Timeline().Frame();
        Clock.Clock().Set(1100);
        Player.Timeline().Frame();
        ASSERT_EQ(Player.Timeline().CurrentIndex(), 1);
    }
    void At(std::uint32_t elapsed)
    {
        // Elapsed time counts from 1100, where the sequence became current, so At(500) is half of
        // a 1000 ms sequence.
        Clock.Clock().Set(1100 + elapsed);
        Player.Timeline().Frame();
    }
    // A dynamic_cast on a reference throws std::bad_cast if the current sequence has another type.
    template <class T> T& Current() const { return dynamic_cast<T&>(*Player.Current()); }
    // The top byte is masked off so that comparisons see only the colour.
    std::uint32_t Pixel(int x, int y) const { return Player.Raster().Pixel(x, y) & 0xFFFFFF; }

    // Strong: only pixels at least half in the text's red.
    TInk Ink(const std::function<bool(int, int)>& within = {}, bool strong = false) const
    {
        // Scans the whole frame. The optional filter limits the region; without it every differing
        // pixel counts.
        TInk ink;
        // The strong test keeps only pixels whose red byte is at least 0x90. The blended edges of
        // a glyph fall below this, so heights measured this way follow the glyph's body.
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x)
                if (Pixel(x, y) != Page && (!within || within(x, y)) && (!strong || (Pixel(x, y) >> 16) >= 0x90))
                    ink.Add(x, y);
        return ink;
    }
    // The ink of Text drawn straight onto the page with the system text
    // routine, unclipped, into R: what a text sequence must show.
    TInk DrawnInk(const TFont& font, const std::string& text, TPlatformRect r) const
    {
        // Draws on a separate raster cleared to the page colour, so the player's frame is left
        // untouched.
        TDIBRaster page(FW, FH);
        page.Clear(Page);
        TCanvas* canvas = page.Canvas();
        canvas->Font = font;
        canvas->Font.Color = 0x000000FF;
        // With a clear brush no background is painted behind the text, so only glyph pixels differ
        // from the page.
        canvas->BrushStyle = TBrushStyle::bsClear;
        // tfNoClip lets glyphs reach outside r. The result is the reference for text whose glyphs
        // overhang their box.
        canvas->DrawText(text, r, tfLeft | tfNoPrefix | tfNoClip);
        TInk ink;
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x)
                if ((page.Pixel(x, y) & 0xFFFFFF) != Page)
                    ink.Add(x, y);
        return ink;
    }
    // The brightest red byte of the frame.
    int MaxRed() const
    {
        // Opaque text reaches 0xFF. Text at 50 % transparency reaches 0x20 + (0xDF x 128 >> 8) =
        // 0x8F over the page's red of 0x20.
        int m = 0;
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x)
                m = std::max(m, static_cast<int>(Pixel(x, y) >> 16));
        return m;
    }

    // Writes a one-colour PNG named by its size into the temp directory and registers it as an
    // image. The returned media ID goes into a logo's MediaID.
    std::int32_t Picture(int w, int h, std::uint32_t colour)
    {
        QDir().mkpath(QDir::tempPath() + "/logos");
        const QString file = QDir::tempPath() + QString("/logos/%1x%2.png").arg(w).arg(h);
        QImage image(w, h, QImage::Format_RGB32);
        // The top byte is set to 0xFF so that every pixel of the picture is opaque.
        image.fill(0xFF000000 | colour);
        image.save(file);
        return Project.MediaManager().AddMedia(file.toStdString(), TMediaType::mtImage);
    }

    // Declared first, so the manual clock exists before the project and the player are built and
    // outlives both.
    TManualClockScope Clock{1000};
    TScreenSaverProject Project;
    TShowPlayer Player;
    int FW = 0, FH = 0;
};

// A red, 1000 ms flying text in the fixture font. Callers set its path before playing it.
std::unique_ptr<TFlyingTextSequence> FlyingText(const std::string& text, int pixels)
{
    auto t = std::make_unique<TFlyingTextSequence>();
    t->Text = text;
    t->Font.Name = kFixtureFont;
    // The height is stored negated, the same way every text in these tests sets its height.
    t->Font.Height = -pixels;
    t->Color = 0x000000FF; // red
    t->SetDuration(1000);
    return t;
}

} // namespace

TEST_F(LogoText, LogoStartsJustOutsideTheTopLeftAndEndsJustOutsideTheBottomRight)
{
    struct Case {
        int width, height;
        TPoint start, end;
    };
    // A picture of odd width flies as a raster of even width, and that is its offset.
    for (const Case c : {Case{100, 50, {-100, -50}, {640, 480}}, Case{101, 50, {-102, -50}, {638, 480}}}) {
        // The logo's position is the path point minus the raster size. The path ends at (740,
        // 530), so a 100 x 50 logo ends at (640, 480), and a 101-wide logo, which flies 102 wide,
        // ends at (638, 480).
        TLogoSequence logo;
        logo.MediaID = Picture(c.width, c.height, Red);
        logo.Path.SetEndX(740);
        logo.Path.SetEndY(530);
        logo.SetDuration(1000);
        // Clearing the player's sequences makes the page and the logo indices 0 and 1 again for
        // each case.
        Player.Sequences().Clear();
        Play(logo, 640, 480);
        At(0);
        auto& played = Current<TLogoSequence>();
        EXPECT_EQ(played.Position(), c.start) << c.width;
        EXPECT_EQ(played.LogoRaster()->Width(), c.width + c.width % 2);
        // At the start the logo's right and bottom edges lie at -1, just outside the frame.
        EXPECT_TRUE(Ink().Empty()) << "invisible at the start";
        At(1000); // its last frame; the page follows
        EXPECT_EQ(played.Position(), c.end) << c.width;
        Player.StopAll();
    }
}

TEST_F(LogoText, LogoIsDrawnWhereThePathIsAndThePageComesBackBehindIt)
{
    TLogoSequence logo;
    logo.MediaID = Picture(16, 8, Red);
    logo.Path.SetEndX(64 + 16);
    logo.Path.SetEndY(48 + 8);
    logo.SetDuration(1000);
    Play(logo, 64, 48);
    // Half of the straight path from (0, 0) to (80, 56) is (40, 28). Minus the 16 x 8 size, that
    // gives the top-left (24, 20).
    At(500); // the point (40, 28): top-left (24, 20)
    TInk ink = Ink();
    EXPECT_EQ((TRect{ink.Left, ink.Top, ink.Right, ink.Bottom}), (TRect{24, 20, 39, 27}));
    // A count of 16 x 8 means the whole logo is drawn, opaque, and nowhere else.
    EXPECT_EQ(ink.Count, 16 * 8);
    EXPECT_EQ(Pixel(30, 24), Red);
    // The count stays 128 only if the pixels at the old place are back to the page.
    At(750); // (60, 42) - (16, 8): only the new place shows the logo
    ink = Ink();
    EXPECT_EQ((TRect{ink.Left, ink.Top, ink.Right, ink.Bottom}), (TRect{44, 34, 59, 41}));
    EXPECT_EQ(ink.Count, 16 * 8);
}

TEST_F(LogoText, TransparentAndFadingLogosBlendWithThePage)
{
    struct Case {
        std::int32_t transparency;
        bool fadeIn;
        int weight; // at half time
    };
    // A 50 % transparency gives weight 128. A fade-in at half time gives 127. A transparency of
    // 100 % gives weight 0, which leaves the page colour.
    for (const Case c : {Case{50, false, 128}, Case{0, true, 127}, Case{100, false, 0}}) {
        TLogoSequence logo;
        logo.MediaID = Picture(16, 8, Red);
        logo.Path.SetEndX(64 + 16);
        logo.Path.SetEndY(48 + 8);
        logo.Transparency = c.transparency;
        logo.FadeIn = c.fadeIn;
        logo.SetDuration(1000);
        Player.Sequences().Clear();
        Play(logo, 64, 48);
        At(500);
        // Red over the page: 0x20 + ((0xFF - 0x20) x w) >> 8 in the red byte,
        // the others fall from the page's towards 0.
        const auto mix = [&](int a, int b) { return b + (((a - b) * c.weight) >> 8); };
        // With weight 128 the green channel goes 0x30 + ((0 - 0x30) x 128 >> 8) = 0x18, and red
        // goes to 0x8F.
        const std::uint32_t expected = static_cast<std::uint32_t>(mix(0xFF, 0x20) << 16 | mix(0, 0x30) << 8 | mix(0, 0x40));
        EXPECT_EQ(Pixel(30, 24), expected) << c.transparency << "% fade " << c.fadeIn;
        // This column is just left of the logo's top-left at x = 24.
        EXPECT_EQ(Pixel(23, 24), Page);
        At(750);
        // At 750 the logo has moved to (44, 34), so (30, 24) must show the page again.
        EXPECT_EQ(Pixel(30, 24), Page) << "the page is restored under the moving logo";
        Player.StopAll();
    }
}

TEST_F(LogoText, LogoFollowsACurvedPathFrameByFrame)
{
    TLogoSequence logo;
    logo.MediaID = Picture(8, 8, Red);
    logo.Path.Spline().Clear();
    for (const TPoint p : {TPoint{0, 0}, TPoint{80, 0}, TPoint{0, 60}, TPoint{72, 56}})
        logo.Path.Spline().Add(p);
    // Four control points with degree 3 give a curve, not a straight line between the ends.
    logo.Path.Spline().SetDegree(3);
    logo.SetDuration(1000);
    TBSpline expected;
    // A copy of the spline, evaluated at the same time over the same 1000 ms, gives the point the
    // logo must use.
    expected.Assign(logo.Path.Spline());
    Play(logo, 64, 48);
    auto& played = Current<TLogoSequence>();
    for (int t : {0, 200, 450, 700, 1000}) {
        At(t);
        const TPoint p = expected.Evaluate(static_cast<float>(t), 1000.0f);
        EXPECT_EQ(played.Position(), (TPoint{p.X - 8, p.Y - 8})) << t;
        const TInk ink = Ink();
        // The count is checked only when the 8 x 8 logo lies wholly inside the 64 x 48 frame; a
        // logo cut at the edge shows fewer pixels.
        if (p.X - 8 >= 0 && p.Y - 8 >= 0 && p.X <= 64 && p.Y <= 48) {
            EXPECT_EQ(ink.Count, 64) << "one logo at " << t;
        }
    }
}

TEST_F(LogoText, FlyingTextShowsInItsBoxAndLeavesThePageBehind)
{
    auto text = FlyingText("Hello", 20);
    text->Path.SetEndX(400);
    text->Path.SetEndY(300);
    Play(*text, 320, 240);
    At(500);
    auto& t = Current<TFlyingTextSequence>();
    const TPoint size = t.TextSize(), offset = t.ScreenOffset();
    // These lower bounds make sure the fixture font was found and measured at a real size before
    // the geometry is checked.
    ASSERT_GT(size.X, 30);
    ASSERT_GT(size.Y, 15);
    // A 20-pixel "Hello" is well under half of the 320 x 240 frame, so the screen offset equals
    // the text size.
    EXPECT_EQ(offset, (TPoint{size.X, size.Y}));
    // Half of the path to (400, 300) is (200, 150). The offset shifts it back to the text's
    // top-left.
    EXPECT_EQ(t.Position(), (TPoint{200 - offset.X, 150 - offset.Y}));
    const TPoint at = t.Position();
    TInk ink = Ink();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.Left, at.X);
    EXPECT_GE(ink.Top, at.Y);
    EXPECT_LE(ink.Right, at.X + size.X);
    EXPECT_LE(ink.Bottom, at.Y + size.Y);
    EXPECT_EQ(MaxRed(), 0xFF) << "opaque text is drawn in its colour";
    // At 950 the path point lies at row 285, which puts the text's top at row 240 or lower. An
    // empty ink then means its old place was repaired.
    At(950); // below the frame's bottom
    EXPECT_GE(t.Position().Y, 240);
    EXPECT_TRUE(Ink().Empty()) << "the old place is restored";
}

TEST_F(LogoText, TransparentFlyingTextBlendsItsColour)
{
    auto text = FlyingText("Hello", 20);
    text->Path.SetEndX(400);
    text->Path.SetEndY(300);
    // Gives weight 128, the same as the logo blend above.
    text->Transparency = 50;
    Play(*text, 320, 240);
    At(500);
    // Full coverage: 0x20 + ((0xFF - 0x20) x 128) >> 8.
    EXPECT_EQ(MaxRed(), 0x20 + ((0xFF - 0x20) * 128 >> 8));
}

TEST_F(LogoText, LinesAreAlignedLineByLine)
{
    const std::string lines = "ii\r\nWWWWWW";
    struct Case {
        THorizontalAlignment alignment;
        std::function<int(const TInk&)> edge; // what lines up
    };
    // Each case names the edge that must line up: left ends, midpoints or right ends of the two
    // lines.
    for (const Case& c : {Case{THorizontalAlignment::haLeft, [](const TInk& i) { return i.Left; }},
                          Case{THorizontalAlignment::haCenter, [](const TInk& i) { return (i.Left + i.Right) / 2; }},
                          Case{THorizontalAlignment::haRight, [](const TInk& i) { return i.Right; }}}) {
        auto text = FlyingText(lines, 20);
        text->Alignment = c.alignment;
        // One point: the box stays at (10, 10).
        const TPoint offset = FlightArea(ClampedTextSize(MeasureText(text->Font, lines, tfLeft, 0), 320, 240), 320, 240).ScreenOffset;
        text->Path.Spline().Clear();
        // A path with a single point keeps the text still. Adding back the offset that FlightArea
        // computes for this text puts its top-left at (10, 10).
        text->Path.Spline().Add(PointAdd(offset, TPoint{10, 10}));
        Player.Sequences().Clear();
        Play(*text, 320, 240);
        At(500);
        auto& t = Current<TFlyingTextSequence>();
        ASSERT_EQ(t.Position(), (TPoint{10, 10}));
        // Rows above half the text height belong to "ii", the rows below it to "WWWWWW".
        const int middle = 10 + t.TextSize().Y / 2;
        const TInk first = Ink([&](int, int y) { return y < middle; });
        const TInk second = Ink([&](int, int y) { return y >= middle; });
        ASSERT_FALSE(first.Empty());
        ASSERT_FALSE(second.Empty());
        // The first line must be under half the second's width, so that a wrong alignment could
        // not pass inside the 3-pixel tolerance.
        EXPECT_LT(first.Right - first.Left, (second.Right - second.Left) / 2);
        EXPECT_NEAR(c.edge(first), c.edge(second), 3) << static_cast<int>(c.alignment);
        Player.StopAll();
    }
}

TEST_F(LogoText, ScaledTextGrowsWithThePercentage)
{
    auto text = FlyingText("H", 20);
    // The scale period is duration + 1 = 10001 ms. At 4950 the size is 100 + 100 x 4950 / 10001 =
    // 149 %, truncated.
    text->ScaleFXPercent = 200;
    text->SetDuration(10000);
    const TPoint offset =
        FlightArea(ClampedTextSize(MeasureText(text->Font, "H", tfLeft, -40), 320, 240), 320, 240).ScreenOffset;
    text->Path.Spline().Clear();
    text->Path.Spline().Add(PointAdd(offset, TPoint{10, 10}));
    Play(*text, 320, 240);
    At(0);
    // Strong ink measures the unscaled glyph body at time 0, the reference for every scaled
    // height.
    const TInk normal = Ink({}, true);
    const int height = normal.Bottom - normal.Top + 1;
    ASSERT_GT(height, 10);
    struct Case {
        std::uint32_t elapsed;
        int percent;
    };
    for (const Case c : {Case{4950, 149}, Case{9999, 199}, Case{2500, 124}}) {
        At(c.elapsed);
        const TInk ink = Ink({}, true);
        EXPECT_NEAR(ink.Bottom - ink.Top + 1, height * c.percent / 100.0, 2.0) << c.elapsed;
        // The text grows from its box's top-left, so its ink never moves above or left of (10,
        // 10).
        EXPECT_GE(ink.Top, 10);
        EXPECT_GE(ink.Left, 10);
    }
}

TEST_F(LogoText, AFontThatCameWithTheProjectIsDrawnUnderItsOwnFamily)
{
    // A project whose text names a face no system has, carrying the fixture
    // font's file for it (as when the author's system substituted it).
    const QString dir = QDir::tempPath() + "/embedded-font";
    QDir().mkpath(dir);
    const std::string file = (dir + "/Fonts.psc").toStdString();
    // Accepts the property bag callbacks of save and load and does nothing with them.
    const auto ignore = [](TPropertyBag&, std::uint8_t, const std::string&) {};
    {
        // A separate project writes the file; the fixture's Project later loads it.
        TScreenSaverProject p;
        p.SetFileName(file);
        p.InsertSequence(-1, FlyingText("Hello", 20));
        p.SaveProject(ignore);
    }
    QFile stored(QString::fromStdString(file));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray bytes = stored.readAll();
    stored.close();
    QFile fontFile(NOCTEVA_FIXTURES_DIR "/fonts/NoctevaFixtureSans.ttf");
    ASSERT_TRUE(fontFile.open(QIODevice::ReadOnly));
    const QByteArray font = fontFile.readAll();
    // The font file's bytes are found whole inside the project file. Names within that range are
    // left alone, so the font itself stays intact.
    const qsizetype fontAt = bytes.indexOf(font);
    ASSERT_GE(fontAt, 0) << "the project carries the fixture font";
    const QByteArray name = QByteArray::fromStdString(kFixtureFont), other = "Nocteva Absent Faces";
    // Equal lengths keep the file's size and every offset in it unchanged after the replacements.
    ASSERT_EQ(name.size(), other.size());
    // Each occurrence is replaced in place, and the search goes on one byte later. A replacement
    // never shifts the bytes that follow it.
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1))
        if (at < fontAt || at >= fontAt + font.size())
            bytes.replace(at, other.size(), other);
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(bytes);
    stored.close();

    Project.LoadProject(file, ignore);
    auto& text = dynamic_cast<TFlyingTextSequence&>(*Project.Sequences().Items(0));
    ASSERT_EQ(text.Font.Name, "Nocteva Absent Faces");
    // The project brought its own copy of the font, and the font manager installed it.
    ASSERT_TRUE(Project.FontManager().Fonts(0)->Installed());
    text.Path.SetEndX(400);
    text.Path.SetEndY(300);
    Play(text, 320, 240);
    At(500);
    // The absent face is drawn with the family of the font that came with the project.
    EXPECT_EQ(Current<TFlyingTextSequence>().DrawingFont().Name, kFixtureFont);
    // Copies the whole frame at 500 ms to compare it with the same text named by the fixture
    // family.
    std::vector<std::uint32_t> embedded(Player.Raster().Bits(), Player.Raster().Bits() + Player.Raster().PixelCount());
    Player.StopAll();

    // The same text named by the fixture's own family draws the same pixels.
    text.Font.Name = kFixtureFont;
    // The same sequence object is played again. Clearing the player first makes it index 1 once
    // more.
    Player.Sequences().Clear();
    Play(text, 320, 240);
    At(500);
    EXPECT_EQ(Current<TFlyingTextSequence>().DrawingFont().Name, kFixtureFont);
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), Player.Raster().Bits()));
}

TEST_F(LogoText, GlyphsReachingOutOfTheirBoxAreDrawnWholeAndRestored)
{
    // An italic "j" hooks left of its box and leans out to the right.
    const std::string jjj = "jjj";
    const auto bounds = [](const TInk& i) { return TRect{i.Left, i.Top, i.Right, i.Bottom}; };
    {
        auto text = FlyingText(jjj, 40);
        text->Font.Style = fsItalic;
        const TPoint offset =
            FlightArea(ClampedTextSize(MeasureText(text->Font, jjj, tfLeft, 0), 320, 240), 320, 240).ScreenOffset;
        text->Path.Spline().Clear();
        text->Path.Spline().Add(PointAdd(offset, TPoint{30, 30}));
        // The second point sends the text far below the frame, so its place at time 0 must be
        // repaired later.
        text->Path.Spline().Add(PointAdd(offset, TPoint{30, 600}));
        Play(*text, 320, 240);
        At(0);
        auto& t = Current<TFlyingTextSequence>();
        // One point is at time 0, so the text's box starts exactly at (30, 30).
        ASSERT_EQ(t.Position(), (TPoint{30, 30}));
        const TInk drawn = DrawnInk(t.DrawingFont(), jjj, {30, 30, 30 + t.TextSize().X, 30 + t.TextSize().Y});
        // Without an overhang this test would prove nothing, so it stops here if the font draws
        // inside the box.
        ASSERT_LT(drawn.Left, 30) << "the fixture's hook reaches out of the box";
        // The sequence must draw the overhanging parts too, matching the unclipped reference pixel
        // for pixel in its bounds.
        EXPECT_EQ(bounds(Ink()), bounds(drawn)) << "flying text";
        At(999);
        // The repair must cover the overhang as well, not just the text's box.
        EXPECT_TRUE(Ink().Empty()) << "the page is back wherever the text was";
        Player.StopAll();
    }
    {
        TScrollTextSequence text;
        text.Text = jjj;
        text.Font.Name = kFixtureFont;
        text.Font.Height = -40;
        text.Font.Style = fsItalic;
        text.Color = 0x000000FF;
        // For horizontal scrolling the position is the top row of the band.
        text.Position = 100;
        text.SetDuration(1000);
        Player.Sequences().Clear();
        Play(text, 320, 240);
        At(500);
        auto& t = Current<TScrollTextSequence>();
        // One is taken off each axis, as in the band arithmetic, where an extent counts from 0 to
        // its last pixel.
        const TPoint extent = PointSub(MeasureText(t.DrawingFont(), jjj, tfLeft, 0), TPoint{1, 1});
        // The text starts at the right edge, column 320, and moves left by the scroll offset.
        const int x = 320 - ScrollOffset(500, 1000, t.ScrollDistance());
        const TInk drawn = DrawnInk(t.DrawingFont(), jjj, {x, 100, x + extent.X, 100 + extent.Y});
        // Here the hook must reach left of the text's origin.
        ASSERT_LT(drawn.Left, x);
        EXPECT_EQ(bounds(Ink()), bounds(drawn)) << "scroll text";
        At(1000);
        // At the full duration the text has gone past the left edge, and the band is the page
        // again.
        EXPECT_TRUE(Ink().Empty()) << "the band is restored";
    }
}

TEST_F(LogoText, HorizontalScrollTextRunsThroughItsBand)
{
    TScrollTextSequence text;
    // Horizontal scroll text joins its lines with spaces into "Hello World".
    text.Text = "Hello\r\nWorld";
    text.Font.Name = kFixtureFont;
    text.Font.Height = -20;
    text.Color = 0x000000FF;
    text.Position = 100;
    text.SetDuration(1000);
    Play(text, 320, 240);
    auto& t = Current<TScrollTextSequence>();
    const TPoint extent = PointSub(MeasureText(text.Font, "Hello World", tfLeft, 0), TPoint{1, 1});
    // The distance is the inclusive width plus the frame width: the text travels from just past
    // the right edge to just past the left edge.
    EXPECT_EQ(t.ScrollDistance(), extent.X + 1 + 320);
    // The band spans the whole frame width and only the rows of one line.
    EXPECT_EQ(t.TextRect(), (TRect{0, 100, 319, 100 + extent.Y}));
    At(0);
    EXPECT_TRUE(Ink().Empty()) << "the text starts right of the frame";
    At(500);
    const int x = 320 - ScrollOffset(500, 1000, t.ScrollDistance());
    const TInk ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // The tolerance allows for the space between a glyph's origin and its first drawn pixel.
    EXPECT_NEAR(ink.Left, x, 3);
    EXPECT_GE(ink.Top, 100);
    EXPECT_LE(ink.Bottom, 100 + extent.Y);
    EXPECT_EQ(MaxRed(), 0xFF);
    // One line: "Hello World" is wider than "Hello" and as high as one line.
    EXPECT_GT(ink.Right - ink.Left, MeasureText(text.Font, "Hello", tfLeft, 0).X + 10);
    // A single line of a 20-pixel font stays under 25 rows, so the two lines were not stacked.
    EXPECT_LT(ink.Bottom - ink.Top, 25);
    At(1000);
    EXPECT_TRUE(Ink().Empty()) << "the text has left at the left edge, the band is restored";
}

TEST_F(LogoText, VerticalScrollTextCentresItsLinesAndRisesThroughTheFrame)
{
    TScrollTextSequence text;
    text.Text = "ii\r\nWWWWWW";
    text.Font.Name = kFixtureFont;
    text.Font.Height = -20;
    text.Color = 0x000000FF;
    // For vertical scrolling the position is the band's left column.
    text.Position = 40;
    text.Style = TScrollTextStyle::stsLineByLineVertical;
    text.SetDuration(1000);
    Play(text, 320, 240);
    auto& t = Current<TScrollTextSequence>();
    const TPoint extent = PointSub(MeasureText(text.Font, text.Text, tfLeft, 0), TPoint{1, 1});
    // The block travels its inclusive height plus the 240 rows of the frame, from just below the
    // frame to just above it.
    EXPECT_EQ(t.ScrollDistance(), extent.Y + 1 + 240);
    EXPECT_EQ(t.TextRect(), (TRect{40, 0, 40 + extent.X, 239}));
    At(0);
    EXPECT_TRUE(Ink().Empty()) << "the block starts below the frame";
    At(500);
    // The block starts at row 240 and rises by the scroll offset.
    const int y = 240 - ScrollOffset(500, 1000, t.ScrollDistance());
    const int middle = y + extent.Y / 2;
    const TInk first = Ink([&](int, int row) { return row < middle; });
    const TInk second = Ink([&](int, int row) { return row >= middle; });
    ASSERT_FALSE(first.Empty());
    ASSERT_FALSE(second.Empty());
    EXPECT_NEAR(first.Top, y, 6);
    // The line midpoints must agree within 3 pixels: vertical scroll text is centred line by line.
    EXPECT_NEAR((first.Left + first.Right) / 2, (second.Left + second.Right) / 2, 3);
    // Nothing is drawn left of the band's first column.
    EXPECT_GE(std::min(first.Left, second.Left), 40);
    At(1000);
    EXPECT_TRUE(Ink().Empty()) << "the block has left at the top";
}

TEST_F(LogoText, TransparentScrollTextIsCutAtTheBandsEdges)
{
    struct Case {
        std::int32_t position;
        bool visible;
    };
    // -10: the band is cut at the top and pasted at row 0; 2000: it
    // collapses onto the last row and nothing shows.
    for (const Case c : {Case{-10, true}, Case{2000, false}, Case{100, true}}) {
        TScrollTextSequence text;
        text.Text = "Hello";
        text.Font.Name = kFixtureFont;
        text.Font.Height = -20;
        text.Color = 0x000000FF;
        text.Position = c.position;
        text.Transparency = 50;
        text.SetDuration(1000);
        Player.Sequences().Clear();
        Play(text, 320, 240);
        const TPoint extent = PointSub(MeasureText(text.Font, "Hello", tfLeft, 0), TPoint{1, 1});
        At(500);
        const TInk ink = Ink();
        EXPECT_EQ(!ink.Empty(), c.visible) << c.position;
        if (c.visible) {
            EXPECT_EQ(MaxRed(), 0x20 + ((0xFF - 0x20) * 128 >> 8));
            // Rows above the frame are cut, so for -10 the ink starts at row 0.
            EXPECT_GE(ink.Top, std::max(c.position, 0));
            EXPECT_LE(ink.Bottom, c.position + extent.Y);
        }
        // The same text drawn opaque shows in the same rows and columns.
        Player.StopAll();
        // The same text drawn opaque must cover the same rows and columns. Blending must neither
        // widen the band nor drop any edge of it.
        text.Transparency = 0;
        Player.Sequences().Clear();
        Play(text, 320, 240);
        At(500);
        const TInk opaque = Ink();
        // For position 2000 both inks are empty. Their bounds then keep the starting extremes and
        // still compare equal.
        EXPECT_EQ((TRect{opaque.Left, opaque.Top, opaque.Right, opaque.Bottom}),
                  (TRect{ink.Left, ink.Top, ink.Right, ink.Bottom}))
            << c.position;
        Player.StopAll();
    }
}
