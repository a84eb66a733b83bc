// End to end: a show with a logo, a flying text and a scroll text in each
// style, written as JSON, imported and rendered one sequence at a time by the
// nocteva executable. Each sequence must show its object half-way through
// and nothing at its very start (it enters from outside the frame).

#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

using nocteva::test::ImportJsonProject;
using nocteva::test::LitPixels;
using nocteva::test::RunCli;
using nocteva::test::TRun;

namespace {

// The fixture font: the sandbox's font configuration has it.
const std::string Font = R"("$inner": {"FontName": "Nocteva Fixture Sans", "FontSize": 24, "FontStyles": {"$hex": "00"}})";
// Every sequence lasts 2000 ms, so at a 50 ms step each renders 40 frames, timed 50 to 2000, which
// is what the output check below expects.
const std::string Common =
    R"("Duration": 2000, "MusicMediaID": 0, "MusicPlayMode": "spmOnce", "Name": "Effect", "SoundMediaID": 0,
       "SoundPlayMode": "spmOnce", "WebLinkAddress": "", "WebLinkTitle": "")";

// A logo on a curve, a growing flying text, a transparent ticker and credits.
const std::string Sequences[] = {
    R"({"$class": "TLogoSequence", "MediaID": 1, "Transparency": 30, "FadeIn": "False", "UseCurve": "True",
        "FlightPath": {"$class": "TBSpline", "Degree": 3, "$inner": {"CurvePoints": {"Count": 4,
        "Points": {"$hex": "0000000000000000E803000064000000C80000002C010000C003000020020000"}}}}, )" +
        Common + "}",
    R"({"$class": "TFlyingTextSequence", "Text": "Hello\r\nNocteva", "Color": 65535, "Transparency": 0,
        "Alignment": "haCenter", "FadeIn": "False", "UseCurve": "True", "ScaleFXPercent": 200,
        "ScaleFXMode": "ftsmNormal", "ScaleFXRepeat": 0,
        "FlightPath": {"$class": "TBSpline", "Degree": 3, "$inner": {"CurvePoints": {"Count": 2,
        "Points": {"$hex": "0000000000000000840300005C020000"}}}}, )" +
        Common + ", " + Font + "}",
    R"({"$class": "TScrollTextSequence", "Text": "A ticker\r\nin one line", "Color": 16777215, "Transparency": 40,
        "Position": 200, "Style": "stsCharByCharHorizontal", )" +
        Common + ", " + Font + "}",
    R"({"$class": "TScrollTextSequence", "Text": "Credits\r\nline two\r\nthree", "Color": 16777215,
        "Transparency": 0, "Position": 100, "Style": "stsLineByLineVertical", )" +
        Common + ", " + Font + "}",
};

// Each test gets its own temporary directory in FDir, which holds the media folder, the imported
// project and every frame folder.
class RenderEffectsTest : public ::testing::Test {
protected:
    // Every path the test builds sits inside FDir, so a directory that could not be made stops the
    // test here.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Builds the logo picture as media 1, writes a project JSON that names it and the four
    // sequences, and returns what ImportJsonProject gives back for that JSON.
    QString MakeProject()
    {
        EXPECT_TRUE(QDir(FDir.path()).mkpath("Show.files"));
        QImage logo(120, 90, QImage::Format_RGB32);
        logo.fill(qRgb(230, 120, 20));
        // The name must match the "$stream" entry in the media JSON, and its ID 1 is the MediaID
        // the logo sequence uses.
        const QString picture = FDir.filePath("Show.files/0001-MediaContent.png");
        EXPECT_TRUE(logo.save(picture, "PNG"));
        std::string items;
        // The keys come out as Item00000000 to Item00000003, one digit appended, which holds only
        // while there are fewer than ten sequences; the JSON's Count of 4 must equal the loop
        // bound.
        for (int i = 0; i < 4; ++i)
            items += ",\n \"Item0000000" + std::to_string(i) + "\": " + Sequences[i];
        // FileSize is read from the PNG already on disk, so the picture has to be saved before
        // this string is built.
        const std::string json =
            R"({"$class": "TScreenSaverProject",
  "MediaManager": {"$class": "TMediaManager", "$inner": {
    "MediaList": {"$class": "TReflectiveObjectList", "$inner": {"_Items": {"Count": 1,
      "Item00000000": {"$class": "TMedia", "MediaID": 1, "MediaType": "mtImage", "$inner": {"Extension": "png",
        "OriginalFileName": "logo.png", "FileSize": )" +
            std::to_string(QFile(picture).size()) + R"(, "FileDate": 46368.5,
        "MediaContent": {"$stream": "0001-MediaContent.png"}}}}}},
    "LastMediaId": 1}},
  "Name": "Effects",
  "ScreenSaverInfo": {"$class": "TScreenSaverInfo", "Resolution": "sr640x480", "ScreenSaverName": "Effects"},
  "Sequences": {"$class": "TSequenceList", "$inner": {"_Items": {"Count": 4)" +
            items + R"(}}},
  "$inner": {"fFontManager": {"$class": "TEmbeddedFontManager", "$inner": {
    "FontList": {"$class": "TReflectiveObjectList", "$inner": {"_Items": {"Count": 0}}}}}}
})";
        return ImportJsonProject(QDir(FDir.path()), json);
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(RenderEffectsTest, EachEffectRendersAlone)
{
    const QString psc = MakeProject();
    // The `--sequence` option renders sequence n on its own, so each effect is judged without the
    // others in the frame.
    for (int n = 0; n < 4; ++n) {
        const QString out = FDir.filePath(QString("frames-%1").arg(n));
        const TRun r = RunCli({"render", psc, "--out", out, "--sequence", QString::number(n), "--step", "50"});
        ASSERT_EQ(r.ExitCode, 0) << n << ": " << r.Err;
        // 2000 ms divided by the 50 ms step gives the 40 frames.
        EXPECT_EQ(r.Out, "40 frames rendered into " + out.toStdString() + "\n");
        // Frame files are named by their time in eight digits: 50 is the first frame and 1000 is
        // half of the 2000 ms.
        const QImage first(QDir(out).filePath("frame-00000050.png"));
        const QImage half(QDir(out).filePath("frame-00001000.png"));
        ASSERT_FALSE(half.isNull()) << n;
        // The start frame must light under a quarter of the half-way count; with 800 lit pixels
        // half-way, fewer than 200 are allowed at the start.
        EXPECT_LT(LitPixels(first), LitPixels(half) / 4) << "sequence " << n << " enters from outside the frame";
        EXPECT_GT(LitPixels(half), 200) << "sequence " << n << " shows half-way";
    }
}
