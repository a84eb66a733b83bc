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

// The folder of this process's own working files, made on first use in the
// user's working folder TempFolder()/nocteva-UID (the user's alone): named
// after the process (boot, process namespace, id and start time), so that a
// later start can tell whether its owner is still there. It goes with
// everything in it when the process ends, normally or by one of the signals
// below; what a killed process left behind is swept by SweepWorkingFolders.
// When the user's working folder cannot be trusted (not a folder of the
// user's own, say), the process's folder is a fresh one beside it. No
// trailing delimiter. EFCreateError when no folder can be made.
std::string WorkingFolder();

// Removes the folders of processes that are gone from the user's working
// folder in the temporary folder: every program calls it when it starts.
// Folders of running processes stay, and so does anything that is not a
// process's folder or whose owner cannot be told (a process of another
// process namespace); removing never follows a link.
void SweepWorkingFolders();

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
