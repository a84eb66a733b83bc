#pragma once
// The one reader of the byte format's structure: it walks the raw items of a
// region (objects, blocks, strings, binary values) without the class
// registry, decides how long each binary value is, and hands every item to a
// visitor. `nocteva dump` prints what it is given, the JSON form builds its
// item tree from it, so both split a file alike and call the same bytes
// damaged.
//
// Binary values store no length. Their lengths follow one policy: a length
// the value's name fixes; else one an earlier value of the same block gives
// (a size, a count, a property's type); else the structure: 4 or 8 bytes
// when an item plausibly starts behind them, the shortest length after which
// one does, the rest of the block when none does. The names are the layers'
// own: each layer registers the rules of the values it writes, as it
// registers its classes (the object layout and stream data are this layer's
// and known from the start).
//
// Free of Qt: also built alone for fuzzing.

#include "core/platform/Exceptions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {

class TStream;

// ---- lengths of binary values, by name. A name ending in "#" stands for
// that name followed by a number ("BufferSize#": "BufferSize0", ...).
// Registering the same name again keeps the first rule. Rules are
// registered before files are read, with the classes.

// The value always takes length bytes.
void RegisterBinaryLength(std::string_view name, std::int64_t length);
// The value takes factor times the last 4-byte value named sizeName before
// it in the same block; with numbered names the numbers must match.
void RegisterBinaryLengthFrom(std::string_view name, std::string_view sizeName, std::int64_t factor = 1);

// The length a name fixes ("Count" 4 bytes, "BufferSize0" 4, ...); nothing
// for other names. Every reader and import-json hold such values to it.
std::optional<std::int64_t> FixedBinaryLength(std::string_view name);

// The value whose 4-byte number, times Factor, gives the length of a value
// of this name ("DataSize" for "FontData", "BufferSize3" for "BufferData3");
// nothing for other names.
struct TBinaryLengthSource {
    std::string SizeName;
    std::int64_t Factor = 1;
};
std::optional<TBinaryLengthSource> BinaryLengthFrom(std::string_view name);

// Damaged or foreign data met by the scanner. The message reads
// "damaged data at byte offset N: REASON"; offsets count from the start of
// the stream, not of the region being read.
class EStreamDumpError : public Exception {
public:
    EStreamDumpError(std::int64_t offset, const std::string& reason);
    std::int64_t Offset() const noexcept { return FOffset; }
    const std::string& Reason() const noexcept { return FReason; }

private:
    std::int64_t FOffset;
    std::string FReason;
};

// A range [Start, End) of stream offsets.
struct TDataRegion {
    std::int64_t Start = 0;
    std::int64_t End = 0;
    std::int64_t Length() const { return End - Start; }
};

// A program file carrying application data ends with a 16-byte trailer: the
// offset of the first data byte (8 bytes, little-endian, counted from the
// file's first byte), then the 8 bytes "APPDATA\0". The data runs up to the
// trailer. The dump and the application-data stream share this format.
inline constexpr std::int64_t ApplicationDataTrailerSize = 16;
inline constexpr std::array<char, 8> ApplicationDataMarker = {'A', 'P', 'P', 'D', 'A', 'T', 'A', '\0'};
std::array<std::uint8_t, ApplicationDataTrailerSize> ApplicationDataTrailer(std::int64_t dataStart);

// This looks for the trailer of the file occupying
// [fileStart, fileEnd) of the stream and gives the data region in stream
// offsets, or nothing when the marker is missing. A marker whose offset
// points outside the file is damage (EStreamDumpError at the trailer).
std::optional<TDataRegion> FindApplicationData(TStream& stream, std::int64_t fileStart,
                                               std::int64_t fileEnd);
std::optional<TDataRegion> FindApplicationData(TStream& stream);

// Whether an object's first block ("ClassInfo") begins at pos: how data of
// the byte format starts.
bool IsObjectStartAt(TStream& stream, std::int64_t pos);

// Stored text quoted for a message or a listing: control characters and the
// code page's undefined bytes escaped, the rest as UTF-8; "..." behind it
// when cut.
std::string QuoteStoredText(std::string_view bytes, bool cut = false);

// One item as the scanner found it.
struct TScannedItem {
    enum class TSort : std::uint8_t { Block = 0, String = 1, Binary = 2 };

