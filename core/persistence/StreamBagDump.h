#pragma once
// Prints the tree of blocks and values of the byte format, for authors and
// support. It reads the raw encoding itself, without the class registry, so it
// shows any object whether or not a class for it exists, and it stops at the
// first byte it cannot make sense of, naming that byte's offset.
//
// Free of Qt: also built alone for fuzzing.

#include "core/persistence/PropertyBag.h"
#include "core/platform/Exceptions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace nocteva {

class TStream;

// Damaged or foreign data met by the dump. The message reads
// "damaged data at byte offset N: REASON"; offsets count from the start of
// the stream, not of the region being dumped.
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

// The length of a binary value that the format fixes by its name alone
// ("Count" 4 bytes, "FileDate" 8, "BufferSize0" 4, ...); nothing for other
// names. Every reader and import-json hold such values to it.
std::optional<std::int64_t> FixedBinaryLength(std::string_view name);

struct TStreamDumpOptions {
    // Blocks nested deeper inside one region's objects, or files embedded
    // deeper, are taken for damage.
    int MaxDepth = MaxBlockDepth;
    int PreviewBytes = 16;       // bytes shown of a binary value that is not a number
    int MaxTextBytes = 1024;     // bytes shown of a text; longer ones are cut
};

// Walks a region of a stream that holds objects in the byte format, one after
// the other, and prints one line per object, block and value:
//
//        0  object 1
//        0    block "ClassInfo" size 80
//       25      binary "IsNIL" 4 bytes = 0 (object exists)
//       42      string "ClassName" = "TSequence"
//
// The left column is the stream offset of each item. Bytes after the last
// object that do not start another object are shown as trailing data; when
// they end with an application-data trailer (an installer carries a whole
// screensaver file behind its description), that file's data is dumped too.
//
// Binary values carry no length of their own. The walker takes it from the
// value's name where the format fixes it (see BinaryValueLength in the source)
// and otherwise from the structure: the rest of the block when no further
// item fits, else the shortest length after which a plausible item starts.
//
// Damage never crashes or hangs the walker and never makes it allocate more
// than a small multiple of the input; Dump throws EStreamDumpError after
// printing everything read before the damage.
class TStreamBagDumper {
public:
    TStreamBagDumper(TStream& stream, std::ostream& out, TStreamDumpOptions options = {});

    // Dumps [start, end). An empty region prints "no data" and succeeds; any
    // other region must begin with an object.
    void Dump(std::int64_t start, std::int64_t end);

    // Objects found at the top level of the last Dump (embedded files' data
    // not counted).
    int ObjectCount() const { return FObjectCount; }
    // Where the last Dump failed; -1 when it succeeded.
    std::int64_t ErrorOffset() const { return FErrorOffset; }

private:
    TStream& FStream;
    std::ostream& FOut;
    TStreamDumpOptions FOptions;
    int FObjectCount = 0;
    std::int64_t FErrorOffset = -1;
};

} // namespace nocteva
