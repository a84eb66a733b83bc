/*
 * Holds the screensaver's data model: a fixed table of screen resolutions, the reflective
 * descriptions through which the personal data, user settings, screensaver description and project
 * are read and written, and the project's own operations. A project owns its description, sequence
 * list, media manager and font manager, and each sequence is linked back to it. Loading reads into
 * a fresh project and swaps the owned parts in only on success. Saving stamps the description,
 * rebuilds the font list from the text sequences, drops unused media and fonts, then writes a
 * staged file that replaces the project file while the old one becomes the backup.
 */
#include "core/model/ScreenSaverModel.h"

#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/SetupInstall.h"
#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/PropertyBag.h"
#include "core/persistence/ReadFailure.h"
#include "core/persistence/RegistryPropertyBag.h"
#include "core/platform/StagedFile.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"
#include "core/translation/MessageRoutines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef NOCTEVA_VERSION
// Used when the build defines no version, so ProgramVersion always has a value to give and to
// write into saved projects.
#define NOCTEVA_VERSION "0.0.0"
#endif

namespace nocteva {

// ---------------------------------------------------------------- resolutions

namespace {

struct TResolutionInfo {
    int Width, Height;
    const char* Text;
};

// Indexed by the resolution's integer value, so row i serves value i; ResolutionNames lists the
// same resolutions in the same order.
constexpr TResolutionInfo kResolutions[] = {
    {640, 480, "640x480"}, {800, 600, "800x600"}, {1024, 768, "1024x768"},
    {1280, 960, "1280x960"}, {1600, 1200, "1600x1200"},
};

// Gives null for any value outside the five rows, such as 7 read from damaged data, so the
// accessors below answer 0 or an empty text instead of reading past the table.
const TResolutionInfo* Info(TScreenResolution r)
{
    const auto i = static_cast<std::int32_t>(r);
    return (i >= 0 && i < 5) ? &kResolutions[i] : nullptr;
}

} // namespace

int ResolutionWidth(TScreenResolution r)
{
    return Info(r) ? Info(r)->Width : 0;
}

int ResolutionHeight(TScreenResolution r)
{
    return Info(r) ? Info(r)->Height : 0;
}

std::string ResolutionText(TScreenResolution r)
{
    return Info(r) ? Info(r)->Text : "";
}

// Built once on first use and passed to the Resolution enumeration property as its names, position
// for position with the enumeration's values.
const std::vector<std::string>& ResolutionNames()
{
    static const std::vector<std::string> names = {"sr640x480", "sr800x600", "sr1024x768", "sr1280x960",
                                                   "sr1600x1200"};
    return names;
}

// A function-local static, so the text is made once and the reference handed out stays valid.
const std::string& ProgramVersion()
{
    static const std::string version = NOCTEVA_VERSION;
    return version;
}

// ---------------------------------------------------------------- small classes

const TReflectiveClass& TPersonalInfo::StaticClass()
{
    using published::String;
    // Built once on first call; each entry ties a property name to the member that is read and
    // written under it.
    static const TReflectiveClass cls = TReflectiveClass::Make<TPersonalInfo, TReflectivePersistent>(
        "TPersonalInfo", {
                             String("LastName", &TPersonalInfo::LastName),
                             String("FirstName", &TPersonalInfo::FirstName),
                             String("Street", &TPersonalInfo::Street),
                             String("ZIP", &TPersonalInfo::ZIP),
                             String("City", &TPersonalInfo::City),
                             String("Country", &TPersonalInfo::Country),
                             String("Phone", &TPersonalInfo::Phone),
                             String("EMail", &TPersonalInfo::EMail),
                         });
    return cls;
}

const TReflectiveClass& TScreenSaverUserProperties::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TScreenSaverUserProperties, TReflectivePersistent>(
        "TScreenSaverUserProperties",
        {
            published::Boolean("UseStandardResolution", &TScreenSaverUserProperties::UseStandardResolution),
            published::Boolean("InterpolateToFullscreen", &TScreenSaverUserProperties::InterpolateToFullscreen),
        });
    return cls;
}

// ---------------------------------------------------------------- TScreenSaverInfo

