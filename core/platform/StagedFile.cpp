/*
 * Reserves a unique staging name beside a target, registers its absolute path with the cleanup on
 * signals, and on Commit renames it over the target, first moving any previous target to a backup
 * when one is asked for. The destructor removes a staging path that was neither committed nor
 * kept. RollBack uses the recorded backup to undo a commit. Keep ends both this object's ownership
 * of the staging path and its registration.
 */
#include "core/platform/StagedFile.h"

#include "core/platform/Exceptions.h"
#include "core/platform/WorkingFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace nocteva {

namespace fs = std::filesystem;

namespace {

// 64 random bits as 16 uppercase hex digits; the shared generator is seeded once and locked, so
// threads staging at the same time do not race on it.
std::string RandomDigits()
{
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t n;
    {
        const std::lock_guard guard(lock);
        n = generator();
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(n));
    return text;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void RemovePath(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

} // namespace

TStagedFile::TStagedFile(const std::string& target, TKind kind, unsigned permissions) : FTarget(target), FKind(kind)
{
    const fs::path targetPath(target);
    // Example: target "/d/report.txt" stages as "/d/.report.txt." + 16 hex digits + ".tmp".
    const std::string name = "." + targetPath.filename().string().substr(0, 64) + ".";
    for (int attempt = 1;; ++attempt) {
        const std::string path = (targetPath.parent_path() / (name + RandomDigits() + ".tmp")).string();
        // A folder name is only checked with lstat, never made, and is retried until an unused one
        // turns up, with no limit on attempts.
        if (kind == TKind::Folder) {
            if (!PathExists(path)) {
                FPath = path;
                break;
            }
            continue;
        }
        // O_EXCL makes the open fail when the name already exists, so the file created is one
        // nobody else holds.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
        if (fd >= 0) {
            ::close(fd);
            FPath = path;
            break;
        }
        // A name collision is retried with new digits up to 100 attempts; any other error throws
        // at once, naming the target.
        if (errno != EEXIST || attempt == 100)
            CannotCreate(target, errno);
    }
    // The signal handler may run after the current folder changed.
    std::error_code ec;
    // When the absolute path cannot be formed, the path as made is registered instead.
    FRegistered = fs::absolute(FPath, ec).string();
    if (ec)
        FRegistered = FPath;
    if (kind == TKind::Folder)
        RegisterTempFolderForCleanup(FRegistered);
    else
        RegisterTempFileForCleanup(FRegistered);
}

TStagedFile::~TStagedFile()
{
    if (FOwned && !FCommitted)
        RemovePath(FPath);
    // Keep unregisters only after the removal, so the cleanup knows the path for as long as it can
    // still exist.
    Keep();
}

void TStagedFile::Keep()
{
    FOwned = false;
    if (FRegistered.empty())
        return;
    if (FKind == TKind::Folder)
        UnregisterTempFolderForCleanup(FRegistered);
    else
        UnregisterTempFileForCleanup(FRegistered);
    FRegistered.clear();
}

void TStagedFile::Commit(const std::string& backup)
{
    FBackup.clear();
    // The backup is made only when a target exists; otherwise FBackup stays empty, and RollBack
    // then only removes the new target.
    if (!backup.empty() && PathExists(FTarget)) {
        if (std::rename(FTarget.c_str(), backup.c_str()) != 0)
            CannotCreate(backup, errno);
        FBackup = backup;
    }
    // A folder that was never made leaves no target.
    if (FKind == TKind::File || PathExists(FPath)) {
        if (std::rename(FPath.c_str(), FTarget.c_str()) != 0) {
            const int error = errno;
            // The error reported is the one from the failed rename into place, whatever happens
            // when the backup is put back.
            if (!FBackup.empty())
                std::rename(FBackup.c_str(), FTarget.c_str()); // the previous target back in its place
            FBackup.clear();
            CannotCreate(FTarget, error);
        }
    }
    FCommitted = true;
    // After the rename the staging name no longer exists, so the destructor has nothing to remove
    // and the cleanup nothing to watch.
    Keep(); // the staging name is gone
}

bool TStagedFile::RollBack()
{
    // Without a commit there is nothing to undo, which counts as success.
    if (!FCommitted)
        return true;
    FCommitted = false;
    RemovePath(FTarget);
    // An empty FBackup means no target was there before, so removing the new one already restores
    // the earlier state.
    const bool restored = FBackup.empty() || std::rename(FBackup.c_str(), FTarget.c_str()) == 0;
    FBackup.clear();
    return restored;
}

} // namespace nocteva
