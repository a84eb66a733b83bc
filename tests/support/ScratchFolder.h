#pragma once
// A folder of a test's own in the temporary folder, removed when the test
// ends (also when an assertion ends it early).

#include <filesystem>
#include <string>
#include <unistd.h>

namespace nocteva::test {

struct TScratchFolder {
    explicit TScratchFolder(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / ("nocteva-" + name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    std::filesystem::path Path;
};

} // namespace nocteva::test
