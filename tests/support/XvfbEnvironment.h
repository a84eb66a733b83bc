#pragma once
// What the tests of programs on an X server share: one Xvfb for all tests of
// a test program (a GoogleTest environment that says why it cannot run when
// Xvfb or a tool is missing), and running X tools on its display.

#include "tests/support/XvfbServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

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

// The X server of a test program, started before its first test. Tests begin
// with NOCTEVA_REQUIRE_XVFB: they fail when the server or a tool the setup
// script installs is missing or does not start, and are skipped only for a
// cause outside the project (Skip(), e.g. a server without RandR outputs).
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
            FFailure = "Xvfb is not installed (package xvfb; scripts/install-deps.sh installs it)";
            return;
        }
        for (const auto& [tool, package] : FTools)
            if (!OnPath(tool)) {
                FFailure = std::string(tool) + " is not installed (package " + package +
                           "; scripts/install-deps.sh installs it)";
                return;
            }
        if (!FXvfb.Start(program, FFailure))
            return;
        if (FReady)
            FReady(*this);
    }
    void TearDown() override { FXvfb.Stop(); }

    const std::string& Display() const { return FXvfb.Name(); }
    // Why the tests cannot run although they should (they fail), or why
    // they need not (they are skipped); empty when they can run.
    const std::string& Failure() const { return FFailure; }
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
    std::string FFailure;
    std::string FSkip;
};

// The first statement of a test (or its SetUp) that needs the program's X
// server ENVIRONMENT: fails or skips the test as the environment says.
#define NOCTEVA_REQUIRE_XVFB(environment)                                                                       \
    do {                                                                                                       \
        ASSERT_EQ((environment).Failure(), "") << "the test cannot run";                                       \
        if (!(environment).Skip().empty())                                                                     \
            GTEST_SKIP() << (environment).Skip();                                                              \
    } while (false)

// Registers the program's environment; the pointer stays valid for the run.
inline TXvfbEnvironment* AddXvfbEnvironment(std::string screen,
                                            std::vector<std::pair<const char*, const char*>> tools,
                                            std::function<void(TXvfbEnvironment&)> ready = {})
{
    auto* environment = new TXvfbEnvironment(std::move(screen), std::move(tools), std::move(ready));
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}

// Waits for the condition, checking it again and again; the cap only guards
// against a hang.
inline bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace nocteva::test
