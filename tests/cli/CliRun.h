// Runs the nocteva executable as a process, for the command-line tests.

#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>

namespace nocteva::test {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

inline TRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(NOCTEVA_CLI_PATH), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace nocteva::test
