/*
 * Tests TWaveConfig: its defaults, reading binary wave files of versions 1 to 3 and always writing
 * version 3, and refusing damaged files without touching the configuration. It also covers reading
 * and writing files on disk, scaling wave and map amplitudes to a screen size, cloning, and
 * storage as an object in a property-bag stream. TPswBuilder and PswFile produce wave files in
 * field order with a distinct value in every field, so each checked value shows which byte offset
 * it was read from.
 */
#include "core/particles/WaveConfig.h"

#include "core/persistence/PropertyBag.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "tests/support/ByteFormatBuilder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <bit>
#include <fstream>
#include <functional>

namespace nocteva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A wave file written field by field in file order, each value distinct.
class TPswBuilder {
public:
    TPswBuilder& Int32(std::int32_t v)
    {
        // Writes little-endian, low byte first.
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    TPswBuilder& Byte(std::uint8_t v)
    {
        FBytes.push_back(v);
        return *this;
    }
    TPswBuilder& Singles(int n, float first)
    {
        for (int i = 0; i < n; ++i)
            Int32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(first + static_cast<float>(i))));
        return *this;
    }
    Bytes FBytes;
};

Bytes PswFile(int version, std::int32_t count = 1500)
{
    TPswBuilder b;
    // Header layout: version, count, MotionBlur, three flag bytes (SmoothFilter, TransMapFilter,
    // RenderMode), then TransMapMode as an int at offset 15. Version 2 adds TransMapStyle at
    // offset 19 and the two zoom centres.
    b.Int32(version).Int32(count).Int32(3).Byte(1).Byte(1).Byte(2).Int32(0x101);
    if (version >= 2)
        b.Int32(0x203).Int32(40).Int32(60);
    b.Singles(16, 1000.0f);
    if (version >= 3)
        b.Singles(16, 2000.0f);
    // 63 singles are the nine seven-field wave records, followed by 14 speed and colour values,
    // Angle and Rot. A version 3 file adds up to 499 bytes and a version 1 file to 423.
    b.Singles(63, 3000.0f).Singles(14, 4000.0f).Singles(3, 5000.0f).Singles(3, 6000.0f);
    b.Int32(640).Int32(480);
    return b.FBytes;
}

TEST(WaveConfigTest, DefaultsDrawACircle)
{
    const TWaveConfig c;
    EXPECT_EQ(c.Name, "Empty");
    EXPECT_EQ(c.ParticleCount, 200);
    EXPECT_EQ(c.Width, 256);
    EXPECT_FLOAT_EQ(c.ShiftBlue, 0.3f);
    EXPECT_EQ(c.Waves[0], (TWaveRecord{90, 128, 0, 0, 1, 0, 0}));
    EXPECT_EQ(c.Waves[1], (TWaveRecord{0, 128, 0, 0, 1, 0, 0}));
    for (std::size_t i = 2; i < 9; ++i)
        EXPECT_EQ(c.Waves[i], TWaveRecord{}) << i;
}

