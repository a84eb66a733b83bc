/*
 * Tests the screensaver project model against real files: saving with backups, loading and its
 * failures, sequence timing, media numbering and working files, the picture cache, embedded fonts,
 * the settings store and cleanup after signals. Every test runs in the ModelFiles fixture, which
 * registers the test sequence class and gives the test a fresh folder beside the temporary folder,
 * removed afterwards. Its helpers write raw files and solid pictures, read files back, and patch a
 * stored value in saved bytes by finding its length-prefixed name. Working files are checked by
 * snapshotting the user's working area before and after an operation.
 */
#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/RegistryPropertyBag.h"
#include "core/platform/Registry.h"
#include "core/platform/Streams.h"
#include "tests/model/ModelTestSequences.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace nocteva;
using namespace nocteva::testing_model;
namespace fs = std::filesystem;

namespace {

// An error event that does nothing, handed to every save and load that takes one; the failing-load
// test passes nullptr instead.
const TPropertyBagErrorEvent kIgnore = [](TPropertyBag&, std::uint8_t, const std::string&) {};

// The font of the fixtures, which the test main installs; no system font has
// its name, so a substitute cannot pass for it.
const std::string kFixtureFont = "Nocteva Fixture Sans";
// NOCTEVA_FIXTURES_DIR is a string literal macro joined to the rest of the path by literal
// concatenation.
const std::string kFixtureFontFile = NOCTEVA_FIXTURES_DIR "/fonts/NoctevaFixtureSans.ttf";

class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered in each SetUp, before any project holding a TUsingSequence is saved or
        // loaded.
        RegisterReflectiveClass(TUsingSequence::StaticClass());
        // Counter is static and grows for each test of the process, so the third test gets
        // "case-3" even when an earlier folder was left behind.
        Dir = fs::path(TempFolder()).parent_path() / ("case-" + std::to_string(++Counter));
        fs::create_directories(Dir);
    }
    // Removes everything the test wrote into its folder, projects, backups and pictures included.
    void TearDown() override { fs::remove_all(Dir); }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = (Dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Picture(const std::string& name, int w, int h, QRgb color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        // RGB32 stores the colour as opaque, which is why the picture tests expect 0xFF in the top
        // byte.
        image.fill(color);
        const std::string path = (Dir / name).string();
        // A failed save is only recorded; the path is returned anyway and the test goes on.
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    // What the user's working folder holds: the folders of this process and
    // of its children, with their files.
    static std::vector<std::string> TempFiles()
    {
        std::vector<std::string> names;
        // The parent of the working folder holds the folders of this process and of its children,
        // so files a forked child makes show up too.
        const fs::path user = fs::path(WorkingFolder()).parent_path();
        for (const auto& e : fs::recursive_directory_iterator(user))
            names.push_back(fs::relative(e.path(), user).string());
        // Sorted because directory iteration order is unspecified, which lets two snapshots
        // compare equal.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes with the value behind the N-th (from 0) value name NAME
    // replaced; a value follows its name directly.
    static std::string Patched(std::string bytes, const std::string& name, int occurrence, const std::string& value)
    {
        // A stored value name is one length byte, three zero bytes, then the name: "StreamSize"
        // (10 characters) is searched as "\x0A\0\0\0StreamSize".
        const std::string text = std::string(1, static_cast<char>(name.size())) + std::string(3, '\0') + name;
        std::size_t at = bytes.find(text);
        // Each search starts one byte past the previous match, so occurrence 1 is the second
        // match; once nothing is found, at stays npos.
        for (int i = 0; i < occurrence && at != std::string::npos; ++i)
            at = bytes.find(text, at + 1);
        EXPECT_NE(at, std::string::npos) << name;
        if (at != std::string::npos)
            bytes.replace(at + text.size(), value.size(), value);
        return bytes;
    }
    static std::string Little(std::uint64_t v, int size)
    {
        // Lowest byte first: Little(0x0102, 4) is "\x02\x01\0\0".
        std::string bytes;
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(v >> (8 * i));
        return bytes;
    }
    static std::unique_ptr<TUsingSequence> Sequence(std::int32_t duration, std::int32_t media = 0,
                                                    std::int32_t music = 0, std::string font = {})
    {
        // With no font given, Font stays empty, so the sequence is not a text sequence.
        auto s = std::make_unique<TUsingSequence>();
        s->SetDuration(duration);
        s->MediaID = media;
        s->MusicMediaID = music;
        s->Font = std::move(font);
        return s;
    }

    fs::path Dir;
    static inline int Counter = 0;
};

} // namespace

TEST_F(ModelFiles, ResolutionsAndDefaults)
{
    struct Case {
        TScreenResolution r;
        int w, h;
        const char* text;
    };
    // Each named resolution gives its width, height and text; the cast value expects zero sizes
    // and empty text.
    for (const Case c : {Case{TScreenResolution::sr640x480, 640, 480, "640x480"},
                         Case{TScreenResolution::sr1280x960, 1280, 960, "1280x960"},
                         Case{TScreenResolution::sr1600x1200, 1600, 1200, "1600x1200"},
                         Case{static_cast<TScreenResolution>(7), 0, 0, ""}}) {
        EXPECT_EQ(ResolutionWidth(c.r), c.w);
        EXPECT_EQ(ResolutionHeight(c.r), c.h);
        EXPECT_EQ(ResolutionText(c.r), c.text);
    }
    TScreenSaverProject p;
    EXPECT_EQ(p.Name(), "unnamed");
    // A new project counts as unsaved before its first save.
    EXPECT_TRUE(p.NeedsSaving());
    int index = -1;
    ASSERT_TRUE(p.ScreenSaverInfo().IndexOfProperty("Resolution", index));
    // The default resolution is read through the property interface, as the enum name in a
    // variant.
    EXPECT_EQ(p.ScreenSaverInfo().GetPropertyValue(index), TVariant("sr640x480"));
}

TEST_F(ModelFiles, SaveMakesTheBackupFromTheSecondSaveOn)
{
    TScreenSaverProject p;
    // The name drops only the last extension, so "Sky.night.psc" is named "Sky.night".
    p.SetFileName((Dir / "Sky.night.psc").string());
    EXPECT_EQ(p.Name(), "Sky.night");
    p.InsertSequence(-1, Sequence(5000));
    // The first save has no earlier file to keep, so no backup appears.
    p.SaveProject(kIgnore);
    EXPECT_TRUE(fs::exists(Dir / "Sky.night.psc"));
    EXPECT_FALSE(fs::exists(Dir / "Sky.night.bak"));
    EXPECT_FALSE(p.NeedsSaving());
    EXPECT_EQ(p.ScreenSaverInfo().ProductName, "Nocteva");
    EXPECT_EQ(p.ScreenSaverInfo().ProductVersion, ProgramVersion());
    const std::string first = Read((Dir / "Sky.night.psc").string());
    // The length 17 is given so the zero bytes of the expected header are compared too.
    EXPECT_EQ(first.substr(0, 17), std::string("\0\0\0\0\x09\0\0\0ClassInfo", 17));

    // Inserted after index 0, so the second save differs from the first.
    p.InsertSequence(0, Sequence(3000));
    p.SaveProject(kIgnore);
    // The backup takes the backup name of the file, extension replaced, and holds exactly the
    // bytes of the first save.
    EXPECT_EQ(Read((Dir / "Sky.night.bak").string()), first);
    // Nothing of the save is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2);

    // Opened under another file name, the project keeps its stored name.
    fs::rename(Dir / "Sky.night.psc", Dir / "renamed.psc");
    TScreenSaverProject q;
    q.LoadProject((Dir / "renamed.psc").string(), kIgnore);
    EXPECT_EQ(q.Name(), "Sky.night");
    EXPECT_EQ(q.ProjectFileName(), (Dir / "Sky.night.psc").string());
    EXPECT_EQ(q.Sequences().Count(), 2);
    // Each loaded sequence points back at the project that loaded it.
    EXPECT_EQ(q.Sequences().Items(1)->Project(), &q);
    EXPECT_FALSE(q.NeedsSaving());
}

TEST_F(ModelFiles, ASaveThatFailsKeepsTheFileAndBackupAndLaterSavesRotateThem)
{
    TScreenSaverProject p;
    p.SetFileName((Dir / "Sky.psc").string());
    // The picture is copied into the project as media, so the test can delete its sources later.
    const std::int32_t id = p.MediaManager().AddMedia(Picture("a.png", 4, 4, 0xFF0000), TMediaType::mtImage);
    p.InsertSequence(-1, Sequence(5000, id));
    p.SaveProject(kIgnore);
    const std::string first = Read((Dir / "Sky.psc").string());
    // Permissions are set to owner read-write and group read so that the check after the next save
    // can tell kept permissions from defaults.
    fs::permissions(Dir / "Sky.psc", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    p.InsertSequence(-1, Sequence(3000, id));
    p.SaveProject(kIgnore);
    const std::string second = Read((Dir / "Sky.psc").string());
    EXPECT_EQ(Read((Dir / "Sky.bak").string()), first);
    // The saved file keeps the permissions the author gave the previous one.
    EXPECT_EQ(fs::status(Dir / "Sky.psc").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The next save takes over the storage of the backup it replaces, which
    // holds more than the new file; a backup with another name as well is
    // left alone.
    while (p.Sequences().Count() > 0)
        p.DeleteSequence(0);
    // The project now holds a single short sequence, so its file is smaller than the backup about
    // to be replaced.
    p.InsertSequence(-1, Sequence(1000));
    p.SaveProject(kIgnore);
    const std::string small = Read((Dir / "Sky.psc").string());
    EXPECT_EQ(Read((Dir / "Sky.bak").string()), second);
    // The hard link shares the backup's storage; the save must not write through it, so kept.bak
    // keeps the second file while Sky.bak takes the previous one.
    fs::create_hard_link(Dir / "Sky.bak", Dir / "kept.bak");
    p.SaveProject(kIgnore);
    EXPECT_EQ(Read((Dir / "kept.bak").string()), second);
    EXPECT_EQ(Read((Dir / "Sky.bak").string()), small);
    fs::remove(Dir / "kept.bak");
    p.SaveProject(kIgnore);
    const std::string smallAgain = Read((Dir / "Sky.psc").string());
    // Saving the small project again must give the same size and start, so no trailing bytes of
    // the larger storage it took over survive.
    ASSERT_EQ(smallAgain.size(), small.size());
    EXPECT_EQ(smallAgain.substr(0, 64), small.substr(0, 64));
    TScreenSaverProject reread;
    reread.LoadProject((Dir / "Sky.psc").string(), kIgnore);
    EXPECT_EQ(reread.Sequences().Count(), 1);

    // A media whose working file went away makes the save fail: the file
    // stays as it was, and nothing else is left in the folder.
    const std::string before = Read((Dir / "Sky.psc").string());
    const std::string id2File = Picture("b.png", 4, 4, 0x00FF00);
    const std::int32_t id2 = p.MediaManager().AddMedia(id2File, TMediaType::mtImage);
    p.InsertSequence(-1, Sequence(1000, id2));
    fs::remove(id2File);
    // With both the source picture and its working copy gone, the media's data can no longer be
    // written.
    fs::remove(p.MediaManager().FindMedia(id2)->WorkingFileName());
    EXPECT_THROW(p.SaveProject(kIgnore), Exception);
    EXPECT_EQ(Read((Dir / "Sky.psc").string()), before);
    // Sorted so the listing compares independently of directory order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sky.psc", "a.png"}));
}

TEST_F(ModelFiles, AFileThatCannotBeReadLeavesTheProjectAsItWas)
{
    TScreenSaverProject p;
    p.SetName("Kept");
    p.InsertSequence(-1, Sequence(1000));
    // The length 18 keeps the zero bytes; the header is followed by a single 0xFF byte.
    const std::string damaged = File("damaged.psc", std::string("\0\0\0\0\x09\0\0\0ClassInfo\xFF", 18));
    EXPECT_THROW(p.LoadProject(damaged, kIgnore), Exception);
    EXPECT_THROW(p.LoadProject((Dir / "missing.psc").string(), kIgnore), EFOpenError);
    EXPECT_EQ(p.Name(), "Kept");
    // Neither failed load changed the name or the sequences.
    EXPECT_EQ(p.Sequences().Count(), 1);
}

TEST_F(ModelFiles, DurationsInsertionAndUseCounts)
{
    TScreenSaverProject p;
    auto first = Sequence(5000);
    first->Transition = 1000;
    // Position -1 inserts at the front; the return is the new index.
    EXPECT_EQ(p.InsertSequence(-1, std::move(first)), 0);
    // Inserting at 0 places the sequence after index 0, so it gets index 1.
    EXPECT_EQ(p.InsertSequence(0, Sequence(3000)), 1);
    // The total counts the transition: 5000 + 3000 + 1000 = 9000.
    EXPECT_EQ(p.OverallDuration(), 9000);
    // Sequence 1 starts after sequence 0 and its transition, at 1000 + 5000 = 6000 ms, which is 60
    // tenths.
    EXPECT_EQ(p.StartTimeOf(1), 6000);
    EXPECT_EQ(p.StartTimeTenths(1), 60);
    EXPECT_EQ(p.InsertSequence(-1, Sequence(10)), 0); // front
    EXPECT_EQ(p.InsertSequence(7, Sequence(20)), 3);  // beyond the end: appended

    const std::int32_t id = p.MediaManager().AddMedia(Picture("a.png", 4, 4, 0xFF0000), TMediaType::mtImage);
    p.InsertSequence(-1, Sequence(100, id));
    p.InsertSequence(-1, Sequence(100, 0, id));
    // Counted once as picture and once as music, in two sequences.
    EXPECT_EQ(p.MediaUseCount(id), 2);
    p.DeleteSequence(0);
    // The media is still named by the remaining sequence, so it stays.
    p.RemoveUnused();
    EXPECT_EQ(p.MediaManager().MediaCount(), 1);
    p.DeleteSequence(0);
    p.RemoveUnused();
    // With no sequence naming it, the media is dropped.
    EXPECT_EQ(p.MediaManager().MediaCount(), 0);
}

TEST_F(ModelFiles, MediaAreStoredOnceAndNumbersNeverReused)
{
    TMediaManager m;
    const std::string a = File("a.bin", "first file");
    const std::string b = File("b.bin", "second file");
    const std::int32_t idA = m.AddMedia(a, TMediaType::mtMusicSound);
    // The same file gives back its number whatever type is asked for.
    EXPECT_EQ(m.AddMedia(a, TMediaType::mtImage), idA);
    const std::int32_t idB = m.AddMedia(b, TMediaType::mtMovie);
    // Numbers are handed out consecutively.
    EXPECT_EQ(idB, idA + 1);
    // A changed modification time makes it another media.
    fs::last_write_time(a, fs::last_write_time(a) + std::chrono::hours(1));
    // The changed modification time makes the same path count as a new media with the next number.
    const std::int32_t idA2 = m.AddMedia(a, TMediaType::mtMusicSound);
    EXPECT_EQ(idA2, idB + 1);
    int index = -1;
    ASSERT_TRUE(m.IndexOfMedia(idA2, index));
    m.DeleteMedia(index);
    // The deleted number is not handed out again.
    EXPECT_EQ(m.AddMedia(File("c.bin", "third"), TMediaType::mtImage), idA2 + 1);
    // The sizes are the byte lengths of "first file", "second file" and "third": 10 + 11 + 5.
    EXPECT_EQ(m.TotalFileSize(), 10 + 11 + 5);
    // A damaged stored size counts as stored, never wrapped to a huge one.
    m.Media(0)->FileSize = -1;
    // Sizes are summed as signed values, so -1 + 11 + 5 = 15.
    EXPECT_EQ(m.TotalFileSize(), -1 + 11 + 5);
    m.Media(0)->FileSize = 10;
    // An attempt that fails spends its number all the same.
    EXPECT_THROW(m.AddMedia((Dir / "missing.bin").string(), TMediaType::mtImage), EFOpenError);
    // A folder cannot be opened as a media file either.
    EXPECT_THROW(m.AddMedia(Dir.string(), TMediaType::mtImage), EFOpenError);
    // The number after c.bin is idA2 + 1, and the two failed attempts used idA2 + 2 and idA2 + 3.
    EXPECT_EQ(m.LastMediaId(), idA2 + 3);
    EXPECT_EQ(m.AddMedia(File("d.bin", "fourth"), TMediaType::mtImage), idA2 + 4);

    // Working files carry the stored extension inside the working folder.
    const TMedia* media = m.FindMedia(idB);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(fs::path(media->WorkingFileName()).parent_path(), fs::path(WorkingFolder()));
    // The working file name starts with SCR_MEDIA and keeps the extension of the source.
    EXPECT_EQ(fs::path(media->WorkingFileName()).filename().string().substr(0, 9), "SCR_MEDIA");
    EXPECT_EQ(fs::path(media->WorkingFileName()).extension(), ".bin");
    // The working file holds a copy of the source bytes.
    EXPECT_EQ(Read(media->WorkingFileName()), "second file");
}

TEST_F(ModelFiles, DamagedLastMediaIdNeverLeadsToANumberInUse)
{
    TMemoryStream stream;
    {
        TMediaManager m;
        m.AddMedia(File("a.bin", "first"), TMediaType::mtImage);
        m.AddMedia(File("b.bin", "second"), TMediaType::mtImage);
        m.SaveToStream(stream);
    }
    // The saved stream's bytes are copied into a string so each case can patch its own copy.
    const std::string saved(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
    struct Case {
        std::int32_t stored;
        std::int32_t next; // the number the next media gets
    };
    for (const Case c : {Case{1, 3}, Case{-5, 3}, Case{INT32_MIN, 3}, Case{40, 41}}) {
        // The value goes out as four bytes, lowest first: -5 is FB FF FF FF.
        const std::string damaged = Patched(saved, "LastMediaId", 0, Little(static_cast<std::uint32_t>(c.stored), 4));
        TMemoryStream in;
        in.WriteBuffer(damaged.data(), static_cast<std::int64_t>(damaged.size()));
        // Rewound so LoadFromStream reads from the start.
        in.SetPosition(0);
        TMediaManager m;
        ASSERT_TRUE(m.LoadFromStream(in));
        ASSERT_EQ(m.MediaCount(), 2);
        // Stored values 1, -5 and INT32_MIN still give 3, while 40 is kept and gives 41.
        EXPECT_EQ(m.AddMedia(File("c.bin", "third"), TMediaType::mtImage), c.next) << c.stored;
    }
    // All numbers given: nothing wraps round to numbers in use.
    TMemoryStream in;
    const std::string full = Patched(saved, "LastMediaId", 0, Little(INT32_MAX, 4));
    in.WriteBuffer(full.data(), static_cast<std::int64_t>(full.size()));
    in.SetPosition(0);
    TMediaManager m;
    ASSERT_TRUE(m.LoadFromStream(in));
    // At INT32_MAX no number is left; the add throws and changes neither the last number nor the
    // count.
    EXPECT_THROW(m.AddMedia(File("c.bin", "third"), TMediaType::mtImage), Exception);
    EXPECT_EQ(m.LastMediaId(), INT32_MAX);
    EXPECT_EQ(m.MediaCount(), 2);
}

TEST_F(ModelFiles, HostileExtensionsStayInTheTemporaryFolder)
{
    for (const std::string ext : {"../x", "a/b", "..", "/etc/passwd", "pn\ng", "ok"}) {
        TMedia media;
        media.Extension = ext;
        TMemoryStream stream;
        {
            // Write a media with that stored extension and read it back.
            TMediaManager m;
            const std::int32_t id = m.AddMedia(File("src.dat", "data"), TMediaType::mtImage);
            // The extension is changed after the add, so only the stored value differs from a
            // normal media.
            m.FindMedia(id)->Extension = ext;
            m.SaveToStream(stream);
        }
        stream.SetPosition(0);
        TMediaManager back;
        ASSERT_TRUE(back.LoadFromStream(stream));
        const TMedia* read = back.Media(0);
        // Loading keeps the stored extension as it is, yet the working file is placed directly in
        // the working folder as a regular file without '/' in its name.
        EXPECT_EQ(read->Extension, ext); // the stored value is kept as it is
        const fs::path working(read->WorkingFileName());
        EXPECT_EQ(working.parent_path(), fs::path(WorkingFolder())) << ext;
        EXPECT_TRUE(fs::is_regular_file(working)) << ext;
        EXPECT_EQ(working.filename().string().find('/'), std::string::npos);
    }
}

TEST_F(ModelFiles, PictureCacheKeepsAtMost4MiBAndTheNewestPicture)
{
    TMediaManager m;
    // 1024 x 768 x 4 bytes = 3 MiB of pixels each.
    TMedia& a = *m.FindMedia(m.AddMedia(Picture("a.png", 1024, 768, 0xFF0000), TMediaType::mtImage));
    TMedia& b = *m.FindMedia(m.AddMedia(Picture("b.bmp", 1024, 768, 0x00FF00), TMediaType::mtImage));
    EXPECT_EQ(m.GetPicture(a).Pixel(0, 0), 0xFFFF0000u);
    // Loading b's 3 MiB picture next to a's would pass 4 MiB, so a's picture is released and its
    // last use reset to -1.
    m.GetPicture(b);
    EXPECT_FALSE(a.PictureLoaded());
    EXPECT_EQ(a.LastUse(), -1);
    EXPECT_TRUE(b.PictureLoaded());
    m.GetPicture(a);
    EXPECT_TRUE(a.PictureLoaded());
    EXPECT_FALSE(b.PictureLoaded());
    // Loading a again released b, so one picture of 3 * 1024 * 1024 = 3145728 bytes remains.
    EXPECT_EQ(m.LoadedCount(), 1);
    EXPECT_EQ(m.LoadedBytes(), 3 * 1024 * 1024);

    // A file that is not a picture is still accepted as media; only decoding it fails.
    TMedia& broken = *m.FindMedia(m.AddMedia(File("broken.png", "not a picture"), TMediaType::mtImage));
    EXPECT_THROW(m.GetPicture(broken), EInvalidGraphic);
}

TEST_F(ModelFiles, PicturesDecodeInTheCommonFormats)
{
    TMediaManager m;
    for (const char* ext : {"png", "bmp", "jpg", "ico"}) {
        TMedia& media = *m.FindMedia(
            m.AddMedia(Picture(std::string("p.") + ext, 16, 12, 0x0000FF), TMediaType::mtImage));
        const TPicture& image = m.GetPicture(media);
        EXPECT_EQ(image.Width, 16) << ext;
        EXPECT_EQ(image.Height, 12) << ext;
        // Every lossless format decodes to the same words.
        if (std::string(ext) != "jpg") {
            // The blue fill decodes as opaque blue.
            EXPECT_EQ(image.Pixel(15, 11), 0xFF0000FFu) << ext;
        }
    }
    // A 1 x 1 GIF (Qt reads GIF but cannot write it).
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00"
                          "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                          43);
    // The GIF bytes pass through File unchanged; only the decoded size is checked.
    TMedia& g = *m.FindMedia(m.AddMedia(File("p.gif", gif), TMediaType::mtImage));
    EXPECT_EQ(m.GetPicture(g).Width, 1);
    EXPECT_EQ(m.GetPicture(g).Height, 1);
}

TEST_F(ModelFiles, FontsFollowTheTextSequencesAndKeepTheirData)
{
    TScreenSaverProject p;
    p.SetFileName((Dir / "Fonts.psc").string());
    p.InsertSequence(-1, Sequence(100, 0, 0, kFixtureFont));
    // The same font in lower case: the save embeds one font for both spellings.
    p.InsertSequence(-1, Sequence(100, 0, 0, "nocteva fixture sans"));
    p.SaveProject(kIgnore);
    // The font list is built during the save.
    ASSERT_EQ(p.FontManager().FontCount(), 1);

    TScreenSaverProject q;
    q.LoadProject((Dir / "Fonts.psc").string(), kIgnore);
    ASSERT_EQ(q.FontManager().FontCount(), 1);
    const TEmbeddedFont* font = q.FontManager().Fonts(0);
    ASSERT_TRUE(font->IsEmbedded());
    EXPECT_EQ(fs::path(font->FontFile()).filename().string().substr(0, 8), "EMB_FNT_");
    // Loading installs the embedded font so it can be found by name.
    EXPECT_TRUE(font->Installed());
    std::string systemFile;
    ASSERT_TRUE(QueryFontFile(kFixtureFont, systemFile));
    // equivalent compares the files themselves, so another path to the fixture font also passes.
    EXPECT_TRUE(fs::equivalent(systemFile, kFixtureFontFile)) << systemFile;
    EXPECT_TRUE(Read(font->FontFile()) == Read(kFixtureFontFile)) << "the embedded data is not the fixture's";
    // The path is kept because the font entry goes away with the last text sequence.
    const std::string fontFile = font->FontFile();

    // Without text sequences no font remains in the file.
    q.DeleteSequence(1);
    q.DeleteSequence(0);
    q.SaveProject(kIgnore);
    EXPECT_EQ(q.FontManager().FontCount(), 0);
    // Saving without text sequences removes the font's working file as well.
    EXPECT_FALSE(fs::exists(fontFile));
}

// FontUseCount compares names exactly; the save still keeps one font per
// name however its sequences spell it.
TEST_F(ModelFiles, FontNamesCompareWithoutRegardToCase)
{
    // What a reload of the saved file finds: the number of fonts, and
    // whether the first carries data.
    const auto reloaded = [](const TScreenSaverProject& p) {
        TScreenSaverProject q;
        // Reloads the file the project last saved, in a project of its own.
        q.LoadProject(p.ProjectFileName(), kIgnore);
        return std::make_pair(q.FontManager().FontCount(),
                              q.FontManager().FontCount() > 0 && q.FontManager().Fonts(0)->IsEmbedded());
    };

    // The font of a text renamed in another spelling.
    TScreenSaverProject p;
    p.SetFileName((Dir / "Renamed.psc").string());
    p.InsertSequence(-1, Sequence(100, 0, 0, kFixtureFont));
    p.SaveProject(kIgnore);
    ASSERT_EQ(p.FontManager().FontCount(), 1);
    // What was written is what the font says of itself.
    EXPECT_TRUE(p.FontManager().Fonts(0)->IsEmbedded());
    // Items gives the base type; the cast reaches the Font field of the test sequence.
    static_cast<TUsingSequence*>(p.Sequences().Items(0))->Font = "NOCTEVA FIXTURE SANS";
    EXPECT_EQ(p.FontUseCount(kFixtureFont), 0);
    EXPECT_EQ(p.FontUseCount("NOCTEVA FIXTURE SANS"), 1);
    // FontUseCount finds no exact match for the old spelling, yet FontInUse still finds it in use.
    EXPECT_TRUE(p.FontInUse(kFixtureFont));
    p.SaveProject(kIgnore);
    ASSERT_EQ(p.FontManager().FontCount(), 1);
    // After the save the font carries the spelling of the remaining sequence.
    EXPECT_EQ(p.FontManager().Fonts(0)->Name, "NOCTEVA FIXTURE SANS");
    EXPECT_EQ(reloaded(p), std::make_pair(1, true));

    // Two spellings, the first deleted.
    TScreenSaverProject two;
    two.SetFileName((Dir / "Two.psc").string());
    two.InsertSequence(-1, Sequence(100, 0, 0, kFixtureFont));
    two.InsertSequence(-1, Sequence(100, 0, 0, "NOCTEVA FIXTURE SANS"));
    two.SaveProject(kIgnore);
    // Exact comparison: the lower-case spelling matches neither sequence.
    EXPECT_EQ(two.FontUseCount("nocteva fixture sans"), 0);
    EXPECT_EQ(two.FontUseCount(kFixtureFont), 1);
    EXPECT_EQ(two.FontManager().FontCount(), 1);
    two.DeleteSequence(0);
    two.SaveProject(kIgnore);
    // With the first spelling deleted, the file still carries one font with its data.
    EXPECT_EQ(reloaded(two), std::make_pair(1, true));
    int index = -1;
    // Lookup by name ignores case, so a mixed spelling finds index 0.
    EXPECT_TRUE(two.FontManager().IndexOfFont("nocteva fixture SANS", index));
    EXPECT_EQ(index, 0);
}

TEST_F(ModelFiles, ALoadThatFailsRemovesTheWorkingFilesItMade)
{
    TScreenSaverProject p;
    p.SetFileName((Dir / "Whole.psc").string());
    const std::int32_t a = p.MediaManager().AddMedia(File("a.bin", "first media"), TMediaType::mtImage);
    const std::int32_t b = p.MediaManager().AddMedia(File("b.bin", "second media"), TMediaType::mtMusicSound);
    p.InsertSequence(-1, Sequence(100, a, b, kFixtureFont));
    p.SaveProject(kIgnore);
    const std::string whole = Read(p.ProjectFileName());

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"the second stream states -2^63 bytes", Patched(whole, "StreamSize", 1, Little(std::uint64_t{1} << 63, 8))},
        {"the second stream states -1 bytes", Patched(whole, "StreamSize", 1, Little(~std::uint64_t{0}, 8))},
        {"cut inside the font data", whole.substr(0, whole.size() - 1000)},
    };
    for (const Case& c : cases) {
        const std::string damaged = File("damaged.psc", c.bytes);
        const auto before = TempFiles();
        TScreenSaverProject q;
        // No error event is given here.
        EXPECT_THROW(q.LoadProject(damaged, nullptr), Exception) << c.what;
        // Any working file made for media or font before the failure has been removed again.
        EXPECT_EQ(TempFiles(), before) << c.what;
        // The failed load leaves no media in the project.
        EXPECT_EQ(q.MediaManager().MediaCount(), 0) << c.what;
    }
}

TEST_F(ModelFiles, SettingsStoreKeepsObjectsUnderTheirKeys)
{
    const std::string key = "Software\\Karvelo\\Nocteva\\CurrentUserInfo";
    TPersonalInfo empty;
    // Even an empty object writes one key per property under Properties.
    empty.SaveToRegistry(key, TRootKey::CurrentUser);
    TRegistry registry;
    // The key names come back sorted.
    EXPECT_EQ(registry.SubKeyNames(key + "\\Properties"),
              (std::vector<std::string>{"City", "Country", "EMail", "FirstName", "LastName", "Phone", "Street",
                                        "ZIP"}));
    EXPECT_TRUE(registry.ValueExists(key + "\\Properties\\zip", "value")); // names ignore case
    // The subobject's key is made only when it has something to write.
    EXPECT_FALSE(registry.KeyExists(key + "\\InnerProperties"));          // nothing written, no key

    TPersonalInfo me;
    me.LastName = "Müller";
    me.City = "Köln";
    me.SaveToRegistry(key, TRootKey::CurrentUser);
    TPersonalInfo back;
    // The key path is given in lower case, which still finds the values.
    ASSERT_TRUE(back.LoadFromRegistry("software\\karvelo\\nocteva\\currentuserinfo", TRootKey::CurrentUser));
    EXPECT_EQ(back.LastName, "Müller");
    EXPECT_EQ(back.City, "Köln");

    TPersonalInfo untouched;
    untouched.City = "x";
    // A missing key returns false and leaves the object as it was.
    EXPECT_FALSE(untouched.LoadFromRegistry("Software\\Karvelo\\Nocteva\\Nobody", TRootKey::CurrentUser));
    EXPECT_EQ(untouched.City, "x");

    // A value of another type than expected is an error of its own.
    registry.WriteString(key + "\\ClassInfo", "IsNIL", "0");
    EXPECT_THROW(back.LoadFromRegistry(key, TRootKey::CurrentUser), ERegistryException);

    // Display options are kept per screensaver name.
    TScreenSaverInfo info;
    info.ScreenSaverName = "Aquarium";
    info.UserProperties().InterpolateToFullscreen = true;
    // Stored under the screensaver's name, so "Aquarium 2" is a separate entry with the default.
    info.SaveUserProperties();
    TScreenSaverInfo same, other;
    same.ScreenSaverName = "Aquarium";
    other.ScreenSaverName = "Aquarium 2";
    same.LoadUserProperties();
    other.LoadUserProperties();
    EXPECT_TRUE(same.UserProperties().InterpolateToFullscreen);
    EXPECT_FALSE(other.UserProperties().InterpolateToFullscreen);
}

TEST_F(ModelFiles, ATerminatingSignalLeavesNoWorkingFiles)
{
    // A project with media and a font, saved, is loaded by a child process
    // that is then ended by SIGTERM.
    TScreenSaverProject p;
    p.SetFileName((Dir / "Signal.psc").string());
    const std::int32_t id = p.MediaManager().AddMedia(Picture("s.png", 8, 8, 0x123456), TMediaType::mtImage);
    p.InsertSequence(-1, Sequence(100, id, 0, kFixtureFont));
    p.SaveProject(kIgnore);
    // Snapshot taken after the save, so only what the child's load makes counts.
    const auto before = TempFiles();

    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        int ready[2];
        // The pipe tells the parent when the child has finished loading.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Allocated and never freed, because the child never leaves this block normally.
            auto* loaded = new TScreenSaverProject(); // never destroyed: the signal ends the child
            loaded->LoadProject((Dir / "Signal.psc").string(), kIgnore);
            const char ok = loaded->MediaManager().MediaCount() == 1 && loaded->FontManager().FontCount() == 1;
            (void)!::write(ready[1], &ok, 1);
            // Waits until the signal ends the child.
            for (;;)
                ::pause();
        }
        char ok = 0;
        // Blocks until the child reports, so the signal never arrives during the load.
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_TRUE(ok);
        // The child's load made working files, so the later check is not trivially true.
        EXPECT_GT(TempFiles().size(), before.size());
        ::kill(child, sig);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must die by that very signal, not exit on its own.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        // The files the child made are gone once it has died.
        EXPECT_EQ(TempFiles(), before) << "signal " << sig;
        ::close(ready[0]);
        ::close(ready[1]);
    }
}
