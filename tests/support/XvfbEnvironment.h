#pragma once
// What the tests of programs on an X server share: one Xvfb for all tests of
// a test program (a GoogleTest environment that says why it cannot run when
// Xvfb or a tool is missing), and running X tools on its display.

#include "tests/support/XvfbServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nocteva::test {

inline bool OnPath(const char* program)
{
    return QProcess::execute("sh", {"-c", QString("command -v %1 >/dev/null").arg(program)}) == 0;
}

struct TToolRun {
    int ExitCode = -1; // -1 when it did not end within 10 s
    QString Output;    // its standard output, trimmed
};

// Runs an X tool (xdotool, xwd, xrandr, ...) on DISPLAY.
inline TToolRun RunX11Tool(const std::string& display, const QString& program, const QStringList& args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    TToolRun run;
    if (tool.waitForFinished(10000))
        run.ExitCode = tool.exitCode();
    run.Output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return run;
}

// The X server of a test program, started before its first test. Tests ask
// Skip() first and GTEST_SKIP with it when it is not empty.
class TXvfbEnvironment : public ::testing::Environment {
public:
    // TOOLS must be on the PATH (with the packages that bring them, for the
    // message); READY runs once the server is up and may set a skip reason.
    TXvfbEnvironment(std::string screen, std::vector<std::pair<const char*, const char*>> tools,
                     std::function<void(TXvfbEnvironment&)> ready = {})
        : FXvfb(std::move(screen)), FTools(std::move(tools)), FReady(std::move(ready))
    {
    }

    void SetUp() override
    {
        const std::string program = FindXvfb();
        if (program.empty()) {
            FSkip = "Xvfb is not installed (package xvfb)";
            return;
        }
        for (const auto& [tool, package] : FTools)
            if (!OnPath(tool)) {
                FSkip = std::string(tool) + " is not installed (package " + package + ")";
                return;
            }
        std::string error;
        if (!FXvfb.Start(program, error)) {
            FSkip = error;
            return;
        }
        if (FReady)
            FReady(*this);
    }
    void TearDown() override { FXvfb.Stop(); }

    const std::string& Display() const { return FXvfb.Name(); }
    const std::string& Skip() const { return FSkip; }
    void SetSkip(std::string reason) { FSkip = std::move(reason); }
    TToolRun Run(const QString& program, const QStringList& args) const
    {
        return RunX11Tool(Display(), program, args);
    }

private:
    TXvfb FXvfb;
    std::vector<std::pair<const char*, const char*>> FTools;
    std::function<void(TXvfbEnvironment&)> FReady;
    std::string FSkip;
};

// Registers the program's environment; the pointer stays valid for the run.
inline TXvfbEnvironment* AddXvfbEnvironment(std::string screen,
                                            std::vector<std::pair<const char*, const char*>> tools,
                                            std::function<void(TXvfbEnvironment&)> ready = {})
{
    auto* environment = new TXvfbEnvironment(std::move(screen), std::move(tools), std::move(ready));
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}

} // namespace nocteva::test
