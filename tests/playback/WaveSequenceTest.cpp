// The particle-wave sequence played by the show engine on the manual clock:
// the effect moves from frame to frame, is set up on the first frame at the
// control's size, continues its motion across runs when asked to, and its
// configuration travels inside the project unchanged.

#include "core/model/ScreenSaverModel.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Clock.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace nocteva;

namespace {

// A ring that swells and turns, in bright colours.
void MakeRing(TWaveConfig& c)
{
    c.Name = "Ring";
    c.ParticleCount = 300;
    c.Waves[0].AmpSwing = 40.0f;
    c.Waves[0].AmpRate = 200.0f;
    c.Waves[2].AmpBase = 60.0f;
    c.Waves[2].FreqBase = 3.0f;
    c.Rot = {1.0f, 2.0f, 0.5f};
    c.BaseRed = c.BaseGreen = c.BaseBlue = 160.0f;
    c.AmpRed = c.AmpGreen = c.AmpBlue = 95.0f;
    c.Speed = 0.1f;
    c.Pos = 2.0f;
}

std::vector<std::uint32_t> Pixels(const TDIBRaster& r)
{
    std::vector<std::uint32_t> p;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            p.push_back(r.Pixel(x, y) & 0xFFFFFF);
    return p;
}

int Lit(const std::vector<std::uint32_t>& p)
{
    int n = 0;
    for (std::uint32_t v : p)
        n += v != 0;
    return n;
}

class WaveSequence : public ::testing::Test {
protected:
    // The sequence alone on a looping timeline; its first frame is at 1000.
    TPSSSWaveSequence& Play(const TPSSSWaveSequence& s, int w = 320, int h = 240)
    {
        Player.AddSequenceSized(w, h, s);
        Player.Timeline().SetLoop(true);
        Player.Timeline().Start();
        return Current();
    }
    void At(std::uint32_t time)
    {
        Clock.Clock().Set(time);
        Player.Timeline().Frame();
    }
    TPSSSWaveSequence& Current() const { return dynamic_cast<TPSSSWaveSequence&>(*Player.Current()); }

