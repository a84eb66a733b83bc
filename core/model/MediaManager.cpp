/*
 * Keeps each media file of a project as a numbered TMedia whose content lives in its own temporary
 * working file. Adding copies the source file in, reading a project writes the stored content out
 * to a new working file, and writing streams that file back. TMediaManager owns the list and hands
 * out numbers that only count up. It also skips a file it already holds and, after each read or
 * assign, points every media back to itself. Pictures are decoded on demand through GetPicture,
 * which stamps each use and unloads the least recently used pictures until the cache fits its byte
 * limit.
 */
#include "core/model/MediaManager.h"

#include "core/platform/DateTime.h"

#include "core/persistence/PropertyBag.h"
#include "core/platform/Streams.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace nocteva {

namespace {

// The text after the last dot of the last path part; no dot, or a dot only inside a folder name,
// gives an empty extension. "a.b/pic" gives "" and "x/pic.jpeg" gives "jpeg".
std::string ExtensionOf(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return fileName.substr(dot + 1);
}

} // namespace

bool FileAgeAndSize(const std::string& fileName, double& age, std::int64_t& size)
{
    struct stat st {};
    // A folder or other non-regular file counts as not examinable, just like a missing one.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Local wall-clock time in two-second steps, as file ages are kept.
    const std::int64_t seconds = LocalWallClockSeconds(st.st_mtime) / 2 * 2;
    // The second count is already rounded down to an even number (1001 becomes 1000), so two times
    // within one two-second step compare equal in AddMedia's duplicate test.
    age = WallClockSecondsToDateTime(static_cast<double>(seconds));
    size = static_cast<std::int64_t>(st.st_size);
    return true;
}

// ---------------------------------------------------------------- TMedia

const TReflectiveClass& TMedia::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TMedia, TReflectivePersistent>(
        "TMedia", {
                      published::Integer("MediaID", &TMedia::MediaID),
                      published::Enumeration("MediaType", &TMedia::MediaType,
                                             {"mtImage", "mtMovie", "mtMusicSound"}),
                  });
    return cls;
}

TMedia::TMedia(TMediaManager* manager, TMediaType mediaType, const std::string& fileName, std::int32_t mediaId)
    : MediaID(mediaId), MediaType(mediaType), Extension(ExtensionOf(fileName)), OriginalFileName(fileName),
      FManager(manager)
{
    std::int64_t size = 0;
    // The file is checked before any working file exists, so a missing file throws without leaving
    // one behind; ENOENT is reported when errno is zero.
    if (!FileAgeAndSize(fileName, FileDate, size))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno ? errno : ENOENT));
    // Kept as 32 bits, the length the byte format registers for FileSize.
    FileSize = static_cast<std::int32_t>(size);
    TFileStream source(fileName, fmOpenRead | fmShareDenyWrite);
    // The working file is created first and its open handle is taken over by the stream, so the
    // copy lands in the file the TTempFile names.
    TFileStream target(WorkingFileName(), TAdoptedHandle{NewWorkingFile()});
    target.CopyFrom(source, 0);
}

TMedia::~TMedia() = default;

int TMedia::NewWorkingFile()
{
    int handle = -1;
    // Assigning a new TTempFile replaces the working file this media names; the handle comes back
    // through the out parameter.
    FWorkingFile = TTempFile(CreateUniqueTempFile("SCR_MEDIA", SafeExtension(Extension), &handle));
    return handle;
}

void TMedia::AssignInnerProperties(const TReflectivePersistent& source)
{
    // Only the published MediaID and MediaType travel by copy; nothing in the
    // system copies media with their content.
    TReflectivePersistent::AssignInnerProperties(source);
}

