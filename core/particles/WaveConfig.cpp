/*
 * Gives TWaveConfig two persistent forms: a property bag, where the scalar settings go through the
 * reflective class table and the waves, angles and map parameters are stored as little-endian
 * binary values, and wave files, which are flat little-endian records of 423, 435 or 499 bytes for
 * versions 1 to 3. Both forms share the byte cursors and the fixed orders of singles defined here,
 * so the reading and writing code mirror each other. Loading a wave file checks the version, the
 * length, the count and the three choice bytes before any field is changed. The two scaling
 * methods adapt the wave amplitudes to the shown size and the map amplitudes to the raster.
 */
#include "core/particles/WaveConfig.h"

#include "core/persistence/LittleEndian.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Streams.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nocteva {

using namespace published;

const TReflectiveClass& TWaveConfig::StaticClass()
{
    // The class table is built once, on the first call. Each enumeration's words are listed in the
    // order of its values 0, 1, 2 and so on.
    static const TReflectiveClass cls = TReflectiveClass::Make<TWaveConfig, TReflectivePersistent>(
        "TWaveConfig",
        {
            String("Name", &TWaveConfig::Name),
            Integer("ParticleCount", &TWaveConfig::ParticleCount),
            Integer("MotionBlur", &TWaveConfig::MotionBlur),
            Boolean("SmoothFilter", &TWaveConfig::SmoothFilter),
            Boolean("TransMapFilter", &TWaveConfig::TransMapFilter),
            Enumeration("RenderMode", &TWaveConfig::RenderMode, {"rmDraw", "rmDrawMixMode", "rmDrawStars"}),
            Enumeration("TransMapMode", &TWaveConfig::TransMapMode, {"tmmApplyBefore", "tmmApplyAfter"}),
            Enumeration("TransMapStyle", &TWaveConfig::TransMapStyle,
                        {"tmsWaved", "tmsWavedZoom", "tmsWavedZoomOverlay", "tmsWavedZoomCombined"}),
            Integer("ZoomCenterX", &TWaveConfig::ZoomCenterX),
            Integer("ZoomCenterY", &TWaveConfig::ZoomCenterY),
            Float("Speed", &TWaveConfig::Speed),
            Float("Pos", &TWaveConfig::Pos),
            Float("BaseRed", &TWaveConfig::BaseRed),
            Float("BaseGreen", &TWaveConfig::BaseGreen),
            Float("BaseBlue", &TWaveConfig::BaseBlue),
            Float("AmpRed", &TWaveConfig::AmpRed),
            Float("AmpGreen", &TWaveConfig::AmpGreen),
            Float("AmpBlue", &TWaveConfig::AmpBlue),
            Float("FreqRed", &TWaveConfig::FreqRed),
            Float("FreqGreen", &TWaveConfig::FreqGreen),
            Float("FreqBlue", &TWaveConfig::FreqBlue),
            Float("ShiftRed", &TWaveConfig::ShiftRed),
            Float("ShiftGreen", &TWaveConfig::ShiftGreen),
            Float("ShiftBlue", &TWaveConfig::ShiftBlue),
            Integer("Width", &TWaveConfig::Width),
            Integer("Height", &TWaveConfig::Height),
        });
    return cls;
}

void RegisterParticlesClasses() { RegisterReflectiveClass(TWaveConfig::StaticClass()); }

TWaveConfig::TWaveConfig()
{
    // Harmonic 0 of x and y: a circle of radius 128.
    Waves[0].Phase = 90.0f;
    // Index 0 is the x axis and index 1 the y axis of harmonic 0 (index = harmonic * 3 + axis).
    // Only x gets the 90-degree phase, so the two axes are a quarter turn apart.
    Waves[0].AmpBase = 128.0f;
    Waves[0].FreqBase = 1.0f;
    Waves[1].AmpBase = 128.0f;
    Waves[1].FreqBase = 1.0f;
}

void TWaveConfig::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    // The static_cast requires source to be a TWaveConfig. Only values outside the published table
    // are copied here, so a new inner field must also be added here, in ReadInnerProperties and in
    // WriteInnerProperties.
    const auto& s = static_cast<const TWaveConfig&>(source);
    Waves = s.Waves;
    Angle = s.Angle;
    Rot = s.Rot;
    SinMagicParams = s.SinMagicParams;
    SinMagicParams2 = s.SinMagicParams2;
}

