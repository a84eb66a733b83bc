// End to end: a show of two one-colour pictures with a transition between
// them, written as JSON, imported and rendered by the nocteva executable.
// Each frame is compared pixel by pixel with a frame the test works out on
// its own from the transition's arithmetic. The same show, with a picture of
// four quarters, checks the rendering of one sequence and of other sizes.

#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using nocteva::test::ImportJsonProject;
using nocteva::test::RunCli;
using nocteva::test::TRun;

namespace {

constexpr int W = 640, H = 480;
constexpr int SlideDuration = 1000;     // the first slide
constexpr int TransitionDuration = 2000;
constexpr int Step = 25;
const QRgb OldColour = qRgb(200, 40, 90);
const QRgb NewColour = qRgb(20, 160, 250);

// Times of the rendered frames. The first slide ends in the tick at 1000 ms,
// which also starts the transition, so the transition's elapsed time in the
// frame at T is T − 1000; its last frame (at 3000) shows its end state, and
// the tick after it draws the page.
const std::vector<int> Times = {1000, 1025, 2000, 2475, 3000, 3025};

// Elapsed × range div duration, the last step from the end on.
int Progress(int elapsed, int range)
{
    if (elapsed >= TransitionDuration)
        return range - 1;
    return static_cast<int>(std::int64_t(elapsed) * range / TransitionDuration);
}

// One colour channel: b + ((a − b) × w) >> 8, the shift rounding down.
int Mix(int a, int b, int w)
{
    const int d = (a - b) * w;
    return b + (d >= 0 ? d / 256 : -((-d + 255) / 256));
}

QRgb MixColour(QRgb a, QRgb b, int w)
{
    return qRgb(Mix(qRed(a), qRed(b), w), Mix(qGreen(a), qGreen(b), w), Mix(qBlue(a), qBlue(b), w));
}

// A weight per pixel (255: old picture, 0: new) turned into the frame.
using TWeights = std::vector<std::uint8_t>;

QImage BlendFrame(const TWeights& weights)
{
    QImage frame(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            frame.setPixel(x, y, MixColour(OldColour, NewColour, weights[std::size_t(y) * W + x]));
    return frame;
}

using TTile = std::pair<int, int>; // column, row

// The tiles of a cols × rows grid visited in the given order, at an elapsed
// time: those before the current one are new, the current one carries the
// fading weight, the rest stay old.
QImage TiledFrame(int cols, int rows, const std::vector<TTile>& order, int elapsed)
{
    const int count = cols * rows;
    EXPECT_EQ(int(order.size()), count);
    const int done = Progress(elapsed, count);
    const int weight = 255 - Progress(elapsed, count * 255) % 255;
    TWeights weights(std::size_t(W) * H, 255);
    for (int k = 0; k <= done; ++k) {
        const auto [col, row] = order[std::size_t(k)];
        const int left = col * W / cols, right = (col + 1) * W / cols - 1;
        const int top = row * H / rows, bottom = (row + 1) * H / rows - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                weights[std::size_t(y) * W + x] = std::uint8_t(k < done ? 0 : weight);
    }
    return BlendFrame(weights);
}

QImage Solid(QRgb colour)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct TTransitionCase {
    const char* Name;
    std::string Json; // the transition's properties after "$class" and "Duration"
    // The transition's frame after `elapsed` milliseconds (25 … 2000).
    std::function<QImage(int elapsed)> Frame;
};

void PrintTo(const TTransitionCase& c, std::ostream* os)
{
    *os << c.Name << c.Json;
}

class RenderShowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString WritePicture(const QString& name, const QImage& picture)
    {
        const QString path = FDir.filePath("Show.files/" + name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    // The JSON project, imported into a project file: two slides showing the
    // pictures, the second behind the transition.
    QString MakeProject(const std::string& transition, const QImage& first = Solid(OldColour),
                        const QImage& second = Solid(NewColour))
    {
        EXPECT_TRUE(QDir(FDir.path()).mkpath("Show.files"));
        const auto media = [&](int id, const QImage& picture) {
            const QString name = QString("%1-MediaContent.png").arg(id, 4, 10, QChar('0'));
            const qint64 size = QFile(WritePicture(name, picture)).size();
            return R"({"$class": "TMedia", "MediaID": )" + std::to_string(id) +
                   R"(, "MediaType": "mtImage", "$inner": {"Extension": "png", "OriginalFileName": "p)" +
                   std::to_string(id) + R"(.png", "FileSize": )" + std::to_string(size) +
                   R"(, "FileDate": 46368.5, "MediaContent": {"$stream": ")" + name.toStdString() + R"("}}})";
        };
        const auto slide = [](int id, const std::string& transitionJson) {
            return R"({"$class": "TSlideSequence", "Color": 0, "Duration": )" + std::to_string(SlideDuration) +
                   R"(, "Left": 0, "MediaID": )" + std::to_string(id) +
                   R"(, "MusicMediaID": 0, "MusicPlayMode": "spmOnce", "Name": "Slide", "SoundMediaID": 0,)"
                   R"( "SoundPlayMode": "spmOnce", "Top": 0, "Transition": )" +
                   transitionJson + R"(, "WebLinkAddress": "", "WebLinkTitle": ""})";
        };
        const std::string json =
            R"({"$class": "TScreenSaverProject",
  "MediaManager": {"$class": "TMediaManager", "$inner": {
    "MediaList": {"$class": "TReflectiveObjectList", "$inner": {"_Items": {"Count": 2,
      "Item00000000": )" +
            media(1, first) + R"(,
      "Item00000001": )" +
            media(2, second) + R"(}}},
    "LastMediaId": 2}},
  "Name": "Transitions",
  "ScreenSaverInfo": {"$class": "TScreenSaverInfo", "Resolution": "sr640x480", "ScreenSaverName": "Transitions"},
  "Sequences": {"$class": "TSequenceList", "$inner": {"_Items": {"Count": 2,
    "Item00000000": )" +
            slide(1, "null") + R"(,
    "Item00000001": )" +
            slide(2, transition) + R"(}}},
  "$inner": {"fFontManager": {"$class": "TEmbeddedFontManager", "$inner": {
    "FontList": {"$class": "TReflectiveObjectList", "$inner": {"_Items": {"Count": 0}}}}}}
})";
        return ImportJsonProject(QDir(FDir.path()), json);
    }

    QImage RenderAt(const QString& psc, int time)
    {
        const QString out = FDir.filePath(QString("frames-%1").arg(time));
        const TRun r = RunCli({"render", psc, "--out", out, "--step", QString::number(Step), "--from",
                               QString::number(time), "--to", QString::number(time)});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        const QStringList frames = QDir(out).entryList(QDir::Files);
        EXPECT_EQ(frames, QStringList{QString("frame-%1.png").arg(time, 8, 10, QChar('0'))});
        return QImage(QDir(out).filePath(frames.value(0))).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir FDir;
};

class RenderTransitionsTest : public RenderShowTest, public ::testing::WithParamInterface<TTransitionCase> {};

// Compares two frames and names the first pixels that differ.
::testing::AssertionResult SameFrame(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "frame is " << actual.width() << "x" << actual.height();
    int differences = 0;
    std::string report;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb a = actual.pixel(x, y) & 0xFFFFFF, e = expected.pixel(x, y) & 0xFFFFFF;
            if (a == e)
                continue;
            if (++differences <= 5)
                report += " (" + std::to_string(x) + "," + std::to_string(y) + "): " +
                          QColor(a).name().toStdString() + " instead of " + QColor(e).name().toStdString() + ";";
        }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " pixels differ:" << report;
}

TEST_P(RenderTransitionsTest, FramesFollowTheTransitionsArithmetic)
{
    const TTransitionCase& c = GetParam();
    const QString psc = MakeProject(R"({"$class": ")" + std::string(c.Name) +
                                    R"(", "Duration": )" + std::to_string(TransitionDuration) + c.Json + "}");
    for (const int time : Times) {
        SCOPED_TRACE("frame at " + std::to_string(time) + " ms");
        const int elapsed = time - SlideDuration;
        const QImage expected = elapsed <= 0                    ? Solid(OldColour)
                                : elapsed <= TransitionDuration ? c.Frame(elapsed)
                                                                : Solid(NewColour);
        EXPECT_TRUE(SameFrame(RenderAt(psc, time), expected));
    }
}

