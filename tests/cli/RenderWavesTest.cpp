// Every wave file of the shipped library, played by the nocteva executable as
// a project of one particle-wave sequence: after the first second every
// frame shows particles and differs from the frame before (no blank and no
// frozen frames).

#include "tests/cli/CliRun.h"

#include "core/model/ScreenSaverModel.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

using nocteva::test::RunCli;
using nocteva::test::TRun;

namespace {

using nocteva::test::LitPixels;

TEST(RenderWavesTest, EveryShippedWaveShowsMovingParticlesInEveryFrameAfterTheFirstSecond)
{
    // Registers the playback classes once, before the loop, so that every project below is built
    // and saved with them in place.
    nocteva::RegisterAllClasses();
    const QStringList waves = QDir(QStringLiteral(NOCTEVA_WAVES_DIR)).entryList({"*.psw"}, QDir::Files, QDir::Name);
    // A wrong or empty wave folder would let the loop below pass without checking anything, so at
    // least 12 files are required first.
    ASSERT_GE(waves.size(), 12);
    for (const QString& wave : waves) {
        SCOPED_TRACE(wave.toStdString());
        // Each wave gets its own temporary folder, which is removed at the end of its pass, so no
        // project or frame is carried over to the next wave.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            nocteva::TScreenSaverProject project;
            auto sequence = std::make_unique<nocteva::TPSSSWaveSequence>();
            sequence->LoadWaveFile(QDir(QStringLiteral(NOCTEVA_WAVES_DIR)).filePath(wave).toStdString());
            // 3000 ms covers the whole rendered range up to --to 3000.
            sequence->SetDuration(3000);
            project.InsertSequence(-1, std::move(sequence));
            project.SetFileName(dir.filePath("Wave.psc").toStdString());
            project.SaveProject({});
        }
        // From 1000 to 3000 ms in steps of 40 ms gives (3000 - 1000) / 40 + 1 = 51 frames, which
        // is the count checked below.
        const TRun run = RunCli({"render", dir.filePath("Wave.psc"), "--out", dir.filePath("frames"), "--step", "40",
                                 "--from", "1000", "--to", "3000"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const QStringList frames = QDir(dir.filePath("frames")).entryList({"*.png"}, QDir::Files, QDir::Name);
        ASSERT_EQ(frames.size(), 51);
        // Starts null, so the first frame is only checked for lit pixels and is not compared with
        // any earlier frame.
        QImage previous;
        for (const QString& name : frames) {
            const QImage frame(dir.filePath("frames/" + name));
            ASSERT_FALSE(frame.isNull()) << name.toStdString();
            // More than 200 lit pixels counts as a frame that shows particles.
            EXPECT_GT(LitPixels(frame), 200) << name.toStdString();
            if (!previous.isNull()) {
                // Two equal frames in a row would be a frozen frame.
                EXPECT_NE(frame, previous) << name.toStdString();
            }
            previous = frame;
        }
    }
}

} // namespace
