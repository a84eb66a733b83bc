#pragma once
// The main of the editor's Google Benchmark programs: offscreen, with
// settings and working files in a folder of the run's own that goes at the
// end, every class registered and the translations loaded.

#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace nocteva::bench {

// TEARDOWN runs after the benchmarks while the application still exists:
// widgets kept across benchmarks go there, never after the application.
inline int RunOffscreenBenchmarks(int argc, char** argv, const char* name, const std::function<void()>& teardown = {})
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "config");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    {
        QApplication app(argc, argv);
        RegisterAllClasses();
        InitializeTranslation();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (teardown)
            teardown();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}

} // namespace nocteva::bench