QImage SmoothFrame(int elapsed)
{
    // 25 ms: 252; 1000 ms: 128; 1475 ms: 67; 2000 ms: 0, the new picture.
    return BlendFrame(TWeights(std::size_t(W) * H, std::uint8_t(255 - elapsed * 255 / TransitionDuration)));
}

// 12 strips from the right: 640 div 12 makes them 53 or 54 columns wide.
QImage ShutterFrame(int elapsed)
{
    std::vector<TTile> order;
    for (int i = 11; i >= 0; --i)
        order.emplace_back(i, 0);
    return TiledFrame(12, 1, order, elapsed);
}

// Rows of a 3 × 2 grid (columns 213 or 214 wide) running back and forth.
QImage LineByLineFrame(int elapsed)
{
    return TiledFrame(3, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}, elapsed);
}

// The inward clockwise spiral of a 4 × 3 grid, mirrored to start bottom right.
QImage SpiralFrame(int elapsed)
{
    return TiledFrame(
        4, 3, {{3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}},
        elapsed);
}

// The new picture slides up from the bottom over the old one, which stays.
QImage ScrollFrame(int elapsed)
{
    QImage frame = Solid(OldColour);
    const int top = H - Progress(elapsed, H); // 25 ms: 474; 1000 ms: 240; 2000 ms: 1
    for (int y = top; y < H; ++y)
        for (int x = 0; x < W; ++x)
            frame.setPixel(x, y, NewColour);
    return frame;
}