TEST(WaveConfigTest, ReadsEveryVersionAndWritesTheNewest)
{
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        const Bytes file = PswFile(version);
        ASSERT_EQ(file.size(), TWaveConfig::WaveFileSize[version]);
        TWaveConfig c;
        // Set beforehand to show that files older than version 3 leave SinMagicParams2 unchanged.
        c.SinMagicParams2[5] = -7.0f;
        c.LoadFromWaveBytes(file.data(), file.size(), "test");
        EXPECT_EQ(c.ParticleCount, 1500);
        EXPECT_EQ(c.MotionBlur, 3);
        EXPECT_TRUE(c.SmoothFilter && c.TransMapFilter);
        EXPECT_EQ(c.RenderMode, TRenderMode::rmDrawStars);
        // 0x101 keeps only its low byte, 1. In the same way, 0x203 gives style 3 in versions 2 and
        // 3.
        EXPECT_EQ(c.TransMapMode, TTransMapMode::tmmApplyAfter); // the low byte
        EXPECT_EQ(c.SinMagicParams[15], 1015.0f);
        EXPECT_EQ(c.Waves[8].FreqRate, 3062.0f);
        EXPECT_EQ(c.Speed, 4000.0f);
        EXPECT_EQ(c.ShiftBlue, 4013.0f);
        EXPECT_EQ(c.Angle, (TVector3{5000, 5001, 5002}));
        EXPECT_EQ(c.Rot, (TVector3{6000, 6001, 6002}));
        EXPECT_EQ(c.Width, 640);
        EXPECT_EQ(c.Height, 480);
        if (version == 1) {
            // Version 1 has no style or zoom fields, so the defaults shown remain.
            EXPECT_EQ(c.TransMapStyle, TTransMapStyle::tmsWaved);
            EXPECT_EQ(c.ZoomCenterX, 50);
            EXPECT_EQ(c.ZoomCenterY, 50);
        } else {
            EXPECT_EQ(c.TransMapStyle, TTransMapStyle::tmsWavedZoomCombined);
            EXPECT_EQ(c.ZoomCenterX, 40);
            EXPECT_EQ(c.ZoomCenterY, 60);
        }
        EXPECT_EQ(c.SinMagicParams2[5], version == 3 ? 2005.0f : -7.0f);

        // Written as version 3, read back to the same configuration.
        const Bytes written = c.SaveToWaveBytes();
        ASSERT_EQ(written.size(), 499u);
        EXPECT_EQ(written[0], 3);
        if (version == 3) {
            Bytes expected = file;
            // Offsets 15, 16 and 20 are where 0x101 and 0x203 lose their high bytes when written
            // back.
            expected[15] = 1; // only the low byte of TransMapMode and TransMapStyle is kept
            expected[16] = 0;
            expected[20] = 0;
            EXPECT_EQ(written, expected);
        }
        TWaveConfig again;
        again.LoadFromWaveBytes(written.data(), written.size(), "again");
        EXPECT_EQ(again.SaveToWaveBytes(), written);
    }
}

TEST(WaveConfigTest, DamagedWaveFilesAreRefusedAndChangeNothing)
{
    const auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    const auto withVersion = [](std::int32_t v) {
        Bytes b = PswFile(3);
        b[0] = static_cast<std::uint8_t>(v);
        // The upper bytes are sign-filled, so -1 is stored as 0xFFFFFFFF.
        b[1] = b[2] = b[3] = static_cast<std::uint8_t>(v < 0 ? 0xFF : 0);
        return b;
    };
    const auto withByte = [](std::size_t at, std::uint8_t v) {
        Bytes b = PswFile(3);
        b[at] = v;
        return b;
    };
    struct TCase {
        const char* What;
        Bytes Data;
        const char* Message;
        std::int64_t Offset;
        const char* Field;
    };
    const TCase cases[] = {
        {"empty", {}, "ends after 0 bytes", 0, "Version"},
        {"cut in the version", cut(PswFile(3), 2), "ends after 2 bytes", 2, "Version"},
        {"cut in the waves", cut(PswFile(3), 300), "version 3 wave file has 499", 300, "Waves"},
        {"cut in the last field", cut(PswFile(1), 422), "version 1 wave file has 423", 422, "Height"},
        {"a version 3 header on a version 2 file", [] {
             Bytes b = PswFile(2);
             b[0] = 3;
             return b;
         }(), "version 3 wave file has 499", 435, "AmpGreen"},
        {"version 0", withVersion(0), "unknown version 0", 0, "Version"},
        {"version 4", withVersion(4), "unknown version 4", 0, "Version"},
        {"version -1", withVersion(-1), "unknown version -1", 0, "Version"},
        {"huge count", PswFile(3, 0x7FFFFFFF), "particle count 2147483647 outside 0..100000", 4, "ParticleCount"},
        {"negative count", PswFile(2, -1), "particle count -1", 4, "ParticleCount"},
        {"render mode 3", withByte(14, 3), "unknown render mode 3", 14, "RenderMode"},
        {"map mode 2", withByte(15, 2), "unknown map mode 2", 15, "TransMapMode"},
        {"map style 4", withByte(19, 4), "unknown map style 4", 19, "TransMapStyle"},
    };
    // The default configuration's bytes. Each refused load must leave its fresh configuration
    // equal to these.
    const Bytes pristine = TWaveConfig().SaveToWaveBytes();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TWaveConfig config;
        try {
            config.LoadFromWaveBytes(c.Data.data(), c.Data.size(), "\"x.psw\"");
            ADD_FAILURE() << "no error";
        } catch (const EPropertyBagError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"x.psw\""), std::string::npos) << e.what();
            // Offset is where reading stopped. Field and the file name in ReadingPlace say which
            // field was being read.
            EXPECT_EQ(e.Offset(), c.Offset);
            EXPECT_EQ(e.ReadingPlace(), std::string("field \"") + c.Field + "\" of the wave file \"x.psw\"");
        }
        EXPECT_EQ(config.SaveToWaveBytes(), pristine);
    }
}

