// Writes the shipped wave library: one wave file (.psw) per parameter file,
// named after it, through the real wave-file writer. Older file versions are
// the newest form without the fields they lack; each written file is read
// back and must describe the same effect.
//
// Parameter file: lines "Key = values", '#' starts a comment.
//   Version = 1 | 2 | 3            (default 3)
//   any published property of a wave configuration, by name (Name excepted:
//   a wave file is named by its file)
//   Wave x0 = Phase AmpBase AmpSwing AmpRate FreqBase FreqSwing FreqRate
//             (axis x, y or z, harmonic 0..2)
//   Angle = X Y Z, Rot = X Y Z     (degrees; Rot is added every frame)
//   SinMagicParams = 16 numbers, SinMagicParams2 = 16 numbers
//
// With --projects DIR it also writes DIR/NAME.psc per wave: a project of one
// particle-wave sequence, to look at a wave with "nocteva render".

#include "core/model/ScreenSaverModel.h"
#include "core/particles/WaveConfig.h"
#include "core/platform/Exceptions.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nocteva;
namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<float> Numbers(const std::string& text, std::size_t count, const std::string& key)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<float> values;
    float v = 0;
    while (in >> v)
        values.push_back(v);
    if (!in.eof() || values.size() != count)
        throw std::runtime_error(key + " needs " + std::to_string(count) + " numbers");
    return values;
}

struct TWaveSource {
    TWaveConfig Config;
    int Version = 3;
};

void ReadParameters(const fs::path& file, TWaveSource& w)
{
    TWaveConfig& c = w.Config;
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("line " + std::to_string(number) + ": no '='");
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        try {
            int index = -1;
            if (key == "Version") {
                w.Version = std::stoi(value);
                if (w.Version < 1 || w.Version > 3)
                    throw std::runtime_error("Version is 1, 2 or 3");
            } else if (key.size() == 7 && key.starts_with("Wave ") && key[5] >= 'x' && key[5] <= 'z' &&
                       key[6] >= '0' && key[6] <= '2') {
                const std::vector<float> v = Numbers(value, 7, key);
                c.Waves[static_cast<std::size_t>((key[6] - '0') * 3 + (key[5] - 'x'))] = {v[0], v[1], v[2], v[3],
                                                                                          v[4], v[5], v[6]};
            } else if (key == "Angle" || key == "Rot") {
                const std::vector<float> v = Numbers(value, 3, key);
                (key == "Angle" ? c.Angle : c.Rot) = {v[0], v[1], v[2]};
            } else if (key == "SinMagicParams" || key == "SinMagicParams2") {
                const std::vector<float> v = Numbers(value, 16, key);
                TFilterParams& p = key == "SinMagicParams" ? c.SinMagicParams : c.SinMagicParams2;
                std::copy(v.begin(), v.end(), p.begin());
            } else if (key != "Name" && c.IndexOfProperty(key, index)) {
                c.SetPropertyValue(index, TVariant(value));
            } else {
                throw std::runtime_error("unknown key");
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + " (" + key + "): " + e.what());
        }
    }
}

// The newest form with the fields the version lacks taken out: version 2
// has no second parameter block, version 1 neither map style nor zoom centre.
std::vector<std::uint8_t> WaveBytes(const TWaveSource& w)
{
    std::vector<std::uint8_t> bytes = w.Config.SaveToWaveBytes();
    constexpr std::ptrdiff_t StyleAt = 19, ParamsAt = 31, Params2At = 95, ParamsSize = 64;
    if (w.Version < 3)
        bytes.erase(bytes.begin() + Params2At, bytes.begin() + Params2At + ParamsSize);
    if (w.Version < 2)
        bytes.erase(bytes.begin() + StyleAt, bytes.begin() + ParamsAt);
    bytes[0] = static_cast<std::uint8_t>(w.Version);
    return bytes;
}

void CheckFitsVersion(const TWaveSource& w)
{
    const TWaveConfig& c = w.Config;
    if (w.Version < 3 && c.SinMagicParams2 != TFilterParams{})
        throw std::runtime_error("SinMagicParams2 needs Version 3");
    if (w.Version < 2 && (c.TransMapStyle != TTransMapStyle::tmsWaved || c.ZoomCenterX != 50 || c.ZoomCenterY != 50))
        throw std::runtime_error("Version 1 has TransMapStyle tmsWaved and ZoomCenterX/Y 50");
}

void WriteProject(const TWaveConfig& Config, const std::string& FileName)
{
    TScreenSaverProject project;
    auto sequence = std::make_unique<TPSSSWaveSequence>();
    sequence->WaveCfg().Assign(Config);
    sequence->SetName(Config.Name);
    sequence->SetDuration(6000);
    project.InsertSequence(-1, std::move(sequence));
    project.SetFileName(FileName);
    project.SaveProject({});
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string projects;
    if (args.size() >= 2 && args[0] == "--projects") {
        projects = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_waves [--projects DIR] OUTDIR PARAMETERFILE...\n");
        return 2;
    }
    InitializeTranslation();
    RegisterAllClasses();
    const fs::path out = args[0];
    fs::create_directories(out);
    if (!projects.empty())
        fs::create_directories(projects);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const fs::path source = args[i];
        const std::string name = source.stem().string();
        try {
            TWaveSource w;
            ReadParameters(source, w);
            w.Config.Name = name;
            if (w.Version < 2)
                w.Config.ZoomCenterX = w.Config.ZoomCenterY = 50; // what version 1 reads as
            CheckFitsVersion(w);
            const std::vector<std::uint8_t> bytes = WaveBytes(w);
            TWaveConfig back;
            back.LoadFromWaveBytes(bytes.data(), bytes.size(), name);
            back.Name = name;
            if (back.SaveToWaveBytes() != w.Config.SaveToWaveBytes())
                throw std::runtime_error("the written file reads back differently");
            const std::string target = (out / (name + ".psw")).string();
            std::ofstream file(target, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!file.flush())
                throw std::runtime_error("cannot write " + target);
            if (!projects.empty())
                WriteProject(w.Config, (fs::path(projects) / (name + ".psc")).string());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make_waves: %s: %s\n", source.string().c_str(), e.what());
            return 1;
        }
    }
    return 0;
}
