#include "core/platform/WorkingFiles.h"

#include "core/platform/Exceptions.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nocteva {

namespace {

// The folder path names, links resolved; empty when it names no folder.
std::string ResolvedFolder(const char* path)
{
    if (!path || !*path)
        return {};
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
        return {};
    std::string folder(resolved);
    std::free(resolved);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return folder;
}

} // namespace

std::string TempFolder()
{
    // Resolving the folder asks the file system about every part of its
    // path; a project with many media asks for it once per media. The
    // answer is kept for as long as TMPDIR stays the same.
    static std::mutex mutex;
    static std::string knownSetting, knownFolder;
    static bool known = false;
    const char* setting = std::getenv("TMPDIR");
    const std::string current = setting ? setting : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    if (known && current == knownSetting)
        return knownFolder;
    std::string folder = ResolvedFolder(setting);
    if (folder.empty()) {
        // Not kept: the folder TMPDIR names may be made later.
        folder = ResolvedFolder("/tmp");
        if (folder.empty())
            throw EFCreateError("There is no temporary folder: TMPDIR (\"" + current +
                                "\") names no folder, and neither does /tmp");
        return folder;
    }
    knownSetting = current;
    knownFolder = folder;
    known = true;
    return folder;
}

// ---------------------------------------------------------------- cleanup on signals

namespace {

// The handler may only touch memory that stays valid and make plain system
// calls, so the paths live in a fixed table of atomic pointers.
// Each path carries the process that registered it: a child made by fork()
// inherits the table but must not remove its parent's files.
struct TSlotPath {
    pid_t Owner;
    bool Folder;
    char Path[1];
};
constexpr std::size_t kSlots = 8192;
std::array<std::atomic<TSlotPath*>, kSlots> gSlots{};
std::mutex gSlotsMutex; // registering and unregistering, never in the handler
std::once_flag gInstallOnce;
struct sigaction gPrevious[3];
constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// This process, asked of the system once (and again in a child made by
// fork()): a project registers a working file for every media.
std::atomic<pid_t> gCurrentProcess{0};

pid_t CurrentProcess()
{
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { gCurrentProcess.store(0); }); });
    pid_t self = gCurrentProcess.load(std::memory_order_relaxed);
    if (self == 0) {
        self = ::getpid();
        gCurrentProcess.store(self, std::memory_order_relaxed);
    }
    return self;
}

// Removes what the open folder holds, with nothing but system calls a
// signal handler may make. Links are removed, never followed. The buffer
// lives on the handler's stack, so the depth is bounded; working folders
// are flat.
void RemoveFolderContents(int folder, int depth)
{
    alignas(struct dirent64) char buffer[2048];
    for (bool removed = true; removed;) {
        // Entries are read again until a pass removes nothing: removing
        // while reading may make the system skip some.
        removed = false;
        if (::lseek(folder, 0, SEEK_SET) != 0)
            return;
        for (ssize_t n; (n = ::getdents64(folder, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (entry->d_type != DT_DIR && ::unlinkat(folder, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (depth > 0) {
                    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner >= 0) {
                        RemoveFolderContents(inner, depth - 1);
                        ::close(inner);
                    }
                }
                if (::unlinkat(folder, name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
    }
}

void RemoveFolder(const char* path)
{
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        ::unlink(path); // a link (or file) in the folder's place goes, not what it leads to
        return;
    }
    RemoveFolderContents(folder, 8);
    ::close(folder);
    ::rmdir(path);
}

void RemoveAllRegistered()
{
    const pid_t self = ::getpid();
    for (auto& slot : gSlots) {
        TSlotPath* p = slot.load(std::memory_order_acquire);
        if (!p || p->Owner != self)
            continue;
        if (p->Folder)
            RemoveFolder(p->Path);
        else
            ::unlink(p->Path);
    }
}

void OnTerminatingSignal(int sig)
{
    const int savedErrno = errno;
    RemoveAllRegistered();
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction& previous = gPrevious[i];
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
            previous.sa_handler != OnTerminatingSignal) {
            errno = savedErrno;
            previous.sa_handler(sig);
            return;
        }
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
            errno = savedErrno;
            return;
        }
    }
    // Let the signal end the process as it would have.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void InstallHandlers()
{
    for (int i = 0; i < 3; ++i) {
        struct sigaction sa {};
        sa.sa_handler = OnTerminatingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &sa, &gPrevious[i]);
    }
}

void Register(const std::string& path, bool folder)
{
    std::call_once(gInstallOnce, InstallHandlers);
    std::lock_guard lock(gSlotsMutex);
    for (auto& slot : gSlots) {
        if (!slot.load(std::memory_order_relaxed)) {
            auto* entry = static_cast<TSlotPath*>(std::malloc(sizeof(TSlotPath) + path.size()));
            if (!entry)
                return;
            entry->Owner = CurrentProcess();
            entry->Folder = folder;
            std::memcpy(entry->Path, path.c_str(), path.size() + 1);
            slot.store(entry, std::memory_order_release);
            return;
        }
    }
    // More working paths than slots: these are still removed by their owners.
}

void Unregister(const std::string& path)
{
    std::lock_guard lock(gSlotsMutex);
    for (auto& slot : gSlots) {
        TSlotPath* p = slot.load(std::memory_order_relaxed);
        if (p && path == p->Path) {
            slot.store(nullptr, std::memory_order_release);
            std::free(p);
            return;
        }
    }
}

} // namespace

void RegisterTempFileForCleanup(const std::string& path)
{
    Register(path, false);
}

void UnregisterTempFileForCleanup(const std::string& path)
{
    Unregister(path);
}

void RegisterTempFolderForCleanup(const std::string& path)
{
    Register(path, true);
}

void UnregisterTempFolderForCleanup(const std::string& path)
{
    Unregister(path);
}

TTerminatingSignalsHeld::TTerminatingSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kSignals)
        sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
}

TTerminatingSignalsHeld::~TTerminatingSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
}

} // namespace nocteva
