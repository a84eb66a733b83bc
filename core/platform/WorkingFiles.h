#pragma once
// Working files and folders: where they go, and their removal when the
// process is ended by SIGTERM, SIGINT or SIGHUP (a screensaver on this
// platform is normally ended by a signal). Free of Qt: the byte-format code
// stages its outputs as working files too.

#include <csignal>
#include <string>

namespace nocteva {

// The temporary folder, links resolved, without a trailing delimiter: TMPDIR
// when it names a folder, otherwise the system's /tmp (a TMPDIR naming
// nothing must not send working files to the root). EFCreateError when not
// even /tmp is a folder.
std::string TempFolder();

// Paths removed when the process is ended by one of those signals.
// Registering installs the signal handlers once; they remove every path this
// process registered, then let the signal take its course. A folder goes
// with everything in it; links inside are removed, never followed.
void RegisterTempFileForCleanup(const std::string& path);
void UnregisterTempFileForCleanup(const std::string& path);
void RegisterTempFolderForCleanup(const std::string& path);
void UnregisterTempFolderForCleanup(const std::string& path);

// Holds those signals off in the calling thread while it lives, for steps
// that must not be cut halfway (the renames that put staged outputs in
// place); a signal that came meanwhile is taken when it goes.
class TTerminatingSignalsHeld {
public:
    TTerminatingSignalsHeld();
    ~TTerminatingSignalsHeld();
    TTerminatingSignalsHeld(const TTerminatingSignalsHeld&) = delete;
    TTerminatingSignalsHeld& operator=(const TTerminatingSignalsHeld&) = delete;

private:
    sigset_t FPrevious;
};

} // namespace nocteva
