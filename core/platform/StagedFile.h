#pragma once
// Outputs that appear complete or not at all. A staged output is written
// beside its target under a staging name (the same folder, so that the
// rename that puts it in place replaces the target in one step), committed
// by that rename, and removed when it is not committed. While it exists the
// staging path is registered with the cleanup on signals (WorkingFiles.h).
// The project save, both builds and the JSON export and import stage their
// outputs so.
//
// Free of Qt: the byte-format code stages its outputs too.

#include <string>

namespace nocteva {

class TStagedFile {
public:
    enum class TKind { File, Folder };

    // A staging name beside target: "." + the target's name (at most 64
    // characters of it) + "." + 16 hex digits + ".tmp". A file is created
    // there at once (empty, with the permission bits less the umask, as a new
    // file is made) so that no one else takes the name; a folder is only
    // named, for the writer to make when it has something to put there.
    // EFCreateError naming the target when the file cannot be made.
    explicit TStagedFile(const std::string& target, TKind kind = TKind::File, unsigned permissions = 0666);
    // Rolls back what was not committed: the staging path goes.
    ~TStagedFile();
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;

    const std::string& Path() const { return FPath; }
    const std::string& Target() const { return FTarget; }

    // Puts what the staging path holds in place of the target: a folder
    // that was never made leaves no target. With backup, a target there
    // before is renamed to backup first (the same bytes, not written again)
    // and put back when the last step fails. EFCreateError naming the path
    // that could not be made.
    void Commit(const std::string& backup = {});
    // Undoes a commit, for outputs that go in place together: the new target
    // goes, the one from before comes back from the backup. False when that
    // one could not be put back (it then stays under the backup name).
    bool RollBack();
    // The staging path is no longer this object's to remove (it was moved
    // elsewhere, or what it holds must not be lost).
    void Keep();

private:
    std::string FTarget;
    std::string FPath;
    std::string FRegistered; // the absolute path registered for the cleanup on signals
    TKind FKind;
    bool FOwned = true;      // the staging path is removed when this goes
    bool FCommitted = false;
    std::string FBackup;     // where the previous target went on commit
};

} // namespace nocteva
