#pragma once
// The media of a project: every picture, movie, music and sound is carried
// inside the project's data under a number (MediaID), and is available as an
// ordinary working file in the temporary folder while its object lives.
// Decoded pictures are cached up to 4 MiB of pixels.

#include "core/model/TempFiles.h"
#include "core/persistence/ReflectionObjects.h"
#include "core/platform/Picture.h"


#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

class TMediaManager;

enum class TMediaType : std::int32_t { mtImage, mtMovie, mtMusicSound };

// A picture that the picture loader cannot decode.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TMedia : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TMedia)
public:
    TMedia() = default;
    // Takes a copy of the file as the working file.
    TMedia(TMediaManager* manager, TMediaType mediaType, const std::string& fileName, std::int32_t mediaId);
    ~TMedia() override;

    std::int32_t MediaID = 0;
    TMediaType MediaType = TMediaType::mtImage;
    std::string Extension;        // as stored: the source file's extension without the dot
    std::string OriginalFileName;
    std::int32_t FileSize = 0;
    double FileDate = 0.0;

    const std::string& WorkingFileName() const { return FWorkingFile.Path(); }
    TMediaManager* Manager() const { return FManager; }
    void SetManager(TMediaManager* manager) { FManager = manager; }

    bool PictureLoaded() const { return !FPicture.Empty(); }
    const TPicture& Picture() const { return FPicture; }
    std::int64_t LastUse() const { return FLastUse; }

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    friend class TMediaManager;
    // Makes a new, empty working file for the media and returns its handle,
    // open for reading and writing (for a TFileStream to take over).
    int NewWorkingFile();
    void LoadPicture();
    void UnloadPicture();

    TMediaManager* FManager = nullptr;
    TTempFile FWorkingFile;
    TPicture FPicture;
    std::int64_t FLastUse = -1;
};

// The media of a project, stored under the plain list's class name as the
// data has always had it.
class TMediaList : public TObjectListOf<TMedia> {
    NOCTEVA_REFLECTIVE_CLASS(TMediaList)
};

class TMediaManager : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TMediaManager)
public:
    TMediaManager();
    ~TMediaManager() override;

    // The ID of the file: an unchanged file already present (same size, date
    // and original name) is stored once. IDs are never reused.
    std::int32_t AddMedia(const std::string& fileName, TMediaType mediaType);
    TMedia* FindMedia(std::int32_t mediaId) const;
    bool IndexOfMedia(std::int32_t mediaId, int& index) const;
    int MediaCount() const;
    TMedia* Media(int index) const;
    void DeleteMedia(int index);
    // Takes a media out of the list alive (its working file stays) and puts
    // it back: the editor's undo keeps media a step may bring back.
    std::unique_ptr<TMedia> ExtractMedia(int index);
    void InsertMedia(int index, std::unique_ptr<TMedia> media);
    // Undo gives back the numbers an undone step spent.
    void SetLastMediaId(std::int32_t id) { FLastMediaId = id; }

    // The decoded picture; it stays owned by the media and may be unloaded by
    // a later request for another picture. EInvalidGraphic when undecodable.
    const TPicture& GetPicture(TMedia& media);
    std::int64_t NextUseStamp() { return ++FUseCounter; }
    int LoadedCount() const;
    std::int64_t LoadedBytes() const;
    std::int64_t TotalFileSize() const;
    std::int32_t LastMediaId() const { return FLastMediaId; }

    static constexpr std::int64_t PictureCacheBytes = 4194304;

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    void LinkMedia();
    std::unique_ptr<TMediaList> FMediaList;
    std::int32_t FLastMediaId = 0;
    std::int64_t FUseCounter = 0;
};

// Modification time of a file as a date-time value in two-second steps
// (local time), and its size; false when the file cannot be examined.
bool FileAgeAndSize(const std::string& fileName, double& age, std::int64_t& size);

} // namespace nocteva
