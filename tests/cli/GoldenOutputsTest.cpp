// What the tool writes from the bundled demo project, held to fixed hashes:
// the project file, the data a built screensaver and setup program carry,
// the JSON export with its files, and rendered frames. Restructuring the
// code must not change a byte of them; a change that means to must say so
// here, with the new hashes. (Changed on purpose when the demo gained a
// logo, a flying text, two scroll texts, particle waves and a second pause.)

#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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

} // namespace

TEST(GoldenOutputs, DemoProjectBuildsExportsAndRendersToTheSameBytes)
{
    QTemporaryDir dir;
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    EXPECT_EQ(Sha256(ReadAll(demo)), "4d9090dd7022fc52aafaab506cdd4d9d73549e6dc9907dd6ad8902719e296ef7");

    // The screensaver carries the description and the project.
    const QString scr = dir.filePath("Demo.scr");
    TRun r = RunCli({"build-scr", demo, scr});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const QByteArray scrBytes = ReadAll(scr);
    EXPECT_EQ(Sha256(CarriedData(scrBytes)), "25833af827cce902c9d0c691a4490dda073639922f9339142a21261e67cd93ec");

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
    EXPECT_EQ(Sha256(exported), "745ff7e01c94750d3cb329c03d554e4821540ac9fadcb82f906a6dae2a786ce5");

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
        frames += name.toUtf8() + '\0' + ReadAll(QDir(out).filePath(name));
    EXPECT_EQ(Sha256(frames), "81bb7d15cb5e364579906a5eb51c0f74004bc3b340a200b31361e03194f84b87");
}