namespace {

// Singles and integers in little-endian order: a cursor over bytes whose
// length the caller has checked.
class TWaveReader {
public:
    explicit TWaveReader(const std::uint8_t* p) : FAt(p) {}
    std::int32_t Int32()
    {
        // The bytes are read as unsigned and then converted, so the bytes FF FF FF FF give -1.
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(FAt, 4)));
        FAt += 4;
        return v;
    }
    std::uint8_t Byte() { return *FAt++; }
    // The four bytes are reinterpreted rather than converted, so NaNs and infinities in the data
    // come through as they are.
    float Single() { return std::bit_cast<float>(static_cast<std::uint32_t>(Int32())); }
    void Singles(float* v, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            v[i] = Single();
    }

private:
    const std::uint8_t* FAt;
};

class TWaveWriter {
public:
    explicit TWaveWriter(std::uint8_t* p) : FAt(p) {}
    void Int32(std::int32_t v)
    {
        PutLittleEndian(FAt, static_cast<std::uint32_t>(v), 4);
        FAt += 4;
    }
    void Byte(std::uint8_t v) { *FAt++ = v; }
    void Single(float v) { Int32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v))); }
    void Singles(const float* v, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            Single(v[i]);
    }

private:
    std::uint8_t* FAt;
};

// The records as the 63 singles they are stored as, in index order.
void RecordsToSingles(const TWaveRecords& r, float* v)
{
    // Each of the 9 records gives seven singles, Phase first, for 63 in all. This is the 252 bytes
    // of WavesSize.
    for (const TWaveRecord& w : r)
        for (float f : {w.Phase, w.AmpBase, w.AmpSwing, w.AmpRate, w.FreqBase, w.FreqSwing, w.FreqRate})
            *v++ = f;
}

void SinglesToRecords(const float* v, TWaveRecords& r)
{
    for (TWaveRecord& w : r)
        for (float* f : {&w.Phase, &w.AmpBase, &w.AmpSwing, &w.AmpRate, &w.FreqBase, &w.FreqSwing, &w.FreqRate})
            *f = *v++;
}

template <std::size_t N>
void PackSingles(const float* v, std::uint8_t (&bytes)[N])
{
    // The buffer's size fixes how many singles are written: 252 / 4 = 63 for the waves, 3 for a
    // vector and 16 for the map parameters.
    TWaveWriter(bytes).Singles(v, N / 4);
}

template <std::size_t N>
void UnpackSingles(const std::uint8_t (&bytes)[N], float* v)
{
    TWaveReader(bytes).Singles(v, N / 4);
}

// The 14 singles of the timing and colours, in file order.
template <class C>
auto TimingAndColors(C& c)
{
    // Because C is a template parameter, loading gets float pointers and saving gets const ones
    // from the same list, so the two cannot drift apart in order.
    return std::array{&c.Speed,   &c.Pos,     &c.BaseRed,  &c.BaseGreen, &c.BaseBlue,  &c.AmpRed,     &c.AmpGreen,
            &c.AmpBlue, &c.FreqRed, &c.FreqGreen, &c.FreqBlue, &c.ShiftRed, &c.ShiftGreen, &c.ShiftBlue};
}

} // namespace

void TWaveConfig::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    // A value that is missing or cannot be read keeps what it held.
    float singles[63];
    std::uint8_t waves[WavesSize];
    // The singles array is scratch space and is reused by the vector values below.
    if (bag.ReadBinaryValue("Waves", waves, WavesSize)) {
        UnpackSingles(waves, singles);
        SinglesToRecords(singles, Waves);
    }
    std::uint8_t vector[VectorSize];
    // Angle and Rot are each three singles in X, Y, Z order.
    for (auto [name, target] : {std::pair{"Angle", &Angle}, std::pair{"Rot", &Rot}})
        if (bag.ReadBinaryValue(name, vector, VectorSize)) {
            UnpackSingles(vector, singles);
            *target = {singles[0], singles[1], singles[2]};
        }
    std::uint8_t params[ParamsSize];
    for (auto [name, target] : {std::pair{"SinMagicParams", &SinMagicParams}, std::pair{"SinMagicParams2", &SinMagicParams2}})
        if (bag.ReadBinaryValue(name, params, ParamsSize))
            UnpackSingles(params, target->data());
}

