#pragma once
// Working files in the process's working folder: unique names, and removal
// when their owner goes — also when the process is ended by SIGTERM, SIGINT or SIGHUP
// (a screensaver on this platform is normally ended by a signal).

#include "core/platform/WorkingFiles.h" // WorkingFolder and the cleanup on signals

#include <string>

namespace nocteva {

// A new file in the process's working folder named prefix + 16 upper-case hex digits
// + "." + extension. The digits start at the bit pattern of the current
// date-time value and count up until the name is free; the file is created
// (empty) so that no one else can take the name.
// With openHandle, the file stays open for reading and writing and its
// handle is stored there (the caller closes it, e.g. by handing it to a
// TFileStream).
std::string CreateUniqueTempFile(const std::string& prefix, const std::string& extension,
                                 int* openHandle = nullptr);
// The same in another folder, created with the given permission bits (less
// the process's umask).
std::string CreateUniqueFileIn(const std::string& folder, const std::string& prefix, const std::string& extension,
                               unsigned permissions = 0600, int* openHandle = nullptr);

// Keeps only the characters a file extension can hold (letters and digits,
// at most 16), so that a stored extension can never lead a working file out
// of its folder or name anything but a plain file.
std::string SafeExtension(const std::string& extension);

// A working file owned by one object: registered while it lives, deleted with it.
class TTempFile {
public:
    TTempFile() = default;
    explicit TTempFile(std::string path);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    TTempFile(TTempFile&& other) noexcept;
    TTempFile& operator=(TTempFile&& other) noexcept;

    const std::string& Path() const { return FPath; }
    bool Empty() const { return FPath.empty(); }
    // Deletes the file now.
    void Reset();

private:
    std::string FPath;
};

} // namespace nocteva
