// Runs the nocteva executable as a process, for the command-line tests, and
// what those tests share around it.

#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <string>

namespace nocteva::test {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Waits for the tool however long its work takes on a loaded machine; the
// test's own time-out in CTest guards against a hang.
inline TRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(NOCTEVA_CLI_PATH), args);
    EXPECT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Writes the project's JSON form as DIR/Show.json and imports it as
// DIR/Show.psc with the tool; the project file's path.
inline QString ImportJsonProject(const QDir& dir, const std::string& json)
{
    const QString jsonPath = dir.filePath("Show.json");
    QFile file(jsonPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.data(), qint64(json.size()));
    file.close();
    const QString psc = dir.filePath("Show.psc");
    const TRun r = RunCli({"import-json", jsonPath, psc});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return psc;
}

// Pixels that are not black: a sequence played alone draws over a black frame.
inline int LitPixels(const QImage& frame)
{
    int lit = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            lit += (frame.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

} // namespace nocteva::test