void TMedia::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    bag.ReadStringValue("Extension", Extension);
    bag.ReadStringValue("OriginalFileName", OriginalFileName);
    bag.ReadIntegerValue("FileSize", FileSize);
    bag.ReadFloatValue("FileDate", FileDate);
    // The cached picture was decoded from the old content, which a new working file now replaces.
    UnloadPicture();
    TFileStream file(WorkingFileName(), TAdoptedHandle{NewWorkingFile()});
    // The content arrives in chunks of 64 KiB: they reach the working file
    // together in large writes, straight from the read-ahead buffer of the
    // file they are read from.
    file.SetWriteBuffer(TFileStream::StreamingBuffer);
    file.SetCopyFromReadAhead(true);
    bag.ReadStream("MediaContent", file);
    // Pushes the buffered tail of the content into the working file before the stream goes away.
    file.Flush();
}

void TMedia::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.WriteStringValue("Extension", Extension);
    bag.WriteStringValue("OriginalFileName", OriginalFileName);
    bag.WriteIntegerValue("FileSize", FileSize);
    bag.WriteFloatValue("FileDate", FileDate);
    // A media without a working file still writes an empty MediaContent, so every written media
    // carries the property.
    if (WorkingFileName().empty()) {
        TMemoryStream none;
        bag.WriteStream("MediaContent", none);
        return;
    }
    TFileStream file(WorkingFileName(), fmOpenRead | fmShareDenyWrite);
    // Read in large pieces: the content leaves in chunks of 64 KiB.
    file.SetReadAhead(TFileStream::StreamingBuffer);
    bag.WriteStream("MediaContent", file);
}

void TMedia::LoadPicture()
{
    TPicture picture;
    std::string reason;
    // On failure FPicture keeps what it held; only a complete decode replaces it.
    if (!DecodePictureFile(WorkingFileName(), picture, reason))
        throw EInvalidGraphic("Invalid graphic: \"" + OriginalFileName + "\" (" + reason + ")");
    FPicture = std::move(picture);
}

void TMedia::UnloadPicture()
{
    FPicture = TPicture();
    // A stamp of -1 marks no use since the picture was unloaded.
    FLastUse = -1;
}

// ---------------------------------------------------------------- TMediaManager

const TReflectiveClass& TMediaList::StaticClass()
{
    // Stored under the plain list's class name, as the data has always had it.
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TMediaList, TReflectiveObjectList>("TReflectiveObjectList", {});
    return cls;
}

const TReflectiveClass& TMediaManager::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TMediaManager, TReflectivePersistent>("TMediaManager", {});
    return cls;
}

TMediaManager::TMediaManager() : FMediaList(std::make_unique<TMediaList>()) {}

TMediaManager::~TMediaManager() = default;

std::int32_t TMediaManager::AddMedia(const std::string& fileName, TMediaType mediaType)
{
    double age = 0;
    std::int64_t size = 0;
    const bool found = FileAgeAndSize(fileName, age, size);
    // errno is taken straight after the stat, before the loop below can change it.
    const int error = errno ? errno : ENOENT;
    if (found) {
        const auto size32 = static_cast<std::int32_t>(size);
        for (int i = 0; i < MediaCount(); ++i) {
            TMedia* m = Media(i);
            // The name must match as the same string, so the same file reached through another
            // path is added again.
            if (m->FileSize == size32 && m->FileDate == age && m->OriginalFileName == fileName)
                return m->MediaID;
        }
    }
    // Every attempt spends its number, also one whose file then cannot be
    // opened or copied; numbers only ever count up.
    if (FLastMediaId == INT32_MAX)
        throw Exception("No media number is left in this project");
    // With FLastMediaId 5, a file that cannot be opened still moves it to 6, and the next
    // successful add gets 7.
    const std::int32_t id = ++FLastMediaId;
    if (!found)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(error));
    // The TMedia constructor may still throw while opening or copying; the number is spent either
    // way.
    FMediaList->Add(std::make_unique<TMedia>(this, mediaType, fileName, id));
    return id;
}

TMedia* TMediaManager::FindMedia(std::int32_t mediaId) const
{
    int index = -1;
    return IndexOfMedia(mediaId, index) ? Media(index) : nullptr;
}

// A linear search where the first media with that number wins; index stays untouched when none
// matches.
bool TMediaManager::IndexOfMedia(std::int32_t mediaId, int& index) const
{
    for (int i = 0; i < MediaCount(); ++i) {
        if (Media(i)->MediaID == mediaId) {
            index = i;
            return true;
        }
    }
    return false;
}

