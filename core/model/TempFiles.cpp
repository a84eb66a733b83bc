#include "core/model/TempFiles.h"

#include "core/model/ScreenSaverModel.h"
#include "core/platform/Exceptions.h"

#include <QDir>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace nocteva {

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
    if (!known || current != knownSetting) {
        knownFolder = QDir::tempPath().toStdString();
        knownSetting = current;
        known = !knownFolder.empty(); // a folder not made yet is asked again
    }
    return knownFolder;
}

std::string SafeExtension(const std::string& extension)
{
    std::string safe;
    for (char c : extension) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit && safe.size() < 16)
            safe += c;
    }
    return safe;
}

std::string CreateUniqueFileIn(const std::string& folder, const std::string& prefix, const std::string& extension,
                               unsigned permissions, int* openHandle)
{
    const double now = NowAsDateTime();
    std::uint64_t counter = 0;
    std::memcpy(&counter, &now, sizeof counter);
    // Names made within the same millisecond would start at the same digits
    // and try every name taken before them; starting behind the last one
    // given keeps loading a project with many media linear.
    static std::atomic<std::uint64_t> lastGiven{0};
    std::uint64_t last = lastGiven.load();
    if (counter <= last)
        counter = last + 1;
    static const char digits[] = "0123456789ABCDEF";
    for (int attempt = 0; attempt < 100000; ++attempt, ++counter) {
        std::string hex(16, '0');
        for (int i = 0; i < 16; ++i)
            hex[static_cast<std::size_t>(15 - i)] = digits[(counter >> (4 * i)) & 0xF];
        const std::string path = folder + "/" + prefix + hex + "." + extension;
        const int fd = ::open(path.c_str(), (openHandle ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd >= 0) {
            if (openHandle)
                *openHandle = fd;
            else
                ::close(fd);
            std::uint64_t seen = lastGiven.load();
            while (seen < counter && !lastGiven.compare_exchange_weak(seen, counter)) {
            }
            return path;
        }
        if (errno != EEXIST)
            throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    }
    throw EFCreateError("Cannot create a file named " + prefix + "… in \"" + folder + "\"");
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& extension, int* openHandle)
{
    return CreateUniqueFileIn(TempFolder(), prefix, extension, 0600, openHandle);
}

// ---------------------------------------------------------------- cleanup on signals

namespace {

// The handler may only touch memory that stays valid and call unlink(), so
// the paths live in a fixed table of atomic pointers.
// Each path carries the process that registered it: a child made by fork()
// inherits the table but must not remove its parent's files.
struct TSlotPath {
    pid_t Owner;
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

void RemoveAllRegistered()
{
    const pid_t self = ::getpid();
    for (auto& slot : gSlots)
        if (TSlotPath* p = slot.load(std::memory_order_acquire); p && p->Owner == self)
            ::unlink(p->Path);
}

void OnTerminatingSignal(int sig)
{
    RemoveAllRegistered();
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction& previous = gPrevious[i];
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
            previous.sa_handler != OnTerminatingSignal) {
            previous.sa_handler(sig);
            return;
        }
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
            return;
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

} // namespace

void RegisterTempFileForCleanup(const std::string& path)
{
    std::call_once(gInstallOnce, InstallHandlers);
    std::lock_guard lock(gSlotsMutex);
    for (auto& slot : gSlots) {
        if (!slot.load(std::memory_order_relaxed)) {
            auto* entry = static_cast<TSlotPath*>(std::malloc(sizeof(TSlotPath) + path.size()));
            if (!entry)
                return;
            entry->Owner = CurrentProcess();
            std::memcpy(entry->Path, path.c_str(), path.size() + 1);
            slot.store(entry, std::memory_order_release);
            return;
        }
    }
    // More working files than slots: these are still removed by their owners.
}

void UnregisterTempFileForCleanup(const std::string& path)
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

// ---------------------------------------------------------------- TTempFile

TTempFile::TTempFile(std::string path) : FPath(std::move(path))
{
    if (!FPath.empty())
        RegisterTempFileForCleanup(FPath);
}

TTempFile::~TTempFile()
{
    Reset();
}

TTempFile::TTempFile(TTempFile&& other) noexcept : FPath(std::move(other.FPath))
{
    other.FPath.clear();
}

TTempFile& TTempFile::operator=(TTempFile&& other) noexcept
{
    if (this != &other) {
        Reset();
        FPath = std::move(other.FPath);
        other.FPath.clear();
    }
    return *this;
}

void TTempFile::Reset()
{
    if (FPath.empty())
        return;
    ::unlink(FPath.c_str());
    UnregisterTempFileForCleanup(FPath);
    FPath.clear();
}

} // namespace nocteva