const TReflectiveClass& TScreenSaverInfo::StaticClass()
{
    using namespace published;
    // CreatorInfo goes through SetCreatorInfo, so reading fills the owned personal data instead of
    // replacing the object.
    static const TReflectiveClass cls = TReflectiveClass::Make<TScreenSaverInfo, TReflectivePersistent>(
        "TScreenSaverInfo",
        {
            Float("CreationDate", &TScreenSaverInfo::CreationDate),
            Object<TScreenSaverInfo, TPersonalInfo>("CreatorInfo", &TScreenSaverInfo::CreatorInfo,
                                                    &TScreenSaverInfo::SetCreatorInfo),
            String("CreatorLicense", &TScreenSaverInfo::CreatorLicense),
            String("ProductName", &TScreenSaverInfo::ProductName),
            String("ProductVersion", &TScreenSaverInfo::ProductVersion),
            Enumeration("Resolution", &TScreenSaverInfo::Resolution, ResolutionNames()),
            String("ScreenSaverName", &TScreenSaverInfo::ScreenSaverName),
        });
    return cls;
}

// The personal data and user settings are always allocated here, so SetCreatorInfo and the
// user-property calls never meet a null owner.
TScreenSaverInfo::TScreenSaverInfo()
    : CreationDate(NowAsDateTime()), ScreenSaverName(TranslateText("txtScreensaverDefaultName")),
      FCreatorInfo(std::make_unique<TPersonalInfo>()),
      FUserProperties(std::make_unique<TScreenSaverUserProperties>())
{
}

TScreenSaverInfo::~TScreenSaverInfo() = default;

// A null source is ignored; otherwise the contents are copied into the owned object and the caller
// keeps its own.
void TScreenSaverInfo::SetCreatorInfo(const TPersonalInfo* info)
{
    if (info)
        FCreatorInfo->Assign(*info);
}

// The key includes ScreenSaverName, so screensavers with different names keep separate settings,
// and a renamed screensaver no longer finds those stored under its old name.
std::string TScreenSaverInfo::UserPropertiesKey() const
{
    return "Software\\Karvelo\\Nocteva\\ScreenSavers\\" + ScreenSaverName + "\\UserProperties";
}

void TScreenSaverInfo::LoadUserProperties()
{
    // Read from the current user's branch, the same root SaveUserProperties writes to.
    FUserProperties->LoadFromRegistry(UserPropertiesKey(), TRootKey::CurrentUser);
}

void TScreenSaverInfo::SaveUserProperties() const
{
    FUserProperties->SaveToRegistry(UserPropertiesKey(), TRootKey::CurrentUser);
}

// ---------------------------------------------------------------- TScreenSaverProject

const TReflectiveClass& TScreenSaverProject::StaticClass()
{
    using namespace published;
    // MediaManager and Sequences are read-only: reading fills the objects the project already
    // owns. ScreenSaverInfo goes through SetScreenSaverInfo, which copies.
    static const TReflectiveClass cls = TReflectiveClass::Make<TScreenSaverProject, TReflectivePersistent>(
        "TScreenSaverProject",
        {
            ReadOnlyObject<TScreenSaverProject, TMediaManager>(
                "MediaManager", +[](const TScreenSaverProject& p) -> TReflectivePersistent* {
                    return &p.MediaManager();
                }),
            String("Name", &TScreenSaverProject::Name, &TScreenSaverProject::SetName),
            Object<TScreenSaverProject, TScreenSaverInfo>(
                "ScreenSaverInfo",
                +[](const TScreenSaverProject& p) -> TReflectivePersistent* { return &p.ScreenSaverInfo(); },
                &TScreenSaverProject::SetScreenSaverInfo),
            ReadOnlyObject<TScreenSaverProject, TSequenceList>(
                "Sequences",
                +[](const TScreenSaverProject& p) -> TReflectivePersistent* { return &p.Sequences(); }),
        });
    return cls;
}

TScreenSaverProject::TScreenSaverProject()
    : FScreenSaverInfo(std::make_unique<TScreenSaverInfo>()), FSequences(std::make_unique<TSequenceList>()),
      FMediaManager(std::make_unique<TMediaManager>()), FFontManager(std::make_unique<TEmbeddedFontManager>())
{
}

TScreenSaverProject::~TScreenSaverProject()
{
    // Sequences go before the media and fonts they refer to.
    FSequences.reset();
}

// Null is ignored; otherwise the description is copied into the owned one, keeping the pointer the
// project holds.
void TScreenSaverProject::SetScreenSaverInfo(const TScreenSaverInfo* info)
{
    if (info)
        FScreenSaverInfo->Assign(*info);
}

// The project's name is the description's ScreenSaverName, so both always change together.
std::string TScreenSaverProject::Name() const
{
    return FScreenSaverInfo->ScreenSaverName;
}

void TScreenSaverProject::SetName(const std::string& name)
{
    FScreenSaverInfo->ScreenSaverName = name;
}

