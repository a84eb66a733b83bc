/*
 * Creates working files under names no one else holds, and deletes them when their owner goes.
 * CreateUniqueFileIn takes a 64-bit counter from the bits of the current date-time and writes it
 * as 16 hex digits. It claims each name with an exclusive create and counts up while names are
 * taken. A process-wide atomic makes later calls start behind the last name given. TTempFile owns
 * one path, registers it for cleanup, and unlinks and unregisters it in Reset; a move leaves the
 * source empty, so only one object deletes the file.
 */
#include "core/model/TempFiles.h"

#include "core/model/ScreenSaverModel.h"
#include "core/platform/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nocteva {

std::string SafeExtension(const std::string& extension)
{
    std::string safe;
    for (char c : extension) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Letters or digits past the 16th, and all other characters, are dropped rather than the
        // input refused: "a.b-c" gives "abc".
        if (letterOrDigit && safe.size() < 16)
            safe += c;
    }
    return safe;
}

std::string CreateUniqueFileIn(const std::string& folder, const std::string& prefix, const std::string& extension,
                               unsigned permissions, int* openHandle)
{
    // An empty folder name would put the file at the root.
    if (folder.empty())
        throw EFCreateError("Cannot create a file named " + prefix + "…: no folder was given");
    const double now = NowAsDateTime();
    std::uint64_t counter = 0;
    // The double's bytes are reused as they are, so its bit pattern, not its numeric value, picks
    // the first name.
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
        // Digit i takes bits 4i to 4i+3, written from the right: counter 0x1A gives
        // "000000000000001A".
        for (int i = 0; i < 16; ++i)
            hex[static_cast<std::size_t>(15 - i)] = digits[(counter >> (4 * i)) & 0xF];
        const std::string path = folder + "/" + prefix + hex + "." + extension;
        // O_EXCL makes the call fail with EEXIST when the name exists, so checking and claiming a
        // name happen in one step.
        const int fd = ::open(path.c_str(), (openHandle ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd >= 0) {
            if (openHandle)
                *openHandle = fd;
            else
                ::close(fd);
            std::uint64_t seen = lastGiven.load();
            // This only ever raises lastGiven; on failure seen is reloaded, and the loop stops
            // once another thread has stored counter or more.
            while (seen < counter && !lastGiven.compare_exchange_weak(seen, counter)) {
            }
            return path;
        }
        // Any error but a taken name ends the search at once instead of trying further names.
        if (errno != EEXIST)
            throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    }
    throw EFCreateError("Cannot create a file named " + prefix + "… in \"" + folder + "\"");
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& extension, int* openHandle)
{
    return CreateUniqueFileIn(WorkingFolder(), prefix, extension, 0600, openHandle);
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
    // Without this check, Reset would delete the file this object goes on owning.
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
