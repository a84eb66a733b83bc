#include "tests/support/ScratchFolder.h"
#include "core/platform/Exceptions.h"
#include "core/platform/FolderHandle.h"
#include "core/platform/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace nocteva;
using nocteva::test::TScratchFolder;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Files named from outside are opened inside the folder that was opened, and
// only regular files are: a name that is a link, a pipe, a folder or a path
// is refused, and a link in place of the folder as well.
TEST(FolderHandle, OpensOnlyRegularFilesInsideTheFolderItHolds)
{
    TScratchFolder scratch("folder-handle");
    const fs::path folder = scratch.Path / "In.files";
    const fs::path elsewhere = scratch.Path / "Elsewhere";
    fs::create_directories(folder / "sub");
    fs::create_directories(elsewhere);
    WriteFile(folder / "ok.bin", "data");
    WriteFile(elsewhere / "ok.bin", "secret");
    fs::create_symlink(elsewhere / "ok.bin", folder / "link.bin");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    TFolderHandle handle(folder.string());
    for (const char* name : {"link.bin", "pipe", "sub", "missing", "../Elsewhere/ok.bin", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(handle.OpenRegularFile(name), EFOpenError);
    }
    try {
        handle.OpenRegularFile("link.bin");
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + (folder / "link.bin").string() + "\". It is a symbolic link");
    }

    // The folder's name now leads elsewhere; the handle still reads its own.
    TFileIdentity identity;
    fs::rename(folder, scratch.Path / "Real.files");
    fs::create_directory_symlink(elsewhere, folder);
    auto file = handle.OpenRegularFile("ok.bin", &identity);
    std::string bytes(4, '\0');
    file->ReadBuffer(bytes.data(), 4);
    EXPECT_EQ(bytes, "data");
    EXPECT_EQ(identity.Size, 4);
    struct stat st {};
    ASSERT_EQ(::stat((scratch.Path / "Real.files" / "ok.bin").c_str(), &st), 0);
    EXPECT_TRUE(identity.SameFile({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 4}));
    EXPECT_THROW(TFolderHandle{folder.string()}, EFOpenError);
}