TEST(WaveConfigTest, WaveFilesOnDisk)
{
    test::TScratchFolder folder("wave-files");
    const std::string name = (folder.Path / "Spiral 3.psw").string();
    TWaveConfig original;
    original.LoadFromWaveBytes(PswFile(3).data(), 499, "bytes");
    original.SaveToWaveFile(name);
    // Longer files are read up to their version's end.
    std::ofstream(name, std::ios::app) << "trailing bytes";

    TWaveConfig c;
    c.LoadFromWaveFile(name);
    // Name comes from the file name without its folder and extension.
    EXPECT_EQ(c.Name, "Spiral 3");
    EXPECT_EQ(c.SaveToWaveBytes(), original.SaveToWaveBytes());
    EXPECT_THROW(c.LoadFromWaveFile((folder.Path / "missing.psw").string()), EFOpenError);
}

TEST(WaveConfigTest, ScaleToSizeScalesAmplitudesPerAxis)
{
    TWaveConfig c;
    for (std::size_t i = 0; i < 9; ++i)
        c.Waves[i] = {10, 2, 3, 5, 7, 11, 13};
    c.Width = 1024;
    c.Height = 768;
    c.ScaleToSize(256, 256);
    // Only the two amplitudes are scaled: x by 1024/256 = 4, y by 768/256 = 3, and z by their
    // mean, 3.5. Index i % 3 picks the axis.
    const float factor[3] = {4.0f, 3.0f, 3.5f};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(c.Waves[i], (TWaveRecord{10, 2 * factor[i % 3], 3 * factor[i % 3], 5, 7, 11, 13})) << i;
    }
}

TEST(WaveConfigTest, ScaleToSizeFromNoSizeKeepsTheAmplitudes)
{
    // Sizes of 0 or below come only from damaged data: no infinite or NaN
    // amplitudes reach the particles.
    for (const auto& [oldWidth, oldHeight] : {std::pair{0, 768}, std::pair{1024, 0}, std::pair{-4, -4}}) {
        TWaveConfig c;
        for (std::size_t i = 0; i < 9; ++i)
            c.Waves[i] = {10, 2, 3, 5, 7, 11, 13};
        c.Width = 1024;
        c.Height = 768;
        c.ScaleToSize(oldWidth, oldHeight);
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_TRUE(std::isfinite(c.Waves[i].AmpBase)) << oldWidth << "x" << oldHeight << " " << i;
            EXPECT_TRUE(std::isfinite(c.Waves[i].AmpSwing)) << oldWidth << "x" << oldHeight << " " << i;
        }
    }
}

TEST(WaveConfigTest, ScaleMapAmplitudesTurnsPercentIntoPixels)
{
    TWaveConfig c;
    c.SinMagicParams.fill(2.0f);
    c.ScaleMapAmplitudes(1600, 1200);
    // Two percent of 1600 is 32 for entries 0–3, and of 1200 is 24 for entries 8–11. The others
    // stay at 2.
    const TFilterParams expected{32, 32, 32, 32, 2, 2, 2, 2, 24, 24, 24, 24, 2, 2, 2, 2};
    EXPECT_EQ(c.SinMagicParams, expected);
}

TEST(WaveConfigTest, CopiesCarryTheInnerValues)
{
    TWaveConfig c;
    c.LoadFromWaveBytes(PswFile(3).data(), 499, "bytes");
    // Waves, Angle, Rot and both parameter arrays are not published properties. The wave bytes
    // show that the clone still carries them.
    const auto copy = c.CloneAs<TWaveConfig>();
    EXPECT_EQ(copy->SaveToWaveBytes(), c.SaveToWaveBytes());
}