void TWaveConfig::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    float singles[63];
    std::uint8_t waves[WavesSize];
    RecordsToSingles(Waves, singles);
    PackSingles(singles, waves);
    bag.WriteBinaryValue("Waves", waves, WavesSize);
    std::uint8_t vector[VectorSize];
    for (auto [name, source] : {std::pair{"Angle", &Angle}, std::pair{"Rot", &Rot}}) {
        const float v[3] = {source->X, source->Y, source->Z};
        PackSingles(v, vector);
        bag.WriteBinaryValue(name, vector, VectorSize);
    }
    std::uint8_t params[ParamsSize];
    for (auto [name, source] : {std::pair{"SinMagicParams", &SinMagicParams}, std::pair{"SinMagicParams2", &SinMagicParams2}}) {
        PackSingles(source->data(), params);
        bag.WriteBinaryValue(name, params, ParamsSize);
    }
}

// ---- wave files

namespace {

// Where each field of a wave file starts, for error texts: the fields in
// file order with their sizes.
struct TWaveField {
    const char* Name;
    std::size_t Size;
    int FromVersion;
};
// FromVersion marks fields that only later versions carry: TransMapStyle and the zoom centre from
// version 2, SinMagicParams2 from version 3. For each version the sizes add up to its
// WaveFileSize.
constexpr TWaveField WaveFields[] = {
    {"Version", 4, 1},         {"ParticleCount", 4, 1}, {"MotionBlur", 4, 1},     {"SmoothFilter", 1, 1},
    {"TransMapFilter", 1, 1},  {"RenderMode", 1, 1},    {"TransMapMode", 4, 1},   {"TransMapStyle", 4, 2},
    {"ZoomCenterX", 4, 2},     {"ZoomCenterY", 4, 2},   {"SinMagicParams", 64, 1}, {"SinMagicParams2", 64, 3},
    {"Waves", 252, 1},         {"Speed", 4, 1},         {"Pos", 4, 1},            {"BaseRed", 4, 1},
    {"BaseGreen", 4, 1},       {"BaseBlue", 4, 1},      {"AmpRed", 4, 1},         {"AmpGreen", 4, 1},
    {"AmpBlue", 4, 1},         {"FreqRed", 4, 1},       {"FreqGreen", 4, 1},      {"FreqBlue", 4, 1},
    {"ShiftRed", 4, 1},        {"ShiftGreen", 4, 1},    {"ShiftBlue", 4, 1},      {"Angle", 12, 1},
    {"Rot", 12, 1},            {"Width", 4, 1},         {"Height", 4, 1},
};

// The field of a file of the version that the byte at offset belongs to.
const char* FieldAt(int version, std::size_t offset)
{
    // Fields that the version lacks are skipped. For example, at version 1, offset 100: Version is
    // 0–3, the next four fields end at 14, TransMapMode is 15–18, SinMagicParams is 19–82, so
    // Waves (83–334) is returned.
    std::size_t start = 0;
    for (const TWaveField& f : WaveFields) {
        if (f.FromVersion > version)
            continue;
        if (offset < start + f.Size)
            return f.Name;
        start += f.Size;
    }
    // An offset past every field is reported as the last field.
    return "Height";
}

[[noreturn]] void WaveFileDamaged(const std::string& where, const std::string& problem, const char* field,
                                  std::size_t offset)
{
    // The exception carries code 0 and the byte offset of the damage, and its reading place names
    // the field and the source.
    EPropertyBagError e("TWaveConfig.LoadFromWaveFile : " + where + ": " + problem, 0,
                        static_cast<std::int64_t>(offset));
    e.SetReadingPlace(std::string("field \"") + field + "\" of the wave file " + where,
                      static_cast<std::int64_t>(offset));
    throw e;
}

} // namespace