std::string CaseName(const ::testing::TestParamInfo<TTransitionCase>& info)
{
    static const char* const names[] = {"Smooth", "Shutter", "TilingLineByLine", "TilingSpiral", "Scrolling"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderTransitionsTest,
    ::testing::Values(
        TTransitionCase{"TAlphaBlendSequence", "", SmoothFrame},
        TTransitionCase{"TShutterBlendSequence", R"(, "ShutterCount": 12, "ShutterDirection": "edRightToLeft")",
                        ShutterFrame},
        TTransitionCase{"TTileBlendSequence",
                        R"(, "TileCountX": 3, "TileCountY": 2, "TilingMode": "tmLineByLine",)"
                        R"( "MainDirection": "edTopToBottom", "TilingDirection": "tdPingPong")",
                        LineByLineFrame},
        TTransitionCase{"TTileBlendSequence",
                        R"(, "TileCountX": 4, "TileCountY": 3, "TilingMode": "tmSpiralToInner",)"
                        R"( "SpiralStart": "ssRightBottom")",
                        SpiralFrame},
        TTransitionCase{"TScrollTransitionSequence", R"(, "Direction": "edBottomToTop")", ScrollFrame}),
    CaseName);

// ---- one sequence, other sizes

TEST_F(RenderShowTest, ASequenceRendersToTheEndOfThePageBehindItsTransition)
{
    const QString psc =
        MakeProject(R"({"$class": "TAlphaBlendSequence", "Duration": )" + std::to_string(TransitionDuration) + "}");
    const QString out = FDir.filePath("sequence");
    const TRun r = RunCli({"render", psc, "--out", out, "--step", "500", "--sequence", "1"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The transition's 2000 ms, then the page's 1000.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"frame-00000500.png", "frame-00001000.png", "frame-00001500.png", "frame-00002000.png",
                           "frame-00002500.png", "frame-00003000.png"}));
    EXPECT_TRUE(SameFrame(QImage(out + "/frame-00003000.png").convertToFormat(QImage::Format_RGB32),
                          Solid(NewColour)));
}

const QRgb Quadrant[2][2] = {{qRgb(220, 30, 30), qRgb(30, 200, 40)}, {qRgb(30, 40, 220), qRgb(230, 220, 40)}};

// A picture of four coloured quarters: a frame shows which part of the show it holds.
QImage Quadrants()
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, Quadrant[y * 2 / H][x * 2 / W]);
    return image;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST_F(RenderShowTest, SizeScalesTheFramesOfTheShowAsItPlays)
{
    const QString psc = MakeProject("null", Quadrants());
    const auto render = [&](const QString& name, const QStringList& options) {
        const QString out = FDir.filePath(name);
        const TRun r = RunCli(QStringList{"render", psc, "--out", out, "--step", "500", "--to", "500"} + options);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return out + "/frame-00000500.png";
    };
    const QString full = render("full", {});
    const QImage fullFrame = QImage(full).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(fullFrame.size(), QSize(W, H));
    for (const QSize size : {QSize(101, 75), QSize(320, 240), QSize(1000, 300)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QImage frame =
            QImage(render(QString("size-%1").arg(size.width()),
                          {"--size", QString("%1x%2").arg(size.width()).arg(size.height())}))
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(frame.size(), size);
        EXPECT_TRUE(frame == fullFrame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(frame.pixel((2 * col + 1) * size.width() / 4, (2 * row + 1) * size.height() / 4),
                          Quadrant[row][col]);
    }
    // The project's own size leaves every byte as it is.
    EXPECT_EQ(ReadFile(render("same", {"--size", "640x480"})), ReadFile(full));

    // Playing on a raster of another size is its own option: the 320 x 240
    // raster holds the show's top-left part, which --size then scales.
    const QImage played = QImage(render("played", {"--play-size", "320x240", "--size", "32x24"}));
    EXPECT_EQ(played.size(), QSize(32, 24));
    EXPECT_EQ(played.pixel(8, 6), Quadrant[0][0]);
    EXPECT_EQ(played.pixel(24, 18), Quadrant[0][0]);
}

TEST_F(RenderShowTest, SizeScalesTheFramesOfAVideo)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("ffmpeg").isEmpty() || QStandardPaths::findExecutable("ffprobe").isEmpty())
        << "ffmpeg is not installed (package ffmpeg; scripts/install-deps.sh installs it)";
    const QString psc = MakeProject("null", Quadrants());
    const QString video = FDir.filePath("show.mp4");
    const TRun r = RunCli({"render", psc, "--video", video, "--step", "500", "--to", "1500", "--size", "101x75"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The video's first picture; ffmpeg pads an odd size to an even one.
    const QString first = FDir.filePath("first.png");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-i", video, "-frames:v", "1", first});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    const QImage frame(first);
    ASSERT_EQ(frame.size(), QSize(102, 76));
    // Colours come back from the video's colour space near what they were.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 16 && std::abs(qGreen(a) - qGreen(b)) < 16 &&
               std::abs(qBlue(a) - qBlue(b)) < 16;
    };
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const QRgb pixel = frame.pixel((2 * col + 1) * 101 / 4, (2 * row + 1) * 75 / 4);
            EXPECT_TRUE(near(pixel, Quadrant[row][col])) << QColor(pixel).name().toStdString();
        }
}

} // namespace
