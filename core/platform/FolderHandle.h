#pragma once
// A folder held open, so that the files in it are opened by name within that
// very folder whatever its path comes to name later. Files named by a text
// from outside (a JSON text's "$file" references) are opened this way: no
// link is followed, and what was opened is checked, not the name beforehand,
// so a name swapped for a link between a check and the open leads nowhere.

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

class TFileStream;

// Which file an opened name was: the same device and inode is the same file.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;

    bool SameFile(const TFileIdentity& other) const { return Device == other.Device && Inode == other.Inode; }
};

class TFolderHandle {
public:
    // EFOpenError "Cannot open folder \"PATH\". REASON" when the path does
    // not name a folder; a link in its place is refused.
    explicit TFolderHandle(const std::string& path);
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    const std::string& Path() const { return FPath; }

    // Opens the regular file NAME (one plain name, no path) directly inside
    // the folder for reading, and gives its identity and size. EFOpenError
    // "Cannot open file \"PATH\". REASON" for a name that is a path, a link,
    // anything but a regular file, or a file that cannot be opened.
    std::unique_ptr<TFileStream> OpenRegularFile(const std::string& name, TFileIdentity* identity = nullptr) const;

private:
    std::string FPath;
    int FHandle = -1;
};

} // namespace nocteva
