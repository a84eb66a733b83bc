// What the tool writes from the bundled demo project, held to fixed hashes:
// the project file, the data a built screensaver and setup program carry,
// the JSON export with its files, and rendered frames. Restructuring the
// code must not change a byte of them; a change that means to must say so
// here, with the new hashes. (Changed on purpose when the demo gained a
// logo, a flying text, two scroll texts, particle waves and a second pause.)
// Frames are held to the hash of their decoded pixels, not of the PNG bytes,
// which another build of the PNG library may compress differently.

#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <string>

using nocteva::test::RunCli;
using nocteva::test::TRun;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

std::string Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The data a program file carries: from the offset its 16-byte trailer
// names up to the trailer. The program part in front changes with every
// build of the programs and is left out.
QByteArray CarriedData(const QByteArray& file)
{
    if (file.size() < 16 || std::memcmp(file.constData() + file.size() - 8, "APPDATA", 8) != 0)
        return {};
    std::uint64_t start = 0;
    for (int i = 7; i >= 0; --i)
        start = start << 8 | static_cast<std::uint8_t>(file[file.size() - 16 + i]);
    if (start > static_cast<std::uint64_t>(file.size() - 16))
        return {};
    return file.mid(static_cast<qsizetype>(start), file.size() - 16 - static_cast<qsizetype>(start));
}

// The frame's pixels as 32-bit ARGB rows, after its size.
QByteArray DecodedPixels(const QString& path)
{
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    QByteArray pixels = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + '\0';
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return pixels;
}

} // namespace

TEST(GoldenOutputs, DemoProjectBuildsExportsAndRendersToTheSameBytes)
{
    QTemporaryDir dir;
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    EXPECT_EQ(Sha256(ReadAll(demo)), "21509b75b174889b172ad610d48dcbc76b69b552769b7d91c97268b007d9cba0");

    // The screensaver carries the description and the project.
    const QString scr = dir.filePath("Demo.scr");
    TRun r = RunCli({"build-scr", demo, scr});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const QByteArray scrBytes = ReadAll(scr);
    EXPECT_EQ(Sha256(CarriedData(scrBytes)), "59983fbc04d4aa9979386e77df73dcfb5cde0a0aec327568fc6cf42f8b756444");

    // The setup program carries its description and that very screensaver file.
    const QString setup = dir.filePath("Setup_Demo");
    r = RunCli({"build-setup", demo, setup});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const QByteArray setupData = CarriedData(ReadAll(setup));
    ASSERT_TRUE(setupData.endsWith(scrBytes));
    EXPECT_EQ(Sha256(setupData.left(setupData.size() - scrBytes.size())),
              "96559ef92d3aa2946925a66d7f43da14f30895f0f9cbee5e3871aa64646bfd27");

    // The JSON text and every file beside it.
    const QString json = dir.filePath("Demo.json");
    r = RunCli({"export-json", demo, json});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    QByteArray exported = ReadAll(json);
    const QDir files(dir.filePath("Demo.files"));
    for (const QString& name : files.entryList(QDir::Files, QDir::Name))
        exported += name.toUtf8() + '\0' + ReadAll(files.filePath(name));
    EXPECT_EQ(Sha256(exported), "6aa5c18fcf2da0fac63e792826735158d8a34758f476a7a4a5beca168f8c8a0b");

    // Frames across the whole show: every kind of transition, the empty page,
    // the pause, the logo, the flying and the scroll texts (drawn in the font
    // the project carries) and the particle waves.
    const QString out = dir.filePath("frames");
    r = RunCli({"render", demo, "--out", out, "--step", "230"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    QByteArray frames;
    const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    EXPECT_GT(names.size(), 20);
    for (const QString& name : names)
        frames += name.toUtf8() + '\0' + DecodedPixels(QDir(out).filePath(name));
    EXPECT_EQ(Sha256(frames), "fc1a09ba1568430211c54793c3ecfa8594c2d88468e5a4a2d242090010ba0493");
}