// A configuration stored inside a project as the object "WaveCfg": all 26
// published properties by name in sorted order, then the five binary values.
std::string StoredWaveCfg()
{
    using test::TByteBuilder;
    const auto integer = [](const char* name, std::int32_t v) {
        // A published property as a block holding its type code and value.
        return [=](TByteBuilder& p) { p.Block(name, [&](TByteBuilder& b) { b.Integer("Type", 1).Integer("Value", v); }); };
    };
    const auto single = [](const char* name, float v) {
        return [=](TByteBuilder& p) { p.Block(name, [&](TByteBuilder& b) { b.Integer("Type", 4).Float("Value", v); }); };
    };
    const auto text = [](const char* name, int kind, const char* v) {
        return [=](TByteBuilder& p) { p.Block(name, [&](TByteBuilder& b) { b.Integer("Type", kind).String("Value", v); }); };
    };
    const std::vector<std::function<void(TByteBuilder&)>> properties{
        single("AmpBlue", 40), single("AmpGreen", 50), single("AmpRed", 300), single("BaseBlue", 60),
        single("BaseGreen", 70), single("BaseRed", 80), single("FreqBlue", 2), single("FreqGreen", 3),
        single("FreqRed", 4), integer("Height", 768), integer("MotionBlur", 4), text("Name", 10, "Spiral 3"),
        integer("ParticleCount", 2000), single("Pos", 1.25f), text("RenderMode", 3, "rmDrawStars"),
        single("ShiftBlue", 0.5f), single("ShiftGreen", 0.25f), single("ShiftRed", 0.125f),
        text("SmoothFilter", 3, "True"), single("Speed", 0.0625f), text("TransMapFilter", 3, "True"),
        text("TransMapMode", 3, "tmmApplyAfter"), text("TransMapStyle", 3, "tmsWavedZoomOverlay"),
        integer("Width", 1024), integer("ZoomCenterX", 30), integer("ZoomCenterY", 70),
    };
    // Distinct bytes i·7 + seed per array. The sizes are 9·7 floats, 3 floats and 16 floats.
    const auto binary = [](std::size_t size, int seed) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + seed);
        return bytes;
    };
    TByteBuilder b;
    b.Block("WaveCfg", [&](TByteBuilder& o) {
        o.Object(
            "TWaveConfig", 26,
            [&](TByteBuilder& p) {
                for (const auto& write : properties)
                    write(p);
            },
            [&](TByteBuilder& inner) {
                inner.Binary("Waves", binary(252, 1)).Binary("Angle", binary(12, 2)).Binary("Rot", binary(12, 3));
                inner.Binary("SinMagicParams", binary(64, 4)).Binary("SinMagicParams2", binary(64, 5));
            });
    });
    return b.Bytes();
}

TEST(WaveConfigTest, StoredConfigurationReadsAndWritesBackByteForByte)
{
    const std::string stored = StoredWaveCfg();
    TMemoryStream in(stored.data(), static_cast<std::int64_t>(stored.size()));
    TStreamPropertyBag reader(in);
    std::unique_ptr<TReflectivePersistent> object;
    // Reads the object by its class name "TWaveConfig", which needs the classes registered by the
    // test program.
    reader.ReadObjectValue("WaveCfg", object);
    auto* config = dynamic_cast<TWaveConfig*>(object.get());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Name, "Spiral 3");
    EXPECT_EQ(config->TransMapStyle, TTransMapStyle::tmsWavedZoomOverlay);
    EXPECT_EQ(config->AmpRed, 300.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(config->Angle.X), 0x17100902u); // bytes 2, 9, 16, 23

    TMemoryStream out;
    TStreamPropertyBag writer(out);
    // Writing a clone rather than the object read also shows that cloning keeps every value needed
    // to reproduce the stored bytes exactly.
    writer.WriteObjectValue("WaveCfg", config->Clone().get());
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), stored);
}

} // namespace
} // namespace nocteva
