// The playback tests run in a sandbox of their own (temporary folder,
// settings store and home are fresh folders, removed at the end), with a
// widget application on the offscreen platform, the English texts and every
// persisted class registered, as the programs start.

#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path sandbox = fs::temp_directory_path() / ("nocteva-playback-tests-" + std::to_string(::getpid()));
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
        QApplication app(argc, argv);
        nocteva::InitializeTranslation();
        nocteva::RegisterAllClasses();
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return result;
}
