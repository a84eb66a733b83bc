// Writes the seed corpus of the fuzz targets: small valid files made with the
// real persistence code, so the fuzzers start from well-formed structure.

#include "core/model/Sequences.h"
#include "core/particles/WaveConfig.h"
#include "core/persistence/JsonPropertyBag.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace nocteva;

#ifdef NOCTEVA_PROJECT_SEEDS
// make_project_seeds.cpp, in the configuration with Qt.
void WriteProjectSeeds(const std::string& dir, const std::string& fixtures);
#endif

namespace {

// Wave files of the three versions: the newest as written, the older ones
// without the fields they lack.
void WriteWaveSeeds(const std::string& dir)
{
    TWaveConfig config;
    config.ParticleCount = 300;
    config.MotionBlur = 3;
    config.SmoothFilter = config.TransMapFilter = true;
    config.RenderMode = TRenderMode::rmDrawStars;
    config.TransMapStyle = TTransMapStyle::tmsWavedZoomCombined;
    config.ZoomCenterX = config.ZoomCenterY = 50;
    config.SinMagicParams = {2, 1, 0, 0, 1, 3, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    config.SinMagicParams2 = {0.1f, 0, 0, 0, 2, 0, 0, 0, 0.1f, 0, 0, 0, 1, 0, 0, 0};
    config.Waves[5] = {30, 40, 10, 2, 3, 1, 0.5f};
    config.AmpRed = config.AmpGreen = config.AmpBlue = 120;
    config.BaseRed = config.BaseGreen = config.BaseBlue = 128;
    config.Rot = {0.5f, 1, 1.5f};
    std::vector<std::uint8_t> bytes = config.SaveToWaveBytes();
    const auto write = [&](const std::string& name) {
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("wave-v3.psw");
    bytes[0] = 2;
    bytes.erase(bytes.begin() + 95, bytes.begin() + 159); // the second map parameters
    write("wave-v2.psw");
    bytes[0] = 1;
    bytes.erase(bytes.begin() + 19, bytes.begin() + 31); // the map style and zoom centre
    write("wave-v1.psw");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    RegisterReflectionObjectsClasses();
    RegisterSequenceClasses();
    WriteWaveSeeds(dir);

    TSequence intro;
    intro.SetDuration(5000);
    intro.SetName("Intro");
    intro.SaveToFile(dir + "/sequence.bin");

    TSequenceList list;
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_unique<TSequence>();
        s->SetName("Sequence " + std::to_string(i) + " – Grüße");
        s->SetDuration(1000 * (i + 1));
        list.Add(std::move(s));
    }
    list.SaveToFile(dir + "/list.bin");
    {
        // The JSON form of the same list, for the JSON reader.
        TJsonPropertyBag bag;
        bag.WriteObject(&list, {});
        const std::string text = bag.SaveToText();
        TFileStream f(dir + "/list.json", fmCreate);
        f.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    }

    {
        TFileStream f(dir + "/two-objects.bin", fmCreate);
        intro.SaveToStream(f);
        list.SaveToStream(f);
    }
    {
        TFileStream f(dir + "/absent.bin", fmCreate);
        TStreamPropertyBag bag(f);
        bag.WriteObject(nullptr, {});
    }
    {
        // Bulk data chunks, as media carry them.
        TFileStream f(dir + "/stream-data.bin", fmCreate);
        TStreamPropertyBag bag(f);
        TMemoryStream data("chunked media bytes", 19);
        bag.WriteStream("Data", data);
    }
    {
        // A program file with the application-data trailer behind it.
        TFileStream f(dir + "/program-with-data.bin", fmCreate);
        f.WriteBuffer("#!program", 9);
        intro.SaveToStream(f);
        const std::uint8_t trailer[16] = {9, 0, 0, 0, 0, 0, 0, 0, 'A', 'P', 'P', 'D', 'A', 'T', 'A', 0};
        f.WriteBuffer(trailer, 16);
    }
#ifdef NOCTEVA_PROJECT_SEEDS
    WriteProjectSeeds(dir, NOCTEVA_FIXTURES_DIR);
#endif
    return 0;
}