void TWaveConfig::LoadFromWaveBytes(const std::uint8_t* Data, std::size_t Size, const std::string& Where)
{
    // Everything is checked before anything is taken over, so damage leaves
    // the object as it was.
    if (Size < 4)
        WaveFileDamaged(Where, "the file ends after " + std::to_string(Size) + " bytes, before its version", "Version", Size);
    // The cursor is created only after the four version bytes are known to be present.
    TWaveReader in(Data);
    const std::int32_t version = in.Int32();
    if (version < 1 || version > 3)
        WaveFileDamaged(Where, "unknown version " + std::to_string(version) + " (1, 2 or 3 expected)", "Version", 0);
    // This index is safe because version is now 1, 2 or 3.
    const std::size_t needed = WaveFileSize[version];
    if (Size < needed)
        WaveFileDamaged(Where,
                        "the file ends after " + std::to_string(Size) + " bytes; a version " + std::to_string(version) +
                            " wave file has " + std::to_string(needed),
                        FieldAt(version, Size), Size);
    // The count is read at offset 4. Zero is accepted and gives an empty effect.
    const std::int32_t count = in.Int32();
    if (count < 0 || count > TParticleSystem::MaxCount)
        WaveFileDamaged(Where,
                        "particle count " + std::to_string(count) + " outside 0.." +
                            std::to_string(TParticleSystem::MaxCount),
                        "ParticleCount", 4);

    // Choices outside their lists could be neither copied nor stored.
    const std::uint8_t renderMode = Data[14], transMapMode = Data[15];
    // Each choice is checked by the byte it will be taken from: offsets 14 and 15 in every
    // version, and 19 (the low byte of TransMapStyle) only from version 2. A version 1 file uses 0
    // here, so its check passes.
    const std::uint8_t transMapStyle = version >= 2 ? Data[19] : 0;
    if (renderMode > 2)
        WaveFileDamaged(Where, "unknown render mode " + std::to_string(renderMode), "RenderMode", 14);
    if (transMapMode > 1)
        WaveFileDamaged(Where, "unknown map mode " + std::to_string(transMapMode), "TransMapMode", 15);
    if (transMapStyle > 3)
        WaveFileDamaged(Where, "unknown map style " + std::to_string(transMapStyle), "TransMapStyle", 19);

    // From here nothing can fail. The cursor, now at offset 8, overwrites the fields in file
    // order.
    ParticleCount = count;
    MotionBlur = in.Int32();
    SmoothFilter = in.Byte() != 0;
    TransMapFilter = in.Byte() != 0;
    RenderMode = static_cast<TRenderMode>(in.Byte());
    // Only the low byte is kept, matching the check above. For example, 0x00000101 gives 1,
    // tmmApplyAfter.
    TransMapMode = static_cast<TTransMapMode>(in.Int32() & 0xFF);
    if (version >= 2) {
        TransMapStyle = static_cast<TTransMapStyle>(in.Int32() & 0xFF);
        ZoomCenterX = in.Int32();
        ZoomCenterY = in.Int32();
    } else {
        // Version 1 files use the first style and a zoom centre of 50 percent on both axes.
        TransMapStyle = TTransMapStyle::tmsWaved;
        ZoomCenterX = 50;
        ZoomCenterY = 50;
    }
    in.Singles(SinMagicParams.data(), 16);
    // Files of versions 1 and 2 leave SinMagicParams2 as it was held before the load.
    if (version >= 3)
        in.Singles(SinMagicParams2.data(), 16);
    float singles[63];
    in.Singles(singles, 63);
    SinglesToRecords(singles, Waves);
    for (float* f : TimingAndColors(*this))
        *f = in.Single();
    // The six singles are Angle's X, Y, Z followed by Rot's X, Y, Z.
    in.Singles(singles, 6);
    Angle = {singles[0], singles[1], singles[2]};
    Rot = {singles[3], singles[4], singles[5]};
    Width = in.Int32();
    Height = in.Int32();
}