// A slash is added only when the folder lacks one; for folder "/home/u/p" and base name "Stars"
// the result is "/home/u/p/Stars.psc".
std::string TScreenSaverProject::ProjectFileName() const
{
    std::string folder = FFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // The name comes from the file: it must not lead out of the folder.
    return folder + SafeScreenSaverBaseName(Name()) + ".psc";
}

std::string TScreenSaverProject::BackupFileName() const
{
    std::string name = ProjectFileName();
    // Cuts the four characters of ".psc" that ProjectFileName always appends:
    // "/home/u/p/Stars.psc" becomes "/home/u/p/Stars.bak".
    return name.substr(0, name.size() - 4) + ".bak";
}

void TScreenSaverProject::LinkSequences()
{
    // Each sequence is pointed back at this project; needed after the owned parts are swapped in
    // from another project, whose sequences would otherwise still refer to it.
    for (int i = 0; i < FSequences->Count(); ++i)
        FSequences->Items(i)->SetProject(this);
}

bool TScreenSaverProject::LoadProjectFromStream(TStream& stream, const TPropertyBagErrorEvent& onError)
{
    // Read into a new project first: data that cannot be read leaves this
    // project as it was, and the working files and fonts of what was read
    // before the failure go with the new one.
    TScreenSaverProject loaded;
    if (!loaded.LoadFromStream(stream, onError))
        return false;
    // After these swaps the temporary project holds this project's former contents and frees them
    // as it leaves scope.
    std::swap(FScreenSaverInfo, loaded.FScreenSaverInfo);
    std::swap(FSequences, loaded.FSequences);
    std::swap(FMediaManager, loaded.FMediaManager);
    std::swap(FFontManager, loaded.FFontManager);
    // The sequences were read by the temporary project and were linked to it.
    LinkSequences();
    return true;
}

std::string NotAProjectText()
{
    return std::string("is not a ") + kProductName + " project";
}

void TScreenSaverProject::LoadProject(const std::string& fileName, const TPropertyBagErrorEvent& onError)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    // Only data that starts with a byte-format object at offset 0 counts as a project; anything
    // else fails before any reading.
    if (!IsObjectStartAt(stream, 0))
        throw EWrongFileKind(NotAProjectText());
    // The check above moved the position; reading must begin from the first byte.
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.SetReadAhead(TFileStream::StreamingBuffer);
    // Failure leaves the project untouched, the folder and flags included, since they are set only
    // after this.
    if (!LoadProjectFromStream(stream, onError))
        throw EReadError();
    const std::size_t slash = fileName.find_last_of('/');
    // "/a/b.psc" gives "/a", "/b.psc" gives "/", and "b.psc" without a slash gives ".".
    FFolder = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash == 0 ? 1 : slash);
    FHasFile = true;
    FModified = false;
}

void TScreenSaverProject::SetFileName(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    // The name is the base without its last extension: "/x/My.show.psc" gives the name "My.show"
    // and the folder "/x".
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base = base.substr(0, dot);
    SetName(base);
    FFolder = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash == 0 ? 1 : slash);
}

