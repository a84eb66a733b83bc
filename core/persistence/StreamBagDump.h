#pragma once
// Prints the tree of blocks and values of the byte format, for authors and
// support. It reads the raw encoding itself, without the class registry, so it
// shows any object whether or not a class for it exists, and it stops at the
// first byte it cannot make sense of, naming that byte's offset.
//
// Free of Qt: also built alone for fuzzing.

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/PropertyBag.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace nocteva {

class TStream;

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
// The items are what TByteFormatScanner finds; binary values are as long as
// its one policy says, the same lengths the JSON form takes.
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
