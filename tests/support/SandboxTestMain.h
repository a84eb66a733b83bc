#pragma once
// The main of a test program that runs in a sandbox of its own: temporary
// folder, settings store and home are fresh folders, removed at the end, and a
// Qt application (offscreen unless QT_QPA_PLATFORM says otherwise) exists
// while the tests run. Programs differ in the application they need (a GUI
// application for fonts, a widget application for windows) and in what they
// set up once it exists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace nocteva::test {

// NAME goes into the sandbox folder's name; SETUP runs once the application
// exists, before the tests.
template <class TApplication, class TSetup>
int RunTestsInSandbox(int argc, char** argv, std::string_view name, TSetup setup)
{
    namespace fs = std::filesystem;
    const fs::path sandbox =
        fs::temp_directory_path() / ("nocteva-" + std::string(name) + "-tests-" + std::to_string(::getpid()));
    fs::create_directories(sandbox / "tmp");
    fs::create_directories(sandbox / "config");
    fs::create_directories(sandbox / "home");
    ::setenv("TMPDIR", (sandbox / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (sandbox / "config").c_str(), 1);
    ::setenv("HOME", (sandbox / "home").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        TApplication app(argc, argv);
        setup();
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return result;
}

} // namespace nocteva::test
