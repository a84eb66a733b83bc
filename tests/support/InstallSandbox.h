#pragma once
// A place of a test's own to build and install screensavers in: a home
// folder (with the daemon's settings file), a program folder with small
// stand-ins for the player and setup templates, and a screensaver folder;
// PATH names nothing, so no settings program of the daemon starts. HOME,
// PATH and the folders come back when the object goes.

#include "core/model/ScreenSaverFiles.h"
#include "tests/support/FileContents.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nocteva::test {

class TInstallSandbox {
public:
    explicit TInstallSandbox(std::filesystem::path root) : FRoot(std::move(root))
    {
        for (const char* name : {"HOME", "PATH"})
            FSaved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        std::filesystem::create_directories(Home());
        ::setenv("HOME", Home().c_str(), 1);
        ::setenv("PATH", "/nonexistent", 1);
        const std::filesystem::path system = FRoot / "programs" / "System";
        std::filesystem::create_directories(system);
        WriteFile(system / "ScreenSaver", "\x7f" "ELF player template");
        WriteFile(system / "Ostrelle", "\x7f" "ELF installer template, longer");
        SetProgramFolder((FRoot / "programs").string());
        SetScreenSaversFolder(Installed().string());
    }
    ~TInstallSandbox()
    {
        SetProgramFolder({});
        SetScreenSaversFolder({});
        for (const auto& [name, value] : FSaved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    TInstallSandbox(const TInstallSandbox&) = delete;
    TInstallSandbox& operator=(const TInstallSandbox&) = delete;

    std::filesystem::path Home() const { return FRoot / "home"; }
    std::filesystem::path Settings() const { return Home() / ".xscreensaver"; }
    std::filesystem::path Installed() const { return FRoot / "screensavers"; }

private:
    std::filesystem::path FRoot;
    std::vector<std::pair<std::string, std::string>> FSaved;
};

} // namespace nocteva::test
