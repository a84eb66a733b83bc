/*
 * Builds a folder for each process under the temporary directory, points TMPDIR, the XDG folders
 * and HOME into it, and writes a font configuration there that adds the fixture fonts. The
 * destructor removes the folder with all it holds.
 */
#include "tests/support/TestSandbox.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace nocteva::test {
namespace {

namespace fs = std::filesystem;

// Only element text is escaped here, so quotes stay as they are: "a&b" becomes "a&amp;b".
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// A font configuration that adds the fixture fonts to the system's, with its
// cache in the sandbox.
void InstallFixtureFonts(const fs::path& sandbox)
{
    const char* previous = std::getenv("FONTCONFIG_FILE");
    // An empty FONTCONFIG_FILE counts as unset; ignore_missing below keeps a missing system file
    // from failing the configuration.
    const std::string system = previous && *previous ? previous : "/etc/fonts/fonts.conf";
    const fs::path config = sandbox / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          << "<fontconfig>\n"
                          << "  <dir>" << XmlEscaped(NOCTEVA_FIXTURES_DIR "/fonts") << "</dir>\n"
                          << "  <cachedir>" << XmlEscaped((sandbox / "cache" / "fontconfig").string())
                          << "</cachedir>\n"
                          << "  <include ignore_missing=\"yes\">" << XmlEscaped(system) << "</include>\n"
                          << "</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

} // namespace

// FPath is computed before TMPDIR is changed, so it lies under the temporary folder the program
// started with.
TTestSandbox::TTestSandbox(const std::string& name)
    : FPath(fs::temp_directory_path() / ("nocteva-" + name + "-" + std::to_string(::getpid())))
{
    // create_directories also makes FPath itself.
    for (const char* folder : {"tmp", "config", "home", "cache", "data"})
        fs::create_directories(FPath / folder);
    ::setenv("TMPDIR", (FPath / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (FPath / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (FPath / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (FPath / "data").c_str(), 1);
    ::setenv("HOME", (FPath / "home").c_str(), 1);
    // A runtime folder that is set may lead to the sound server: it stays.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        fs::create_directory(FPath / "runtime");
        // The XDG runtime folder must be accessible to its owner only (mode 0700).
        fs::permissions(FPath / "runtime", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (FPath / "runtime").c_str(), 1);
    }
    InstallFixtureFonts(FPath);
}

TTestSandbox::~TTestSandbox()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(FPath, ignored);
}

} // namespace nocteva::test