int TMediaManager::MediaCount() const
{
    return FMediaList->Count();
}

TMedia* TMediaManager::Media(int index) const
{
    return FMediaList->Items(index);
}

void TMediaManager::DeleteMedia(int index)
{
    FMediaList->Delete(index);
}

std::unique_ptr<TMedia> TMediaManager::ExtractMedia(int index)
{
    return FMediaList->Extract(index);
}

void TMediaManager::InsertMedia(int index, std::unique_ptr<TMedia> media)
{
    // The owner is set again before inserting, so a media taken from another manager points to
    // this one.
    media->SetManager(this);
    FMediaList->Insert(index, std::move(media));
}

const TPicture& TMediaManager::GetPicture(TMedia& media)
{
    // A failed decode throws before the stamp and the trim, so the cache stays unchanged.
    if (!media.PictureLoaded())
        media.LoadPicture();
    media.FLastUse = NextUseStamp();
    // Trim the cache, oldest first; the picture just asked for is the newest
    // and therefore stays, however large.
    while (LoadedCount() > 1 && LoadedBytes() > PictureCacheBytes) {
        // With the 4194304-byte limit and three loaded 1024×768 pictures of 3145728 bytes each,
        // the two oldest are unloaded in turn and the newest remains.
        TMedia* oldest = nullptr;
        for (int i = 0; i < MediaCount(); ++i) {
            TMedia* m = Media(i);
            if (m->PictureLoaded() && (!oldest || m->FLastUse < oldest->FLastUse))
                oldest = m;
        }
        // The loop only runs while at least two pictures are loaded, so oldest is always set; the
        // smallest stamp loses, and that is never the media just stamped.
        oldest->UnloadPicture();
    }
    return media.Picture();
}

int TMediaManager::LoadedCount() const
{
    int n = 0;
    for (int i = 0; i < MediaCount(); ++i)
        n += Media(i)->PictureLoaded() ? 1 : 0;
    return n;
}

std::int64_t TMediaManager::LoadedBytes() const
{
    std::int64_t bytes = 0;
    for (int i = 0; i < MediaCount(); ++i) {
        const TMedia* m = Media(i);
        if (m->PictureLoaded())
            bytes += static_cast<std::int64_t>(m->Picture().Width) * m->Picture().Height * 4;
    }
    return bytes;
}

std::int64_t TMediaManager::TotalFileSize() const
{
    std::int64_t total = 0;
    for (int i = 0; i < MediaCount(); ++i)
        total += Media(i)->FileSize; // as stored: a damaged negative size shows as such
    return total;
}

void TMediaManager::LinkMedia()
{
    // Runs after the list is read or copied, so the media made there point to this manager.
    for (int i = 0; i < MediaCount(); ++i)
        Media(i)->SetManager(this);
}

void TMediaManager::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    // The source must be a TMediaManager; the cast does not check.
    const auto& other = static_cast<const TMediaManager&>(source);
    FMediaList->Assign(*other.FMediaList);
    // The counter is copied along with the list, so numbers given later stay above every copied
    // media's number.
    FLastMediaId = other.FLastMediaId;
    LinkMedia();
}

void TMediaManager::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    bag.ReadObjectValue("MediaList", *FMediaList);
    bag.ReadIntegerValue("LastMediaId", FLastMediaId);
    // Damaged data may state fewer numbers given than its media carry: the
    // next number must still be a new one, and never 0.
    FLastMediaId = std::max(FLastMediaId, 0);
    for (int i = 0; i < MediaCount(); ++i)
        FLastMediaId = std::max(FLastMediaId, Media(i)->MediaID);
    LinkMedia();
}

void TMediaManager::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.WriteObjectValue("MediaList", FMediaList.get());
    // Written after the list, the same order in which ReadInnerProperties reads it.
    bag.WriteIntegerValue("LastMediaId", FLastMediaId);
}

} // namespace nocteva