    TSort Sort = TSort::Block;
    std::int64_t Offset = 0;    // of its tag
    std::string Name;           // as stored (code page 1252)
    // A string: its text's bytes. A binary: its data. A block: its contents,
    // after the size field, up to where they end as read (DataLength is then
    // what the block's size states, less the size field).
    std::int64_t DataOffset = 0;
    std::int64_t DataLength = 0;
    // A block that runs past its enclosing block or the data: its contents
    // are read up to that end, and the scan then fails at its size field.
    bool Overrun = false;
    std::string OverrunEnd;     // that end, in words
    // A binary: the name of the value that gave its length; empty when the
    // name fixes it or the layout of a property does.
    std::string LengthSource;
    bool ByStructure = false;   // a binary sized by what follows it
};

// The sort an item's tag names. The writer stores the sort masked with 0x7F
// and every reader looks only at the tag's low byte, so a tag with upper bytes
// set (as files written elsewhere may carry) reads as its low byte says;
// nothing when the low byte names no sort.
std::optional<TScannedItem::TSort> ItemSortOfTag(std::int32_t tag);

// What the scanner finds, in order. depth is the nesting of the listing: a
// region's objects at its own depth, blocks one deeper per level.
class TByteFormatVisitor {
public:
    virtual ~TByteFormatVisitor() = default;
    virtual void NoData(std::int64_t /*offset*/, int /*depth*/) {}
    virtual void ObjectStart(std::int64_t /*offset*/, int /*number*/, int /*depth*/) {}
    virtual void BlockStart(const TScannedItem& block, int depth) = 0;
    virtual void BlockEnd(const TScannedItem& /*block*/, int /*depth*/) {}
    virtual void Value(const TScannedItem& value, int depth) = 0;
    // Bytes after the last object that do not start another one.
    virtual void Trailing(std::int64_t /*offset*/, std::int64_t /*end*/, int /*depth*/) {}
    // The trailing bytes end in an application-data trailer; its data is
    // scanned next, one level deeper.
    virtual void EmbeddedFile(std::int64_t /*trailingStart*/, const TDataRegion& /*data*/, int /*depth*/) {}
};

struct TScanOptions {
    // Blocks nested deeper inside one region's objects, or files embedded
    // deeper, are damage.
    int MaxDepth = 128;
    // What follows the last object that does not start another one: bytes
    // (shown as trailing data, a trailer's data scanned) or items, which
    // must then be whole.
    bool TrailingItems = false;
};

class TByteFormatScanner {
public:
    TByteFormatScanner(TStream& stream, TByteFormatVisitor& visitor, TScanOptions options = {});

    // Scans [start, end), a region of objects one after the other. An empty
    // region is "no data"; any other must begin with an object. Damage is an
    // EStreamDumpError, thrown after everything before it was visited.
    void Scan(std::int64_t start, std::int64_t end);

    // Objects found at the top level (embedded files' data not counted).
    int ObjectCount() const { return FObjects; }

    // Reads bytes of the stream for a visitor; damage where they cannot be
    // read.
    void Read(std::int64_t pos, void* buffer, std::int64_t count);

private:
    struct TBlockState;
    struct TScope;

    [[noreturn]] void Fail(std::int64_t offset, const std::string& reason);
    const std::uint8_t* At(std::int64_t pos, std::int64_t count, std::int64_t ahead = 512);
    void Need(std::int64_t pos, std::int64_t count, const TScope& scope, const std::string& what);
    std::int32_t Int32At(std::int64_t pos, const TScope& scope, const std::string& what);
    std::int64_t Int64At(std::int64_t pos, const TScope& scope, const std::string& what);
    std::int64_t TextLength(std::int64_t pos, const TScope& scope, const std::string& what);
    bool IsObjectStart(std::int64_t pos, std::int64_t end);
    bool PlausibleItem(std::int64_t pos, std::int64_t end);
    void Region(std::int64_t start, std::int64_t end, int depth);
    std::int64_t Object(std::int64_t pos, const TScope& scope, int depth, int number);
    std::int64_t ExpectedBlock(std::int64_t pos, const TScope& scope, int depth, std::string_view name,
                               std::int64_t objectStart, TBlockState* contents);
    std::int64_t Item(std::int64_t pos, const TScope& scope, int depth, TBlockState& state);
    std::int64_t Block(TScannedItem& block, std::int64_t sizePos, const TScope& scope, int depth,
                       TBlockState* contents);
    std::int64_t Binary(TScannedItem& value, const TScope& scope, int depth, TBlockState& state);
    void Trailing(std::int64_t pos, std::int64_t end, int depth);

    TStream& FStream;
    TByteFormatVisitor& FVisitor;
    TScanOptions FOptions;
    std::int64_t FSize;
    std::vector<std::uint8_t> FWindow;
    std::int64_t FWindowStart = 0;
    int FObjects = 0;
    int FRegionDepth = 0;
    std::optional<EStreamDumpError> FOverrun; // the first block found running past its end
};

} // namespace nocteva
