#pragma once
// A test program's sandbox: its temporary folder, settings store, home,
// data folder, caches and (where none is set) runtime folder are fresh
// folders under the TMPDIR the program starts with, and the fonts of the
// test fixtures are installed beside the system's. Made first thing in
// main, before anything reads the environment; removed with everything in
// it at the end.

#include <filesystem>
#include <string>

namespace nocteva::test {

class TTestSandbox {
public:
    // NAME goes into the folder's name (with the process id).
    explicit TTestSandbox(const std::string& name);
    ~TTestSandbox();
    TTestSandbox(const TTestSandbox&) = delete;
    TTestSandbox& operator=(const TTestSandbox&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

} // namespace nocteva::test
