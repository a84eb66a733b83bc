#pragma once
// The screensaver project: its description (with the author's personal data),
// the ordered sequences, the media they show or play and the fonts their texts
// use, saved as one project file with a backup.

#include "core/model/Sequences.h"
#include "core/persistence/ReflectionObjects.h"
#include "core/platform/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

class TMediaManager;
class TEmbeddedFontManager;

enum class TScreenResolution : std::int32_t { sr640x480, sr800x600, sr1024x768, sr1280x960, sr1600x1200 };

// Width, height and display text ("640x480"); 0 and "" for other values.
int ResolutionWidth(TScreenResolution r);
int ResolutionHeight(TScreenResolution r);
std::string ResolutionText(TScreenResolution r);
const std::vector<std::string>& ResolutionNames(); // "sr640x480", ...

class TPersonalInfo : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TPersonalInfo)
public:
    std::string LastName, FirstName, Street, ZIP, City, Country, Phone, EMail;
};

class TScreenSaverUserProperties : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TScreenSaverUserProperties)
public:
    bool UseStandardResolution = false;
    bool InterpolateToFullscreen = false;
};

// The product's name, written into every saved description.
inline constexpr const char* kProductName = "Nocteva";
// "is not a Nocteva project", completing the name of a file whose data does
// not begin as a project's does.
std::string NotAProjectText();
// The version text of the running program, set by the build.
const std::string& ProgramVersion();

class TScreenSaverInfo : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TScreenSaverInfo)
public:
    TScreenSaverInfo();
    ~TScreenSaverInfo() override;

    double CreationDate;           // date-time: days since 1899-12-30
    std::string CreatorLicense;
    std::string ProductName;
    std::string ProductVersion;
    TScreenResolution Resolution = TScreenResolution::sr640x480;
    std::string ScreenSaverName;   // "unnamed" (translated) when new

    TPersonalInfo* CreatorInfo() const { return FCreatorInfo.get(); }
    void SetCreatorInfo(const TPersonalInfo* info);
    TScreenSaverUserProperties& UserProperties() const { return *FUserProperties; }

    int ScreenWidth() const { return ResolutionWidth(Resolution); }
    int ScreenHeight() const { return ResolutionHeight(Resolution); }

    // The end user's display options of this screensaver, kept per name in
    // the settings store.
    std::string UserPropertiesKey() const;
    void LoadUserProperties();
    void SaveUserProperties() const;

private:
    std::unique_ptr<TPersonalInfo> FCreatorInfo;
    std::unique_ptr<TScreenSaverUserProperties> FUserProperties;
};

class TScreenSaverProject : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TScreenSaverProject)
public:
    TScreenSaverProject();
    ~TScreenSaverProject() override;

    TMediaManager& MediaManager() const { return *FMediaManager; }
    TEmbeddedFontManager& FontManager() const { return *FFontManager; }
    TSequenceList& Sequences() const { return *FSequences; }
    TScreenSaverInfo& ScreenSaverInfo() const { return *FScreenSaverInfo; }
    void SetScreenSaverInfo(const TScreenSaverInfo* info);

    // The project's name is the screensaver's name.
    std::string Name() const;
    void SetName(const std::string& name);

    const std::string& Folder() const { return FFolder; }
    void SetFolder(const std::string& folder) { FFolder = folder; }
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    bool HasFile() const { return FHasFile; }

    // Folder + "/" + Name + ".psc" / ".bak", the name made a plain file name
    // by the rule for installed screensavers (SafeScreenSaverBaseName).
    std::string ProjectFileName() const;
    std::string BackupFileName() const;

    // Reads the project file. The project's name comes from the data. On
    // failure the exception escapes and this project is left as it was.
    // A file whose data does not begin as a project's (also an empty one)
    // fails with EWrongFileKind, "is not a Nocteva project".
    void LoadProject(const std::string& fileName, const TPropertyBagErrorEvent& onError);
    // Reads the project object from a stream the same way: on failure this
    // project is left as it was and nothing made by the read remains (no
    // working file, no installed font). False, with the project unchanged,
    // when the stream holds no object.
    bool LoadProjectFromStream(TStream& stream, const TPropertyBagErrorEvent& onError = {});
    // Name and folder from a file name (a.b.psc names the project a.b).
    void SetFileName(const std::string& fileName);
    // Stamps the description, rebuilds the font list, drops unused media and
    // fonts, keeps the previous file as the backup and writes the file.
    void SaveProject(const TPropertyBagErrorEvent& onError);
    bool NeedsSaving() const { return FModified || !FHasFile; }

    // Milliseconds; transitions count too.
    std::int64_t OverallDuration() const;
    std::int64_t StartTimeOf(int index) const;
    std::int64_t StartTimeTenths(int index) const;

    // New picture, logo or movie sequences of the named file (its media is
    // added); the sequence classes come from the class registry.
    int AddPictureSequence(int afterIndex, const std::string& fileName);
    int AddLogoSequence(int afterIndex, const std::string& fileName);
    int AddMovieSequence(int afterIndex, const std::string& fileName);
    int InsertSequence(int afterIndex, std::unique_ptr<TSequence> sequence);
    void DeleteSequence(int index);

    int MediaUseCount(std::int32_t mediaId) const;
    // Text sequences whose font name is exactly this (case counts).
    int FontUseCount(const std::string& fontName) const;
    // Whether a text sequence uses the font under any spelling: text drawing
    // and the font list find a font without regard to case.
    bool FontInUse(const std::string& fontName) const;
    void RemoveUnusedMedia();
    void RemoveUnusedFonts();
    void RemoveUnused();

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    int AddMediaSequence(int afterIndex, const std::string& fileName, const char* className, int mediaType);
    void LinkSequences();

    std::unique_ptr<TScreenSaverInfo> FScreenSaverInfo;
    std::unique_ptr<TSequenceList> FSequences;
    std::unique_ptr<TMediaManager> FMediaManager;
    std::unique_ptr<TEmbeddedFontManager> FFontManager;
    std::string FFolder;
    bool FModified = false;
    bool FHasFile = false;
};


} // namespace nocteva