    TManualClockScope Clock{1000};
    TShowPlayer Player;
};

TEST_F(WaveSequence, ParticlesMoveFromFrameToFrameAndTheConfigurationIsSetUpOnTheFirstFrame)
{
    TPSSSWaveSequence s;
    MakeRing(s.WaveCfg());
    s.SetDuration(5000);
    Player.SetControlSize(320, 240);
    TPSSSWaveSequence& played = Play(s, 640, 480);
    // The played clone holds its particles; set-up waits for the first frame.
    EXPECT_EQ(played.Waves().Count(), 300);
    EXPECT_TRUE(played.ConfigPending());
    ASSERT_NE(played.Effect(), nullptr);

    std::vector<std::uint32_t> previous;
    for (std::uint32_t t = 1000; t <= 1400; t += 40) {
        At(t);
        const std::vector<std::uint32_t> frame = Pixels(Player.Raster());
        EXPECT_GT(Lit(frame), 100) << t;
        if (!previous.empty()) {
            EXPECT_NE(frame, previous) << t;
        }
        previous = frame;
    }
    EXPECT_FALSE(played.ConfigPending());
    // Amplitudes follow the control's size, not the raster's.
    EXPECT_EQ(played.Effect()->WorkConfig().Width, 320);
    EXPECT_EQ(played.Effect()->WorkConfig().Waves[0].AmpBase, 128.0f * 320.0f / 256.0f);
    EXPECT_FLOAT_EQ(played.SavedWavePhase(), 2.0f + 11 * 0.1f);
    // The project's sequence is never touched.
    EXPECT_EQ(s.Waves().Count(), 0);
}

TEST_F(WaveSequence, WithoutParticlesTheFrameStaysAsItWas)
{
    TPSSSWaveSequence s;
    s.WaveCfg().ParticleCount = 0;
    s.WaveCfg().MotionBlur = 1; // a fade would show
    Play(s, 64, 48);
    Player.Raster().FillRect(Player.Raster().BoundsRect(), 0x808080);
    for (std::uint32_t t = 1000; t <= 1200; t += 40)
        At(t);
    for (std::uint32_t v : Pixels(Player.Raster()))
        ASSERT_EQ(v, 0x808080u);
}

TEST_F(WaveSequence, ARepeatedRunContinuesThePhaseOnlyWithContinueFX)
{
    for (const bool continueFX : {false, true}) {
        Player.Sequences().Clear();
        Clock.Clock().Set(1000);
        TPSSSWaveSequence s;
        MakeRing(s.WaveCfg());
        s.ContinueFX = continueFX;
        s.SetDuration(200);
        TPSSSWaveSequence& played = Play(s, 64, 48);
        // The last tick draws the end state twice, then the loop starts the
        // same clone again.
        for (std::uint32_t t = 1000; t <= 1200; t += 40)
            At(t);
        const float saved = played.SavedWavePhase();
        EXPECT_FLOAT_EQ(saved, 2.0f + 7 * 0.1f);
        ASSERT_EQ(&Current(), &played);
        ASSERT_TRUE(played.ConfigPending());
        At(1240);
        EXPECT_FLOAT_EQ(played.SavedWavePhase(), (continueFX ? saved : 2.0f) + 0.1f) << continueFX;
    }
}

TEST_F(WaveSequence, ANewWaveFileRestartsThePreviewAtPosZeroUnderItsName)
{
    TWaveConfig file;
    MakeRing(file);
    file.ParticleCount = 50;
    const std::string name = QDir::tempPath().toStdString() + "/Blue Ring.psw";
    file.SaveToWaveFile(name);

    TPSSSWaveSequence s;
    s.SetDuration(5000);
    TPSSSWaveSequence& preview = Play(s, 64, 48);
    for (std::uint32_t t = 1000; t < 1200; t += 40)
        At(t);

    // What the chooser does: load, restart, copy into the playing preview.
    s.LoadWaveFile(name);
    s.RestartEffect();
    EXPECT_EQ(s.Name(), "Blue Ring");
    preview.Assign(s);
    EXPECT_EQ(preview.Waves().Count(), 50);
    EXPECT_TRUE(preview.ConfigPending());
    At(1200);
    EXPECT_FLOAT_EQ(preview.SavedWavePhase(), 2.0f + 0.1f); // the file's Pos, then one step

    EXPECT_THROW(s.LoadWaveFile(name + ".missing"), EFOpenError);
}

TEST(WaveSequenceData, AProjectWithAWaveConfigurationReadsAndWritesBackByteForByte)
{
    TScreenSaverProject project;
    auto s = std::make_unique<TPSSSWaveSequence>();
    MakeRing(s->WaveCfg());
    s->WaveCfg().TransMapStyle = TTransMapStyle::tmsWavedZoomCombined;
    s->WaveCfg().SinMagicParams[3] = 1.5f;
    s->ContinueFX = true;
    project.InsertSequence(-1, std::move(s));

    TMemoryStream first;
    project.SaveToStream(first);
    TScreenSaverProject loaded;
    first.SetPosition(0);
    ASSERT_TRUE(loaded.LoadProjectFromStream(first));
    TMemoryStream second;
    loaded.SaveToStream(second);
    EXPECT_EQ(second.Bytes(), first.Bytes());

    auto& read = dynamic_cast<TPSSSWaveSequence&>(*loaded.Sequences().Items(0));
    EXPECT_TRUE(read.ContinueFX);
    EXPECT_EQ(read.WaveCfg().TransMapStyle, TTransMapStyle::tmsWavedZoomCombined);
    EXPECT_EQ(read.WaveCfg().SinMagicParams[3], 1.5f);
    EXPECT_EQ(read.WaveCfg().Rot.Y, 2.0f);
    // Reading leaves the particles empty; a clone for playing loads them.
    EXPECT_EQ(read.Waves().Count(), 0);
    const auto clone = read.Clone();
    EXPECT_EQ(dynamic_cast<TPSSSWaveSequence&>(*clone).Waves().Count(), 300);
}

} // namespace
