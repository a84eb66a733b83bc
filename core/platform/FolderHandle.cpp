/*
 * Opens a folder once, refusing a link in its place, then opens plain file names relative to that
 * open handle. It checks the opened file itself rather than its name, and can report the file's
 * device, inode and size from the same check.
 */
#include "core/platform/FolderHandle.h"

#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nocteva {

TFolderHandle::TFolderHandle(const std::string& path) : FPath(path)
{
    // O_NOFOLLOW makes the open fail when the path's last component is a link.
    FHandle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FHandle < 0) {
        const int error = errno;
        // O_NOFOLLOW with O_DIRECTORY reports a link as "not a directory".
        struct stat st {};
        // lstat runs only after a failed open, to tell a link apart from other errors in the
        // message.
        const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        throw EFOpenError("Cannot open folder \"" + path + "\". " +
                          (link ? std::string("It is a symbolic link") : std::strerror(error)));
    }
}

TFolderHandle::~TFolderHandle()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

std::unique_ptr<TFileStream> TFolderHandle::OpenRegularFile(const std::string& name, TFileIdentity* identity) const
{
    const std::string path = FPath + "/" + name;
    auto refuse = [&](const std::string& reason) -> std::unique_ptr<TFileStream> {
        throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
    };
    // An empty name, a dot entry or a slash would reach outside the folder, and an embedded NUL
    // would cut the name short.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return refuse("It is not a plain file name");
    // Non-blocking, so that a pipe in the folder cannot hold the open up; it
    // is refused below with everything else that is not a regular file.
    const int handle = ::openat(FHandle, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return refuse(errno == ELOOP ? std::string("It is a symbolic link") : std::string(std::strerror(errno)));
    struct stat st {};
    // fstat checks the file that was actually opened, so a name replaced before the open cannot
    // pass as a regular file.
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(handle);
        return refuse("It is not a regular file");
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    if (identity) {
        identity->Device = static_cast<std::uint64_t>(st.st_dev);
        identity->Inode = static_cast<std::uint64_t>(st.st_ino);
        identity->Size = static_cast<std::int64_t>(st.st_size);
    }
    return std::make_unique<TFileStream>(path, TAdoptedHandle{handle});
}

} // namespace nocteva
