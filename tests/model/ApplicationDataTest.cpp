// Application data appended to program files, and the screensaver and setup
// files built from it.

#include "core/model/ApplicationData.h"
#include "core/model/MediaManager.h"
#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/TempFiles.h"
#include "core/platform/Dialogs.h"
#include "core/translation/Dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace nocteva;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

namespace {

// The exact message that SeekAndSizeRules expects from every out-of-range Seek. It is compared
// whole, so any change of wording in the stream breaks that test.
const std::string RangeErrorText = "TApplicationDataStream.Seek : Range error";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds the 16-byte trailer the tests expect at the end of a file. It holds the data's start
// offset as 8 bytes, lowest byte first, followed by the 8-byte tag. Trailer(7), for the 7-byte
// "PROGRAM", starts with the byte 7 and then seven zero bytes.
std::string Trailer(std::uint64_t dataStart)
{
    std::string t;
    for (int i = 0; i < 8; ++i)
        t += static_cast<char>(dataStart >> (8 * i));
    // The explicit length 8 keeps the tag's final zero byte, which constructing from the bare
    // literal would drop.
    return t + std::string("APPDATA\0", 8);
}

// Reads from the stream's current position up to its Size in one ReadBuffer. It returns only what
// is left, so the whole data comes back only when the position is 0.
std::string ReadAll(TStream& stream)
{
    std::string bytes(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

// Only the names come back, in directory order, which is unspecified. Callers either sort the
// result or expect a single entry.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Each test writes its program file as "program" in a fresh temporary folder. The 7 bytes of
// Program put every data start at 7 unless a test appends more before the trailer.
class ApplicationDataStream : public ::testing::Test {
protected:
    // Overwrites the same path on every call, so a loop that calls it starts each round from
    // exactly the given bytes.
    std::string File(const std::string& bytes)
    {
        const std::string path = FDir.filePath("program").toStdString();
        WriteFile(path, bytes);
        return path;
    }

    QTemporaryDir FDir;
    const std::string Program = "PROGRAM";
};

} // namespace

TEST_F(ApplicationDataStream, AppendedDataEndsWithOneTrailer)
{
    const std::string path = File(Program);
    {
        // Opened with mode 2 on a file without a trailer, the stream adds an empty trailer at
        // once, pointing behind the 7 program bytes.
        TApplicationDataStream data(path, 2);
        EXPECT_EQ(data.Size(), 0);
        EXPECT_EQ(ReadFile(path), Program + Trailer(7));
        data.WriteBuffer("12345", 5);
        data.WriteBuffer("678", 3);
        EXPECT_EQ(data.Size(), 8);
        EXPECT_EQ(data.Position(), 8);
    }
    // The writes land between the program and the trailer. After both writes and closing, exactly
    // one trailer remains at the end, still pointing at 7.
    EXPECT_EQ(ReadFile(path), Program + "12345678" + Trailer(7));

    // Read back: the data alone, never the trailer.
    TApplicationDataStream data(path, 0);
    // Positions count from the data's start. DataStart 7 is the file offset of data position 0.
    EXPECT_EQ(data.DataStart(), 7);
    EXPECT_EQ(data.Position(), 0);
    EXPECT_EQ(ReadAll(data), "12345678");
    char more[4];
    // At the end of the data, Read returns 0 rather than going on into the 16 trailer bytes.
    EXPECT_EQ(data.Read(more, 4), 0);
}

TEST_F(ApplicationDataStream, WritesInsideAndBeyondTheData)
{
    const std::string path = File(Program);
    {
        TApplicationDataStream data(path, 2);
        data.WriteBuffer("abcdef", 6);
        // Inside the data: the trailer stays.
        data.SetPosition(1);
        data.WriteBuffer("XY", 2);
        // Writing "XY" at 1 over "abcdef" gives "aXYdef" with the size unchanged.
        EXPECT_EQ(data.Size(), 6);
        // Across the end: the data grows to the end of the write.
        data.SetPosition(5);
        data.WriteBuffer("ZZ", 2);
        // Writing two bytes at 5 of a 6-byte data overwrites 'f' and adds one byte, so the size
        // goes from 6 to 7 and the data reads "aXYdeZZ".
        EXPECT_EQ(data.Size(), 7);
    }
    EXPECT_EQ(ReadFile(path), Program + "aXYdeZZ" + Trailer(7));

    // A block size reserved by seeking past the end and filled in later, as
    // the stream bag writes it.
    {
        TApplicationDataStream data(path, 2);
        // Size 7 plus 4 from the end gives position 11. The bytes in the gap are not checked here.
        EXPECT_EQ(data.Seek(4, TSeekOrigin::soEnd), 11);
        data.WriteBuffer("!", 1);
        EXPECT_EQ(data.Size(), 12);
    }
    const std::string bytes = ReadFile(path);
    // 7 program bytes, 12 data bytes and the 16-byte trailer make 35 in all, with the "!" at data
    // position 11 just before the trailer.
    EXPECT_EQ(bytes.size(), Program.size() + 12 + 16);
    EXPECT_EQ(bytes.substr(bytes.size() - 17), "!" + Trailer(7));
}

// A working file filled from the data by reference into the read-ahead
// buffer (as a screensaver's media are) gets exactly the data's bytes, and a
// copy that would reach into the trailer fails.
TEST_F(ApplicationDataStream, CopiesFromItsReadAheadStopAtTheEndOfTheData)
{
    // Each byte depends on its index, so a block that was copied twice or skipped would not match
    // at the end.
    std::string data(3000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    const std::string path = File(Program + data + Trailer(Program.size()));
    const std::string copyPath = FDir.filePath("copy").toStdString();
    {
        TApplicationDataStream source(path, 3);
        TFileStream copy(copyPath, fmCreate);
        // With a 1024-byte write buffer, the six 500-byte copies cross the buffer's size several
        // times while taking bytes from the source's read-ahead.
        copy.SetWriteBuffer(1024);
        copy.SetCopyFromReadAhead(true);
        for (int i = 0; i < 6; ++i)
            copy.CopyBytesFrom(source, 500);
        // Six copies of 500 use up exactly the 3000 data bytes. One more byte would have to come
        // from the trailer, so it must throw.
        EXPECT_EQ(source.Position(), 3000);
        EXPECT_THROW(copy.CopyBytesFrom(source, 1), EReadError);
        // Writes out what the write buffer still holds before the copy is compared.
        copy.Flush();
    }
    EXPECT_EQ(ReadFile(copyPath), data);
}

TEST_F(ApplicationDataStream, SeekAndSizeRules)
{
    const std::string path = File(Program + "0123456789" + Trailer(7));
    TApplicationDataStream data(path, 0);
    // With ten data bytes, -4 from the end is 6 and -10 from the end is 0, the first byte.
    EXPECT_EQ(data.Size(), 10);
    EXPECT_EQ(data.Seek(3, TSeekOrigin::soBeginning), 3);
    EXPECT_EQ(data.Seek(2, TSeekOrigin::soCurrent), 5);
    EXPECT_EQ(data.Seek(-4, TSeekOrigin::soEnd), 6);
    EXPECT_EQ(data.Seek(-10, TSeekOrigin::soEnd), 0);

    struct Case {
        std::int64_t offset;
        TSeekOrigin origin;
    };
    // Each case starts from position 6. -1 from the beginning and -11 from the end both give -1,
    // -7 from the current 6 gives -1, and INT64_MAX added to 6 would overflow a signed 64-bit
    // position.
    for (const Case c : {Case{-1, TSeekOrigin::soBeginning}, Case{-11, TSeekOrigin::soEnd},
                         Case{-7, TSeekOrigin::soCurrent}, Case{INT64_MAX, TSeekOrigin::soCurrent}}) {
        // Reset before each case, so the read after it shows whether the failed seek moved the
        // position.
        data.SetPosition(6);
        try {
            data.Seek(c.offset, c.origin);
            ADD_FAILURE() << "no range error for " << c.offset;
        } catch (const EAppstreamError& e) {
            EXPECT_EQ(e.Message(), RangeErrorText);
        }
        // The failed seek moved nothing: reading goes on in the data.
        char b = 0;
        EXPECT_EQ(data.Read(&b, 1), 1);
        EXPECT_EQ(b, '6');
    }
}

TEST_F(ApplicationDataStream, SetSizeCutsAndExtendsBehindTheProgram)
{
    const std::string path = File(Program + "0123456789" + Trailer(7));
    TApplicationDataStream data(path, 2);
    data.SetPosition(4);
    // Cutting the size to 3 leaves position 4 beyond the end, and the test expects the position to
    // stay at 4.
    data.SetSize(3);
    EXPECT_EQ(ReadFile(path), Program + "012" + Trailer(7));
    EXPECT_EQ(data.Position(), 4);
    // Growing the size from 3 to 5 fills the two new bytes with zeros in front of the trailer.
    data.SetSize(5);
    EXPECT_EQ(data.Size(), 5);
    EXPECT_EQ(ReadFile(path), Program + "012" + std::string(2, '\0') + Trailer(7));
    // A negative size is refused with the stream's own error type.
    EXPECT_THROW(data.SetSize(-1), EAppstreamError);
}

TEST_F(ApplicationDataStream, FilesWithoutOrWithDamagedTrailer)
{
    // Reading modes leave a file without trailer alone and report no data.
    for (int mode : {0, 3, 7}) {
        const std::string path = File(Program);
        TApplicationDataStream data(path, mode);
        EXPECT_FALSE(data.HasData());
        EXPECT_EQ(data.Position(), 0);
        // Without a trailer there is no data, so asking for its Size throws instead of returning
        // 0.
        EXPECT_THROW(data.Size(), EAppstreamError);
        char b;
        EXPECT_THROW(data.Read(&b, 1), EAppstreamError);
        EXPECT_EQ(ReadFile(path), Program) << mode;
    }

    // Write-only cannot see the old trailer: new data starts behind it.
    const std::string old = Program + "ab" + Trailer(7);
    const std::string path = File(old);
    {
        TApplicationDataStream data(path, 1);
        // The old file is 7 + 2 + 16 = 25 bytes. New data starts at 25, and the old trailer
        // becomes part of the program bytes.
        EXPECT_EQ(data.DataStart(), static_cast<std::int64_t>(old.size()));
        data.WriteBuffer("c", 1);
    }
    EXPECT_EQ(ReadFile(path), old + "c" + Trailer(old.size()));

    // A trailer pointing outside its file is damage, not data.
    for (std::uint64_t start : {std::uint64_t{8}, ~std::uint64_t{0}}) {
        // Program plus trailer is 23 bytes, with the trailer starting at 7. A start of 8 lies past
        // the trailer's own first byte, and all ones lies beyond any file; both must make the
        // constructor throw.
        const std::string damaged = File(Program + Trailer(start));
        EXPECT_THROW(TApplicationDataStream(damaged, 0), EAppstreamError);
    }
}

// ------------------------------------------------------------ screensaver files

namespace {

// Every test builds from a project named Aurora with an 800x600 resolution and two sequences. The
// template programs are written into the System folder under a temporary program folder.
class ScreenSaverFiles : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test builds or reads a file.
    static void SetUpTestSuite()
    {
        RegisterModelClasses();
        InitializeTranslation();
    }

    void SetUp() override
    {
        fs::create_directories(SystemFolder());
        WriteTemplate("ScreenSaver", ScreenSaverProgram);
        WriteTemplate("Ostrelle", InstallerProgram);
        // The builders find their templates under the program folder, as
        // ScreenSaverTemplateFileName and InstallerTemplateFileName name them. TearDown clears the
        // folder again.
        SetProgramFolder(Folder("programs"));
        // Every dialog is recorded as "caption: text" and answered with idOK. No test blocks on a
        // window, and each test can check exactly what was shown.
        FPrevious = SetDialogPresenter({[this](const std::string& caption, const std::string& text, unsigned) {
                                            FMessages.push_back(caption + ": " + text);
                                            return idOK;
                                        },
                                        {}});
        FProject.SetName("Aurora");
        FProject.ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
        for (int duration : {5000, 3000}) {
            auto sequence = std::make_unique<TSequence>();
            sequence->SetDuration(duration);
            FProject.InsertSequence(FProject.Sequences().Count() - 1, std::move(sequence));
        }
        fs::create_directories(Folder("out"));
    }

    void TearDown() override
    {
        // Restores the presenter that SetUp replaced, so recording stops with this test.
        SetDialogPresenter(FPrevious);
        SetProgramFolder({});
    }

    // Folder joins the name to the temporary folder; SystemFolder and Out build on it, so every
    // path stays inside that folder.
    std::string Folder(const std::string& name) const { return FDir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string SystemFolder() const { return Folder("programs") + "/System"; }
    std::string Out(const std::string& name) const { return Folder("out") + "/" + name; }

    void WriteTemplate(const std::string& name, const std::string& bytes) const
    {
        const std::string path = SystemFolder() + "/" + name;
        WriteFile(path, bytes);
        // Owner rwx and group r-x. The built screensaver must carry these same permissions, as the
        // first test checks.
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // The literal is split after \x7f so the hex escape does not take the following 'E' as a
    // digit. The explicit lengths 20 and 37 keep both sizes exact.
    const std::string ScreenSaverProgram = std::string("\x7f" "ELF player template", 20);
    const std::string InstallerProgram = std::string("\x7f" "ELF installer template, a bit longer", 37);
    QTemporaryDir FDir;
    TScreenSaverProject FProject;
    std::vector<std::string> FMessages;
    TDialogPresenter FPrevious;
};

} // namespace

TEST_F(ScreenSaverFiles, ScreenSaverIsTheProgramThenInfoAndProjectThenTheTrailer)
{
    const std::string target = Out("Aurora.scr");
    BuildScreenSaver(FProject, target);

    const std::string bytes = ReadFile(target);
    ASSERT_GT(bytes.size(), ScreenSaverProgram.size() + 16);
    EXPECT_EQ(bytes.substr(0, ScreenSaverProgram.size()), ScreenSaverProgram);
    // The trailer points at 20, the template's size, so the data sits behind an unchanged copy of
    // the template.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Trailer(ScreenSaverProgram.size()));
    EXPECT_EQ(fs::status(target).permissions(), fs::status(ScreenSaverTemplateFileName()).permissions());
    // Only the target is left in the folder; no temporary file from the build remains.
    EXPECT_THAT(FolderEntries(Folder("out")), ElementsAre("Aurora.scr"));

    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TScreenSaverProject> project;
    ASSERT_TRUE(ReadScreenSaver(info, project, target));
    EXPECT_EQ(info->ScreenSaverName, "Aurora");
    EXPECT_EQ(info->Resolution, TScreenResolution::sr800x600);
    EXPECT_EQ(project->Name(), "Aurora");
    ASSERT_EQ(project->Sequences().Count(), 2);
    EXPECT_EQ(project->Sequences().Items(1)->Duration(), 3000);
    // Reading only the description also works on a full screensaver file.
    ASSERT_TRUE(ReadScreenSaverInfo(info, target));
    EXPECT_EQ(info->ScreenSaverName, "Aurora");
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(ScreenSaverFiles, BuildingReplacesAnExistingTargetAndAFailedBuildKeepsIt)
{
    const std::string target = Out("Aurora.scr");
    // The old file is larger than any built file. Equality with a fresh build therefore proves the
    // target was replaced and no tail of the old bytes survived.
    const std::string old(200000, 'x');
    WriteFile(target, old);
    BuildScreenSaver(FProject, target);
    BuildScreenSaver(FProject, Out("fresh.scr"));
    const std::string built = ReadFile(target);
    EXPECT_EQ(built, ReadFile(Out("fresh.scr")));
    fs::remove(Out("fresh.scr"));

    // Without the template nothing is written, and the last good file stays.
    fs::remove(ScreenSaverTemplateFileName());
    EXPECT_THROW(BuildScreenSaver(FProject, target), EFOpenError);
    fs::remove(InstallerTemplateFileName());
    EXPECT_THROW(BuildInstaller(FProject.ScreenSaverInfo(), target, Out("Setup_Aurora")), EFOpenError);
    EXPECT_EQ(ReadFile(target), built);
    EXPECT_THAT(FolderEntries(Folder("out")), ElementsAre("Aurora.scr"));

    // A target folder that does not exist.
    WriteTemplate("ScreenSaver", ScreenSaverProgram);
    // With the template back, the only remaining fault is the missing folder, which is reported as
    // a create error rather than an open error.
    EXPECT_THROW(BuildScreenSaver(FProject, Out("missing/Aurora.scr")), EFCreateError);
}

TEST_F(ScreenSaverFiles, MissingOrDamagedDataIsReportedAsAReadError)
{
    // A plain copy of the template has no trailer at all.
    const std::string plainCopy = Out("plain.scr");
    fs::copy_file(ScreenSaverTemplateFileName(), plainCopy);
    const std::string cutShort = Out("cut.scr");
    BuildScreenSaver(FProject, cutShort);
    {
        TApplicationDataStream data(cutShort, 2);
        // Halving the data keeps a valid trailer but cuts the stored project short.
        data.SetSize(data.Size() / 2);
    }
    const std::string infoOnly = Out("info.scr");
    {
        fs::copy_file(ScreenSaverTemplateFileName(), infoOnly);
        // Opened with mode 1 on a copy without a trailer, only the description is appended, with
        // no project behind it.
        TApplicationDataStream data(infoOnly, 1);
        FProject.ScreenSaverInfo().SaveToStream(data);
    }

    const std::string expected =
        "Error: The screensaver data cannot be loaded.\r\n\r\nProbably the file was damaged.";
    for (const std::string& file : {plainCopy, cutShort, infoOnly}) {
        FMessages.clear();
        auto info = std::make_unique<TScreenSaverInfo>();
        auto project = std::make_unique<TScreenSaverProject>();
        // A failed read resets both pointers to null even though they held objects, and shows
        // exactly one message.
        EXPECT_FALSE(ReadScreenSaver(info, project, file)) << file;
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(project, nullptr);
        EXPECT_THAT(FMessages, ElementsAre(expected)) << file;
    }
    // The description alone is there in the last file.
    std::unique_ptr<TScreenSaverInfo> info;
    EXPECT_TRUE(ReadScreenSaverInfo(info, infoOnly));

    // A program file that cannot be opened is not a data error.
    EXPECT_THROW(ReadScreenSaverInfo(info, Out("none.scr")), EFOpenError);
}

TEST_F(ScreenSaverFiles, AShowWithoutSequencesIsRefusedNamingTheFile)
{
    // A damaged file can read as a project without sequences; the builder's
    // message says what is wrong, under the file's name.
    while (FProject.Sequences().Count() > 0)
        FProject.Sequences().Delete(0);
    const std::string file = Out("Empty.scr");
    BuildScreenSaver(FProject, file);

    TScreenSaverInfo plainInfo;
    TScreenSaverProject plainProject;
    // Loading the file directly throws the empty-show error. ReadScreenSaver turns that error into
    // false plus a message whose text starts with the file path.
    EXPECT_THROW(LoadScreenSaverFile(file, plainInfo, &plainProject), EEmptyShowError);
    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TScreenSaverProject> project;
    EXPECT_FALSE(ReadScreenSaver(info, project, file));
    EXPECT_EQ(project, nullptr);
    EXPECT_THAT(FMessages, ElementsAre("Error: " + file + ": The screensaver must have at least one sequence."));
    // The description alone (the configuration dialog's read) is there.
    EXPECT_TRUE(ReadScreenSaverInfo(info, file));
}

TEST_F(ScreenSaverFiles, AProjectThatFailsToLoadLeavesNoWorkingFilesAndTheProjectAsItWas)
{
    // Two small media files make the built file carry two StreamSize fields; only the second one
    // is damaged.
    for (const char* name : {"a.bin", "b.bin"}) {
        WriteFile(Out(name), std::string("media ") + name);
        FProject.MediaManager().AddMedia(Out(name), TMediaType::mtImage);
    }
    const std::string file = Out("Aurora.scr");
    BuildScreenSaver(FProject, file);
    // The second media's stream states -2^63 bytes.
    std::string bytes = ReadFile(file);
    const std::string name("\x0a\0\0\0StreamSize", 14);
    // The second search starts one byte after the first match, so it finds the second media's
    // field.
    const std::size_t at = bytes.find(name, bytes.find(name) + 1);
    ASSERT_NE(at, std::string::npos);
    // Replaces the 8 value bytes that follow the field's name.
    bytes.replace(at + name.size(), 8, std::string("\0\0\0\0\0\0\0\x80", 8));
    WriteFile(file, bytes);

    // The working folder's entries are compared sorted, because directory order is unspecified.
    std::vector<std::string> before = FolderEntries(WorkingFolder());
    TScreenSaverInfo info;
    TScreenSaverProject project;
    project.SetName("Kept");
    EXPECT_THROW(LoadScreenSaverFile(file, info, &project), Exception);
    std::vector<std::string> after = FolderEntries(WorkingFolder());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    // The failed load leaves the passed project untouched: its name stays "Kept" and no media were
    // added to it.
    EXPECT_EQ(project.Name(), "Kept");
    EXPECT_EQ(project.MediaManager().MediaCount(), 0);
}

TEST_F(ScreenSaverFiles, SetupCarriesTheInfoThenExactlyTheScreenSaverFile)
{
    const std::string scr = Out("Aurora.scr");
    BuildScreenSaver(FProject, scr);
    const std::string setup = Out("Setup_Aurora");
    BuildInstaller(FProject.ScreenSaverInfo(), scr, setup);

    const std::string bytes = ReadFile(setup);
    EXPECT_EQ(bytes.substr(0, InstallerProgram.size()), InstallerProgram);
    // The setup's trailer points at 37, the installer template's size.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Trailer(InstallerProgram.size()));

    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TApplicationDataStream> data;
    // The returned stream is left just after the description, so ReadAll yields the carried
    // screensaver file alone, as the comparison with scr shows.
    ASSERT_TRUE(ReadInstallerInfo(info, data, setup));
    EXPECT_EQ(info->ScreenSaverName, "Aurora");
    const std::string carried = ReadAll(*data);
    EXPECT_EQ(carried, ReadFile(scr));

    // The carried bytes are a screensaver file of their own.
    const std::string copy = Out("copy.scr");
    WriteFile(copy, carried);
    std::unique_ptr<TScreenSaverProject> project;
    ASSERT_TRUE(ReadScreenSaver(info, project, copy));
    EXPECT_EQ(project->Sequences().Count(), 2);

    // Anything but a screensaver file is refused, and no setup appears.
    const std::string notScr = Out("notes.txt");
    WriteFile(notScr, "just text");
    // A file without a screensaver trailer is refused with the stream's error before any setup
    // file is created.
    EXPECT_THROW(BuildInstaller(FProject.ScreenSaverInfo(), notScr, Out("Setup_Notes")), EAppstreamError);
    EXPECT_FALSE(fs::exists(Out("Setup_Notes")));
}

TEST_F(ScreenSaverFiles, SetupFromProjectIsTheSetupOfItsScreenSaverAndLeavesNoTemporaryFile)
{
    const std::string setup = Out("Setup_Aurora");
    BuildSetupFromProject(FProject, setup);
    // The intermediate screensaver file does not stay in the output folder.
    EXPECT_THAT(FolderEntries(Folder("out")), ElementsAre("Setup_Aurora"));

    // Byte for byte the setup program made from the built screensaver file,
    // also with media larger than the writers gather at once.
    std::string media(700001, '\0');
    // The bytes depend on their index, so any block written out of order would change the result.
    for (std::size_t i = 0; i < media.size(); ++i)
        media[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFile(Folder("picture.png"), media);
    FProject.MediaManager().AddMedia(Folder("picture.png"), TMediaType::mtImage);
    BuildSetupFromProject(FProject, setup);
    const std::string scr = Folder("scr") + "/Aurora.scr";
    fs::create_directories(Folder("scr"));
    BuildScreenSaver(FProject, scr);
    BuildInstaller(FProject.ScreenSaverInfo(), scr, Folder("scr") + "/Setup_Aurora");
    // The result has the same bytes as the two-step build, so BuildSetupFromProject adds nothing
    // of its own.
    EXPECT_EQ(ReadFile(setup), ReadFile(Folder("scr") + "/Setup_Aurora"));

    // Failing in either step: no temporary file, and the old setup stays.
    const std::string previous = ReadFile(setup);
    // Without the installer template, the build fails at its second step, after the screensaver
    // file was made; that file must not remain.
    fs::remove(InstallerTemplateFileName());
    EXPECT_THROW(BuildSetupFromProject(FProject, setup), EFOpenError);
    EXPECT_THAT(FolderEntries(Folder("out")), ElementsAre("Setup_Aurora"));
    WriteTemplate("Ostrelle", InstallerProgram);
    // Without the screensaver template, the build fails at its first step.
    fs::remove(ScreenSaverTemplateFileName());
    EXPECT_THROW(BuildSetupFromProject(FProject, setup), EFOpenError);
    EXPECT_THAT(FolderEntries(Folder("out")), ElementsAre("Setup_Aurora"));
    EXPECT_EQ(ReadFile(setup), previous);
}

TEST_F(ScreenSaverFiles, WaveFilesAreThePswFilesOfTheWavesFolder)
{
    // The folder comes back with a trailing slash, so file names are appended to it directly.
    EXPECT_EQ(PSSSWavesFolder(), Folder("programs") + "/System/PSSSWaves/");
    std::vector<std::string> list{"kept"};
    // ListWaveFiles appends to the list rather than replacing it, and a missing folder adds
    // nothing.
    ListWaveFiles(list); // no folder: nothing found
    EXPECT_THAT(list, ElementsAre("kept"));

    fs::create_directories(PSSSWavesFolder() + "folder.psw");
    // Only files ending in .psw, in any letter case, should count. The folder named folder.psw,
    // the file "psw" without a dot, and notes.txt must be left out.
    for (const char* name : {"Rain.psw", "Snow.PSW", "notes.txt", "psw"})
        WriteFile(PSSSWavesFolder() + name, "x");
    ListWaveFiles(list);
    EXPECT_THAT(list, UnorderedElementsAre("kept", "Rain.psw", "Snow.PSW"));
    // Found names come after what the list already held.
    EXPECT_EQ(list.front(), "kept");
}