void TWaveConfig::LoadFromWaveFile(const std::string& FileName)
{
    // The buffer is sized for the largest version. A shorter file reads fewer bytes, and
    // LoadFromWaveBytes reports the shortfall.
    std::uint8_t data[WaveFileSize[3]];
    std::size_t size = 0;
    {
        // The file is closed at the end of this block, before the bytes are parsed.
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        // No version is longer than this; what follows is not read.
        size = static_cast<std::size_t>(file.Read(data, sizeof data));
    }
    LoadFromWaveBytes(data, size, "\"" + FileName + "\"");
    const std::size_t slash = FileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    // Only '/' separates folders here. For example, "waves/ocean.psw" gives "ocean". A base name
    // of four characters or fewer gives an empty Name.
    Name = base.substr(0, base.size() - std::min<std::size_t>(4, base.size()));
}

std::vector<std::uint8_t> TWaveConfig::SaveToWaveBytes() const
{
    // The output is always version 3. The cursor writes every one of the 499 bytes in file order.
    std::vector<std::uint8_t> bytes(WaveFileSize[3]);
    TWaveWriter out(bytes.data());
    out.Int32(3);
    out.Int32(ParticleCount);
    out.Int32(MotionBlur);
    out.Byte(SmoothFilter ? 1 : 0);
    out.Byte(TransMapFilter ? 1 : 0);
    out.Byte(static_cast<std::uint8_t>(RenderMode));
    // The two map enums are widened to four bytes with zero upper bytes, which is what the
    // loader's low-byte reading expects.
    out.Int32(static_cast<std::uint8_t>(TransMapMode));
    out.Int32(static_cast<std::uint8_t>(TransMapStyle));
    out.Int32(ZoomCenterX);
    out.Int32(ZoomCenterY);
    out.Singles(SinMagicParams.data(), 16);
    out.Singles(SinMagicParams2.data(), 16);
    float singles[63];
    RecordsToSingles(Waves, singles);
    out.Singles(singles, 63);
    for (const float* f : TimingAndColors(*this))
        out.Single(*f);
    const float vectors[6] = {Angle.X, Angle.Y, Angle.Z, Rot.X, Rot.Y, Rot.Z};
    out.Singles(vectors, 6);
    out.Int32(Width);
    out.Int32(Height);
    return bytes;
}

void TWaveConfig::SaveToWaveFile(const std::string& FileName) const
{
    const std::vector<std::uint8_t> bytes = SaveToWaveBytes();
    // fmCreate makes a new file or truncates an existing one.
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// ---- scaling

void TWaveConfig::ScaleToSize(std::int32_t OldWidth, std::int32_t OldHeight)
{
    // Sums in 64 bits: sizes read from damaged data must not overflow.
    const float meanNew = static_cast<float>(std::int64_t(Width) + Height) / 2.0f;
    const float meanOld = static_cast<float>(std::int64_t(OldWidth) + OldHeight) / 2.0f;
    // A size the configuration was not made for (zero or negative, from
    // damaged data) gives nothing to scale from: those amplitudes stay.
    const auto factor = [](float to, float from) { return from > 0 ? to / from : 1.0f; };
    // Index i % 3 is the axis of record i. For example, going from 256x256 to Width 512, Height
    // 256 scales x by 2, y by 1 and z by (512 + 256) / 2 / 256 = 1.5.
    const float factors[3] = {factor(static_cast<float>(Width), static_cast<float>(OldWidth)),
                              factor(static_cast<float>(Height), static_cast<float>(OldHeight)),
                              factor(meanNew, meanOld)};
    // Phase, AmpRate and the frequencies are not scaled.
    for (std::size_t i = 0; i < Waves.size(); ++i) {
        Waves[i].AmpBase *= factors[i % 3];
        Waves[i].AmpSwing *= factors[i % 3];
    }
}

void TWaveConfig::ScaleMapAmplitudes(std::int32_t RasterWidth, std::int32_t RasterHeight)
{
    // For example, a raster 640 wide turns 10 percent into 64 pixels. Entries 0–3 are scaled by
    // the width and 8–11 by the height; 4–7 and 12–15 are left as they are.
    const float columns = static_cast<float>(RasterWidth) / 100.0f;
    const float rows = static_cast<float>(RasterHeight) / 100.0f;
    for (int k = 0; k < 4; ++k) {
        SinMagicParams[k] *= columns;
        SinMagicParams[8 + k] *= rows;
    }
}

} // namespace nocteva
