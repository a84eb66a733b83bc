#include "tests/support/TestMain.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace nocteva::test {
namespace {

struct TProgramSettings {
    TApplicationKind Application = TApplicationKind::Widgets;
    void (*Setup)() = nullptr;
    bool Declared = false;
};

// A function's static: programs declare themselves during static initialisation.
TProgramSettings& Settings()
{
    static TProgramSettings settings;
    return settings;
}

std::unique_ptr<QCoreApplication> MakeApplication(TApplicationKind kind, int& argc, char** argv)
{
    switch (kind) {
    case TApplicationKind::Core: return std::make_unique<QCoreApplication>(argc, argv);
    case TApplicationKind::Gui: return std::make_unique<QGuiApplication>(argc, argv);
    case TApplicationKind::Widgets: break;
    }
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

TTestProgram::TTestProgram(TApplicationKind application, void (*setup)())
{
    TProgramSettings& settings = Settings();
    // One declaration per program; a second would silently win or lose.
    if (settings.Declared)
        std::abort();
    settings = {application, setup, true};
}

} // namespace nocteva::test

int main(int argc, char** argv)
{
    using namespace nocteva::test;
    const TTestSandbox sandbox(argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tests");
    // CTest lists the tests before it sets their environment; without a
    // display the application could not even start for the listing.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    const TProgramSettings& settings = Settings();
    const std::unique_ptr<QCoreApplication> app = MakeApplication(settings.Application, argc, argv);
    if (settings.Setup)
        settings.Setup();
    return RUN_ALL_TESTS();
}