void TScreenSaverProject::SaveProject(const TPropertyBagErrorEvent& onError)
{
    // Stamped before writing, so the saved description names the program and time of this save.
    FScreenSaverInfo->CreationDate = NowAsDateTime();
    FScreenSaverInfo->ProductName = kProductName;
    FScreenSaverInfo->ProductVersion = ProgramVersion();

    // The font list is rebuilt from the text sequences: one font per name
    // (names compared without regard to case), under the spelling of the
    // first sequence that uses it, so the exact count below keeps it. A font
    // that came with the project keeps its data, so it is not replaced by
    // whatever the system would substitute for its name here.
    std::vector<std::unique_ptr<TEmbeddedFont>> earlierFonts;
    // The list is emptied first and refilled in the order the sequences first use each font.
    while (FFontManager->FontCount() > 0)
        earlierFonts.push_back(FFontManager->ExtractFont(0));
    for (int i = 0; i < FSequences->Count(); ++i) {
        const TSequence* s = FSequences->Items(i);
        int index = -1;
        // Non-text sequences are skipped, and so is a font name the rebuilt list already holds.
        if (!s->IsTextSequence() || FFontManager->IndexOfFont(s->FontName(), index))
            continue;
        const auto same = std::find_if(earlierFonts.begin(), earlierFonts.end(), [&](const auto& font) {
            return SameTextUtf8(font->Name, s->FontName());
        });
        if (same == earlierFonts.end()) {
            // No earlier font of that name: the font is added by name alone.
            FFontManager->AddFont(s->FontName());
            continue;
        }
        (*same)->Name = s->FontName();
        FFontManager->InsertFont(FFontManager->FontCount(), std::move(*same));
        earlierFonts.erase(same);
    }
    // Drops media no sequence uses, and fonts whose exact name no text sequence uses, before
    // anything is written.
    RemoveUnused();

    // The new file is written completely under a temporary name beside the
    // project first. Only then does the previous file become the backup (by
    // renaming: it is the same bytes a copy would hold, without writing them
    // again) and the new file take the project's name. A save that fails on
    // the way leaves the previous file as it was; at no moment is there
    // neither a complete project file nor its backup.
    const std::string projectFile = ProjectFileName();
    const std::string backupFile = BackupFileName();
    struct stat previous {};
    // Only when a project file exists is there a file to become the backup and a mode to carry
    // over.
    const bool hadFile = ::stat(projectFile.c_str(), &previous) == 0;
    TStagedFile staged(projectFile);
    // The backup of the save before is about to be replaced: its storage
    // takes the new file instead of being given back while new storage is
    // taken (writing over what the file system holds costs a fraction of
    // both). Only a plain file of ours with no other name that we may write
    // is taken so; it is opened before it is moved, so that what is checked
    // is what is written.
    int reused = hadFile ? ::open(backupFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (reused >= 0) {
        struct stat backup {};
        // Any failed check, or a failed rename, closes the handle and falls back to a fresh file;
        // after a successful rename the handle and the staged path name the same file.
        if (::fstat(reused, &backup) != 0 || !S_ISREG(backup.st_mode) || backup.st_nlink != 1 ||
            backup.st_uid != ::geteuid() || std::rename(backupFile.c_str(), staged.Path().c_str()) != 0) {
            ::close(reused);
            reused = -1;
        }
    }
    {
        // The adopted handle writes over the former backup's bytes from its start.
        std::unique_ptr<TFileStream> out =
            reused >= 0 ? std::make_unique<TFileStream>(staged.Path(), TAdoptedHandle{reused})
                        : std::make_unique<TFileStream>(staged.Path(), fmCreate);
        // Small items gather; media chunks go from their working files'
        // read-ahead buffers into the same large writes.
        out->SetWriteBuffer(TFileStream::StreamingBuffer);
        out->SetCopyFromReadAhead(true);
        SaveToStream(*out, onError);
        // The position after writing is the new length; it is taken before Flush empties the write
        // buffer.
        const std::int64_t end = out->Seek(0, TSeekOrigin::soCurrent);
        out->Flush();
        // A reused file may be longer than the new data: a former 10 MB backup under 8 MB of new
        // data would keep 2 MB of old bytes without this cut.
        if (reused >= 0)
            out->SetSize(end);
    }
    if (hadFile)
        ::chmod(staged.Path().c_str(), previous.st_mode & 07777);
    // An empty backup name means there is no earlier file to keep.
    staged.Commit(hadFile ? backupFile : std::string());
    FHasFile = true;
    FModified = false;
}

std::int64_t TScreenSaverProject::OverallDuration() const
{
    // The start time one past the last sequence is the sum over all sequences.
    return StartTimeOf(FSequences->Count());
}

std::int64_t TScreenSaverProject::StartTimeOf(int index) const
{
    // Each sequence before INDEX adds its duration and its transition; an INDEX past the end
    // counts all of them. Two sequences of 5000+1000 and 3000+500 give StartTimeOf(1) = 6000 and
    // an overall 9500.
    std::int64_t total = 0;
    for (int i = 0; i < index && i < FSequences->Count(); ++i) {
        const TSequence* s = FSequences->Items(i);
        total += s->Duration();
        total += s->TransitionDuration();
    }
    return total;
}

std::int64_t TScreenSaverProject::StartTimeTenths(int index) const
{
    // Milliseconds to tenths, truncated: 6000 gives 60, 1999 gives 19.
    return StartTimeOf(index) * 10 / 1000;
}

int TScreenSaverProject::AddMediaSequence(int afterIndex, const std::string& fileName, const char* className,
                                          int mediaType)
{
    const TReflectiveClass* cls = FindReflectiveClass(className);
    // Any registered reflective class may be named; one that is not a sequence is refused below,
    // and the created object is then freed.
    if (!cls)
        throw EConvertError(std::string("Class ") + className + " not found");
    auto object = cls->Create();
    auto* sequence = dynamic_cast<TSequence*>(object.get());
    if (!sequence)
        throw EConvertError(std::string("Class ") + className + " is not a sequence");
    const std::size_t slash = fileName.find_last_of('/');
    sequence->SetName(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    int index = -1;
    // Media is registered only for a sequence class that has a MediaID property, and that property
    // takes the id AddMedia returns.
    if (sequence->IndexOfProperty("MediaID", index))
        sequence->SetPropertyValue(
            index, TVariant(static_cast<std::int64_t>(
                       FMediaManager->AddMedia(fileName, static_cast<TMediaType>(mediaType)))));
    // Ownership passes from the generic pointer to the sequence pointer only after every step that
    // can throw has run.
    object.release();
    return InsertSequence(afterIndex, std::unique_ptr<TSequence>(sequence));
}

int TScreenSaverProject::AddPictureSequence(int afterIndex, const std::string& fileName)
{
    return AddMediaSequence(afterIndex, fileName, "TSlideSequence", static_cast<int>(TMediaType::mtImage));
}

int TScreenSaverProject::AddLogoSequence(int afterIndex, const std::string& fileName)
{
    return AddMediaSequence(afterIndex, fileName, "TLogoSequence", static_cast<int>(TMediaType::mtImage));
}

int TScreenSaverProject::AddMovieSequence(int afterIndex, const std::string& fileName)
{
    return AddMediaSequence(afterIndex, fileName, "TMovieSequence", static_cast<int>(TMediaType::mtMovie));
}

int TScreenSaverProject::InsertSequence(int afterIndex, std::unique_ptr<TSequence> sequence)
{
    sequence->SetProject(this);
    const int count = FSequences->Count();
    // With three sequences, afterIndex 2 or more appends; afterIndex 0 inserts at 1; -1 or
    // anything lower inserts at 0.
    if (count == 0 || afterIndex >= count - 1)
        return FSequences->Add(std::move(sequence));
    // The position given back is where the sequence now stands.
    const int at = afterIndex < -1 ? 0 : afterIndex + 1;
    FSequences->Insert(at, std::move(sequence));
    return at;
}

void TScreenSaverProject::DeleteSequence(int index)
{
    FSequences->Delete(index);
}

int TScreenSaverProject::MediaUseCount(std::int32_t mediaId) const
{
    int uses = 0;
    for (int i = 0; i < FSequences->Count(); ++i)
        uses += FSequences->Items(i)->MediaUseCount(mediaId);
    return uses;
}

int TScreenSaverProject::FontUseCount(const std::string& fontName) const
{
    int uses = 0;
    for (int i = 0; i < FSequences->Count(); ++i) {
        const TSequence* s = FSequences->Items(i);
        // Names are compared exactly here, unlike FontInUse, which ignores case.
        if (s->IsTextSequence() && s->FontName() == fontName)
            ++uses;
    }
    return uses;
}

bool TScreenSaverProject::FontInUse(const std::string& fontName) const
{
    for (int i = 0; i < FSequences->Count(); ++i) {
        const TSequence* s = FSequences->Items(i);
        if (s->IsTextSequence() && SameTextUtf8(s->FontName(), fontName))
            return true;
    }
    return false;
}

void TScreenSaverProject::RemoveUnusedMedia()
{
    // Runs backwards so a deletion does not shift the entries still to be visited.
    for (int i = FMediaManager->MediaCount() - 1; i >= 0; --i)
        if (MediaUseCount(FMediaManager->Media(i)->MediaID) == 0)
            FMediaManager->DeleteMedia(i);
}

void TScreenSaverProject::RemoveUnusedFonts()
{
    // A font whose exact name no text sequence uses is deleted, walking backwards for the same
    // reason.
    for (int i = FFontManager->FontCount() - 1; i >= 0; --i)
        if (FontUseCount(FFontManager->Fonts(i)->Name) == 0)
            FFontManager->DeleteFont(i);
}

void TScreenSaverProject::RemoveUnused()
{
    RemoveUnusedMedia();
    RemoveUnusedFonts();
}

void TScreenSaverProject::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
}

void TScreenSaverProject::ReadInnerProperties(TPropertyBag& bag)
{
    // The published properties are read first; the font manager follows under its own name, then
    // the sequences read are linked to this project.
    TReflectivePersistent::ReadInnerProperties(bag);
    bag.ReadObjectValue("fFontManager", *FFontManager);
    LinkSequences();
}

void TScreenSaverProject::WriteInnerProperties(TPropertyBag& bag) const
{
    // Written in the same order ReadInnerProperties expects: published properties, then the font
    // manager.
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.WriteObjectValue("fFontManager", FFontManager.get());
}

} // namespace nocteva
