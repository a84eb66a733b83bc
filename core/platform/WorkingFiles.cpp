#include "core/platform/WorkingFiles.h"

#include "core/platform/Exceptions.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
// What the handler does with a path: unlink it, remove the folder with its
// contents, or remove the folder only when it is empty (the user's working
// folder, which other processes may be using).
enum TSlotKind : char { skFile, skFolder, skFolderIfEmpty };
struct TSlotPath {
    pid_t Owner;
    TSlotKind Kind;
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
    // Folders that go only when empty come last, after what was in them.
    for (TSlotKind pass : {skFile, skFolderIfEmpty}) {
        for (auto& slot : gSlots) {
            TSlotPath* p = slot.load(std::memory_order_acquire);
            if (!p || p->Owner != self || (p->Kind == skFolderIfEmpty) != (pass == skFolderIfEmpty))
                continue;
            if (p->Kind == skFolder)
                RemoveFolder(p->Path);
            else if (p->Kind == skFolderIfEmpty)
                ::rmdir(p->Path);
            else
                ::unlink(p->Path);
        }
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

void Register(const std::string& path, TSlotKind kind)
{
    std::call_once(gInstallOnce, InstallHandlers);
    std::lock_guard lock(gSlotsMutex);
    for (auto& slot : gSlots) {
        if (!slot.load(std::memory_order_relaxed)) {
            auto* entry = static_cast<TSlotPath*>(std::malloc(sizeof(TSlotPath) + path.size()));
            if (!entry)
                return;
            entry->Owner = CurrentProcess();
            entry->Kind = kind;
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
    Register(path, skFile);
}

void UnregisterTempFileForCleanup(const std::string& path)
{
    Unregister(path);
}

void RegisterTempFolderForCleanup(const std::string& path)
{
    Register(path, skFolder);
}

void UnregisterTempFolderForCleanup(const std::string& path)
{
    Unregister(path);
}

// ---------------------------------------------------------------- working folders

namespace {

std::string ReadSmallFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool AllOf(const std::string& text, const char* characters)
{
    return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

// What tells a process from every other one that ever ran on this machine:
// the boot, the process namespace (ids of another namespace mean other
// processes), the id and the start time (an id is reused, not with the same
// start). Parts that cannot be read are empty.
struct TProcessIdentity {
    std::string Boot, Namespace, Id, Start;
};

std::string BootOfThisMachine()
{
    std::string boot;
    for (char c : ReadSmallFile("/proc/sys/kernel/random/boot_id"))
        if (std::isxdigit(static_cast<unsigned char>(c)) && boot.size() < 12)
            boot += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return boot;
}

std::string NamespaceOfThisProcess()
{
    char link[64] = {};
    if (::readlink("/proc/self/ns/pid", link, sizeof link - 1) <= 0)
        return {};
    std::string digits;
    for (const char* c = link; *c; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
    return digits;
}

// Field 22 of the process's stat line, counted behind the name in brackets
// (which may hold blanks and brackets of its own); empty when there is no
// such process.
std::string StartOfProcess(const std::string& id)
{
    const std::string stat = ReadSmallFile("/proc/" + id + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::size_t at = close + 1;
    for (int field = 3; field <= 22; ++field) {
        const std::size_t begin = stat.find_first_not_of(' ', at);
        if (begin == std::string::npos)
            return {};
        at = stat.find(' ', begin);
        if (field == 22)
            return stat.substr(begin, at == std::string::npos ? std::string::npos : at - begin);
    }
    return {};
}

TProcessIdentity ThisProcess()
{
    const std::string id = std::to_string(::getpid());
    return TProcessIdentity{BootOfThisMachine(), NamespaceOfThisProcess(), id, StartOfProcess(id)};
}

std::string FolderName(const TProcessIdentity& p)
{
    const auto part = [](const std::string& s) { return s.empty() ? std::string("0") : s; };
    return part(p.Boot) + "-" + part(p.Namespace) + "-" + p.Id + "-" + part(p.Start);
}

std::string UserFolderIn(const std::string& temp)
{
    return temp + "/nocteva-" + std::to_string(::getuid());
}

// The user's working folder opened, when it is a folder of the user's own
// that no one else may enter (made so when it is missing); -1 otherwise.
int OpenUserFolder(const std::string& path, bool create)
{
    if (create)
        ::mkdir(path.c_str(), 0700);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder NAME in the user's working folder belongs to a
// process that is gone for certain.
bool OwnerIsGone(const std::string& name, const TProcessIdentity& self)
{
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (c == '-')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 4)
        return false; // not a process's folder
    const TProcessIdentity owner{parts[0], parts[1], parts[2], parts[3]};
    if (!AllOf(owner.Boot, "0123456789abcdef") || !AllOf(owner.Namespace, "0123456789") ||
        !AllOf(owner.Id, "0123456789") || !AllOf(owner.Start, "0123456789") || owner.Boot == "0" ||
        self.Boot.empty() || self.Namespace.empty())
        return false; // not a process's folder, or no way to tell
    if (owner.Boot != self.Boot)
        return true; // of an earlier boot
    if (owner.Namespace != self.Namespace)
        return false; // the id means another process there
    const std::string start = StartOfProcess(owner.Id);
    return start != owner.Start; // no such process, or another one under the same id
}

struct TWorkingFolders {
    std::mutex Mutex;
    pid_t Owner = 0;
    std::vector<std::pair<std::string, std::string>> Made; // temporary folder, this process's folder in it
};

TWorkingFolders& Folders()
{
    static TWorkingFolders folders;
    return folders;
}

// At a normal end the folders go as on a signal.
void RemoveWorkingFoldersAtExit()
{
    TWorkingFolders& folders = Folders();
    std::lock_guard lock(folders.Mutex);
    if (folders.Owner != ::getpid())
        return; // a child made by fork() leaves its parent's folders alone
    for (const auto& [temp, folder] : folders.Made) {
        RemoveFolder(folder.c_str());
        ::rmdir(UserFolderIn(temp).c_str()); // only when no one else uses it
    }
}

std::string MakeWorkingFolder(const std::string& temp)
{
    const std::string user = UserFolderIn(temp);
    const std::string name = FolderName(ThisProcess());
    // Another program may remove the user's folder when it ends with it
    // empty, between our making it and our folder in it: try again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = OpenUserFolder(user, true);
        if (fd < 0)
            break;
        const int made = ::mkdirat(fd, name.c_str(), 0700);
        const int error = errno;
        struct stat st {};
        const bool ours = (made == 0 || error == EEXIST) && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
        ::close(fd);
        if (ours) {
            const std::string folder = user + "/" + name;
            RegisterTempFolderForCleanup(folder);
            Register(user, skFolderIfEmpty);
            return folder;
        }
        if (made != 0 && error != ENOENT)
            break;
    }
    // The user's folder cannot be trusted: a fresh folder of the process's
    // own beside it, which no sweep will know about.
    std::string pattern = user + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw EFCreateError("Cannot create a working folder in \"" + temp + "\". " + std::strerror(errno));
    RegisterTempFolderForCleanup(pattern);
    return pattern;
}

} // namespace

std::string WorkingFolder()
{
    const std::string temp = TempFolder();
    TWorkingFolders& folders = Folders();
    std::lock_guard lock(folders.Mutex);
    const pid_t self = CurrentProcess();
    if (folders.Owner != self) {
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(RemoveWorkingFoldersAtExit); });
        folders.Made.clear();
        folders.Owner = self;
    }
    for (const auto& [madeIn, folder] : folders.Made) {
        struct stat st {};
        if (madeIn == temp && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder;
    }
    const std::string folder = MakeWorkingFolder(temp);
    folders.Made.emplace_back(temp, folder);
    return folder;
}

void SweepWorkingFolders()
{
    std::string temp;
    try {
        temp = TempFolder();
    } catch (const Exception&) {
        return; // nowhere anything could have been left
    }
    const std::string user = UserFolderIn(temp);
    const int fd = OpenUserFolder(user, false);
    if (fd < 0)
        return;
    const TProcessIdentity self = ThisProcess();
    std::vector<std::string> gone;
    if (DIR* listing = ::fdopendir(::dup(fd))) {
        while (const struct dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && OwnerIsGone(name, self))
                gone.push_back(name);
        }
        ::closedir(listing);
    }
    for (const std::string& name : gone) {
        const int folder = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            ::unlinkat(fd, name.c_str(), 0); // a link or file in a folder's place goes, not what it leads to
            continue;
        }
        RemoveFolderContents(folder, 8);
        ::close(folder);
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
    ::rmdir(user.c_str()); // only when nothing is left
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
