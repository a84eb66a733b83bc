/*
 * Holds the item tree of a bag and moves it to and from the byte format. ReadByteFormat registers
 * the stream as a document source and lets TByteFormatScanner drive a TTreeBuilder. The builder
 * nests blocks through a stack of item vectors and keeps binary values above InlineValueLimit only
 * as source, offset and length. TBagDocument::ReadData reads those values back later, opening file
 * sources lazily and keeping one file open at a time. WriteByteFormat walks the tree through
 * TByteWriter into a TStreamPropertyBag, streaming large values from their sources and, when
 * asked, recording each item's byte range.
 */
#include "core/persistence/BagItems.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/LittleEndian.h"
#include "core/persistence/PropertyBag.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace nocteva {

using namespace bag;

namespace {

// ExpandStream and the writer cut stream data into chunks of this size. For example, with a chunk
// size of C, a stream of 2C+1 bytes gives three chunks of C, C and 1 bytes.
constexpr std::int64_t ChunkSize = TPropertyBag::StreamChunkSize;

} // namespace

namespace bag {

// True only for a binary value held in memory (Source < 0), so callers may read its Bytes
// directly. A value left in its source never matches, even with the right name and length.
bool IsBinary(const TBagItem& item, std::string_view name, std::int64_t length)
{
    return item.Sort == TBagItem::TSort::Binary && item.Name == name && item.BinaryLength() == length &&
           item.Source < 0;
}

// A stream block kept as its data alone (IsStream) has no Items yet, so it does not count as a
// block here.
bool IsBlock(const TBagItem& item, std::string_view name)
{
    return item.Sort == TBagItem::TSort::Block && !item.IsStream && item.Name == name;
}

// Takes the first four bytes as little-endian and reinterprets them as signed, so bytes FF FF FF
// FF give -1. The item must hold at least four bytes in memory, which IsBinary with length 4
// ensures.
std::int32_t Int32Of(const TBagItem& item)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(item.Bytes.data(), 4)));
}

// Searches from the back so the last "IsNIL" of the block decides, as the scanner's block state
// keeps the last value it took. A block without one is a present object.
bool IsAbsentObjectInfo(const TBagItem& classInfo)
{
    for (auto it = classInfo.Items.rbegin(); it != classInfo.Items.rend(); ++it)
        if (IsBinary(*it, "IsNIL", 4))
            return Int32Of(*it) != 0;
    return false;
}

// The item must hold at least eight bytes in memory; the value comes back unsigned.
std::uint64_t Bits64Of(const TBagItem& item)
{
    return GetLittleEndian(item.Bytes.data(), 8);
}

// Keeps the low size bytes of bits, little-endian, so bits 5 with size 4 gives 05 00 00 00.
TBagItem BinaryItem(const std::string& name, std::uint64_t bits, int size)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::Binary;
    item.Name = name;
    item.Bytes.resize(static_cast<std::size_t>(size));
    PutLittleEndian(item.Bytes.data(), bits, size);
    return item;
}

// A default TBagItem is already a Block with no source, so setting the name is enough for an empty
// block.
TBagItem BlockItem(const std::string& name)
{
    TBagItem item;
    item.Name = name;
    return item;
}

// Walks the top level object by object: a "ClassInfo" block, then "Properties" and
// "InnerProperties" unless it marks an absent object. The walk ends at the first item that does
// not start another object; what follows is trailing data, not a fault.
std::optional<TTopLevelFault> TopLevelFault(const std::vector<TBagItem>& items)
{
    // Indices past the end never match, which is how running out of items gives a fault whose
    // Index equals items.size().
    const auto isBlockNamed = [&](std::size_t k, std::string_view name) {
        return k < items.size() && items[k].Sort == TBagItem::TSort::Block && items[k].Name == name;
    };
    // An empty list, or one that does not open with "ClassInfo", faults at index 0.
    if (!isBlockNamed(0, "ClassInfo"))
        return TTopLevelFault{0, "ClassInfo", 0};
    std::size_t k = 0;
    while (isBlockNamed(k, "ClassInfo")) {
        const std::size_t start = k++;
        // An absent object is its "ClassInfo" alone, so the next item may already begin the next
        // object.
        if (IsAbsentObjectInfo(items[start]))
            continue;
        // For example, items ClassInfo, Properties, ClassInfo give the fault {2,
        // "InnerProperties", 0}.
        for (const std::string_view name : {std::string_view("Properties"), std::string_view("InnerProperties")}) {
            if (!isBlockNamed(k, name))
                return TTopLevelFault{k, std::string(name), start};
            ++k;
        }
    }
    return std::nullopt;
}

} // namespace bag

// ---------------------------------------------------------------- document

struct TBagDocument::TSource {
    TStream* Stream = nullptr; // given, not owned
    std::string FileName;      // or a file opened when needed
    // Null until the first read. It is reset whenever any source's file is opened, so at most one
    // is open.
    std::unique_ptr<TFileStream> File;
    // A file named inside a folder held open (FileName is then its name
    // there), and what it was when it was checked.
    std::shared_ptr<const TFolderHandle> Folder;
    // The identity taken when the file was checked. SourceStream compares it, size included, with
    // the file found on each opening.
    TFileIdentity Identity;
};

// Defaulted here, where TSource is complete, because destroying the unique_ptr members needs its
// full type.
TBagDocument::TBagDocument() = default;
TBagDocument::~TBagDocument() = default;

// Every call adds a new source, even for a stream added before. The returned index is what
// TBagItem::Source refers to.
int TBagDocument::AddSource(TStream& stream)
{
    auto source = std::make_unique<TSource>();
    source->Stream = &stream;
    FSources.push_back(std::move(source));
    return static_cast<int>(FSources.size()) - 1;
}

// A plain file name added before (neither a stream nor a folder entry) gives back its index, so
// items pointing into one file share one source.
int TBagDocument::AddFileSource(const std::string& fileName)
{
    for (std::size_t i = 0; i < FSources.size(); ++i)
        if (!FSources[i]->Stream && !FSources[i]->Folder && FSources[i]->FileName == fileName)
            return static_cast<int>(i);
    auto source = std::make_unique<TSource>();
    source->FileName = fileName;
    FSources.push_back(std::move(source));
    return static_cast<int>(FSources.size()) - 1;
}

// Reuses a source with the same handle pointer and name, keeping the identity recorded first.
// Folders are compared by handle, not by path.
int TBagDocument::AddFileSource(std::shared_ptr<const TFolderHandle> folder, const std::string& name,
                                const TFileIdentity& identity)
{
    for (std::size_t i = 0; i < FSources.size(); ++i)
        if (FSources[i]->Folder == folder && FSources[i]->FileName == name)
            return static_cast<int>(i);
    auto source = std::make_unique<TSource>();
    source->FileName = name;
    source->Folder = std::move(folder);
    source->Identity = identity;
    FSources.push_back(std::move(source));
    return static_cast<int>(FSources.size()) - 1;
}

// Gives the source's stream, opening a file source on first use. Opening one closes every other
// open file, so a reference from an earlier call holds only until a different file source is
// opened. ReadData uses the stream at once.
TStream& TBagDocument::SourceStream(int index)
{
    // at() throws std::out_of_range for any index no Add call returned, -1 of an in-memory item
    // included.
    TSource& source = *FSources.at(static_cast<std::size_t>(index));
    if (source.Stream)
        return *source.Stream;
    if (!source.File) {
        // One file open at a time: a project may carry many media.
        for (auto& other : FSources)
            other->File.reset();
        if (source.Folder) {
            TFileIdentity now;
            auto file = source.Folder->OpenRegularFile(source.FileName, &now);
            // The file is refused unless it is the same file with the same size, so offsets
            // recorded when it was checked still point into the same data.
            if (!now.SameFile(source.Identity) || now.Size != source.Identity.Size)
                throw EFOpenError("Cannot open file \"" + file->FileName() +
                                  "\". It was replaced or changed after it was checked");
            source.File = std::move(file);
        } else {
            // Read-only, with writes by others denied while it is open.
            source.File = std::make_unique<TFileStream>(source.FileName, fmOpenRead | fmShareDenyWrite);
        }
    }
    return *source.File;
}

// A count of zero or less returns before any source is opened. In-memory values are copied from
// Bytes, others are read at item.Offset + offset of their source. Keeping offset + count within
// the value is up to the caller.
void TBagDocument::ReadData(const TBagItem& item, std::int64_t offset, void* buffer, std::int64_t count)
{
    if (count <= 0)
        return;
    if (item.Source < 0) {
        std::memcpy(buffer, item.Bytes.data() + offset, static_cast<std::size_t>(count));
        return;
    }
    TStream& stream = SourceStream(item.Source);
    stream.Seek(item.Offset + offset, TSeekOrigin::soBeginning);
    stream.ReadBuffer(buffer, count);
}

// Builds the items the byte format stores for a stream block: StreamSize (8 bytes), BufferCount
// (4), then per chunk BufferSizeN (4) and BufferDataN. For example, a zero-length stream gives
// StreamSize 0, BufferCount 0 and no chunks.
void TBagDocument::ExpandStream(TBagItem& item)
{
    if (!item.IsStream)
        return;
    const std::int64_t size = item.Length;
    const std::int64_t chunks = (size + ChunkSize - 1) / ChunkSize;
    item.Items.clear();
    item.Items.push_back(BinaryItem("StreamSize", static_cast<std::uint64_t>(size), 8));
    item.Items.push_back(BinaryItem("BufferCount", static_cast<std::uint32_t>(chunks), 4));
    for (std::int64_t n = 0; n < chunks; ++n) {
        const std::string digits = std::to_string(n);
        // Every chunk but the last is full; the last takes the remainder.
        const std::int64_t length = std::min(ChunkSize, size - n * ChunkSize);
        item.Items.push_back(BinaryItem("BufferSize" + digits, static_cast<std::uint32_t>(length), 4));
        TBagItem data;
        data.Sort = TBagItem::TSort::Binary;
        data.Name = "BufferData" + digits;
        // Each chunk points at its slice of the stream's own source, whole chunks further on, with
        // no bytes copied.
        data.Source = item.Source;
        data.Offset = item.Offset + n * ChunkSize;
        data.Length = length;
        item.Items.push_back(std::move(data));
    }
    // The children have no place in the JSON text of their own, so they take the block's.
    for (TBagItem& child : item.Items) {
        child.Line = item.Line;
        child.Column = item.Column;
    }
    // Cleared last, so from now on the block is written from its Items; a second call does
    // nothing.
    item.IsStream = false;
}

// ---------------------------------------------------------------- the byte form, read

namespace {

// Builds the item tree from what the scanner finds. Whatever split it makes
// covers the bytes exactly, so writing the items back restores them.
class TTreeBuilder : public TByteFormatVisitor {
public:
    // FLevels is a stack of the vectors being filled. Its bottom is the document's top level, and
    // each open block pushes its own Items.
    TTreeBuilder(TBagDocument& document, int source) : FSource(source), FLevels{&document.Items} {}

    // Must be set before scanning. Value reads string data and small binary values through it.
    TByteFormatScanner* Scanner = nullptr;

    // Appends the block and makes its Items the current level; BlockEnd pops it, so the stack
    // follows the scanner's nesting.
    void BlockStart(const TScannedItem& block, int) override
    {
        FLevels.back()->push_back(BlockItem(Cp1252ToUtf8(block.Name)));
        FLevels.push_back(&FLevels.back()->back().Items);
    }

    void BlockEnd(const TScannedItem&, int) override { FLevels.pop_back(); }

    // Names and string values are converted from CP1252 to UTF-8; binary bytes are kept as they
    // are.
    void Value(const TScannedItem& value, int) override
    {
        TBagItem item;
        item.Name = Cp1252ToUtf8(value.Name);
        if (value.Sort == TScannedItem::TSort::String) {
            item.Sort = TBagItem::TSort::String;
            std::string bytes(static_cast<std::size_t>(value.DataLength), '\0');
            // Long texts pass through the scanner's window piece by piece.
            for (std::int64_t done = 0; done < value.DataLength;) {
                // For example, a text of 150000 bytes is read as 65536, 65536 and 18928 bytes.
                const std::int64_t piece = std::min<std::int64_t>(value.DataLength - done, 65536);
                Scanner->Read(value.DataOffset + done, bytes.data() + done, piece);
                done += piece;
            }
            item.Text = Cp1252ToUtf8(bytes);
        } else {
            item.Sort = TBagItem::TSort::Binary;
            // Values of at most InlineValueLimit bytes are copied into Bytes. Longer ones keep
            // only where they lie in the stream, which must stay readable while the document is
            // used.
            if (value.DataLength <= InlineValueLimit) {
                item.Bytes.resize(static_cast<std::size_t>(value.DataLength));
                Scanner->Read(value.DataOffset, item.Bytes.data(), value.DataLength);
            } else {
                item.Source = FSource;
                item.Offset = value.DataOffset;
                item.Length = value.DataLength;
            }
        }
        FLevels.back()->push_back(std::move(item));
    }

private:
    // The stream's index among the document's sources, stored in every large value.
    int FSource;
    std::vector<std::vector<TBagItem>*> FLevels;
};

} // namespace

// An empty stream is refused before it is added as a source. Scanner errors are rethrown as
// EPropertyBagError carrying the scanner's byte offset.
void ReadByteFormat(TStream& stream, TBagDocument& document)
{
    if (stream.Size() <= 0)
        throw EPropertyBagError("the file holds no data", 0, 0);
    TTreeBuilder builder(document, document.AddSource(stream));
    // Items after the last object stay items, as the stream bag reads them.
    TByteFormatScanner scanner(stream, builder, {MaxBlockDepth, true});
    // Set after construction: the builder exists first, because the scanner takes it as its
    // visitor.
    builder.Scanner = &scanner;
    try {
        scanner.Scan(0, stream.Size());
    } catch (const EStreamDumpError& e) {
        throw EPropertyBagError(e.what(), 0, e.Offset());
    }
}

// ---------------------------------------------------------------- the byte form, written

namespace {

// Writes items in tree order through a stream bag on the output stream, recording each item's
// range when a list is given.
class TByteWriter {
public:
    TByteWriter(TBagDocument& document, TStream& stream, std::vector<TWrittenItem>* written)
        : FDocument(document), FStream(stream), FWritten(written), FBag(stream)
    {
    }

    void Items(const std::vector<TBagItem>& items)
    {
        for (const TBagItem& item : items)
            Item(item);
    }

private:
    void Item(const TBagItem& item)
    {
        // With no list, nothing is recorded and positions are not queried.
        if (!FWritten) {
            Write(item);
            return;
        }
        // The entry is pushed before writing and its End set afterwards, so a block's entry
        // precedes those of its items. The index is kept rather than a reference because nested
        // items grow the vector meanwhile.
        const std::size_t index = FWritten->size();
        FWritten->push_back({&item, FStream.Position(), 0});
        Write(item);
        (*FWritten)[index].End = FStream.Position();
    }

    void Write(const TBagItem& item)
    {
        switch (item.Sort) {
        case TBagItem::TSort::String:
            FBag.WriteStringValue(item.Name, item.Text);
            return;
        case TBagItem::TSort::Binary:
            if (item.Source < 0) {
                FBag.WriteBinaryValue(item.Name, item.Bytes.data(), static_cast<std::int64_t>(item.Bytes.size()));
            } else {
                // Large values pass through the bag from the document's data.
                TItemData data(FDocument, item, 0);
                FBag.WriteBinaryValueFrom(item.Name, data, item.Length);
            }
            return;
        case TBagItem::TSort::Block:
            FBag.BeginBlockWrite(item.Name);
            // A stream block kept as data is written as the items ExpandStream would make, reading
            // chunk by chunk from the source, so it need not be expanded to be saved.
            if (item.IsStream) {
                const std::int64_t chunks = (item.Length + ChunkSize - 1) / ChunkSize;
                FBag.WriteInt64Value("StreamSize", item.Length);
                FBag.WriteIntegerValue("BufferCount", static_cast<std::int32_t>(chunks));
                for (std::int64_t n = 0; n < chunks; ++n) {
                    const std::int64_t length = std::min(ChunkSize, item.Length - n * ChunkSize);
                    FBag.WriteIntegerValue("BufferSize" + std::to_string(n), static_cast<std::int32_t>(length));
                    // Each chunk's reader starts at the chunk's offset within the stream data; the
                    // bag is given length, which bounds it to this chunk.
                    TItemData data(FDocument, item, n * ChunkSize);
                    FBag.WriteBinaryValueFrom("BufferData" + std::to_string(n), data, length);
                }
            } else {
                Items(item.Items);
            }
            FBag.EndBlockWrite();
            return;
        }
    }

    // The data of one item as a read-only stream, from a given offset on;
    // the bag reads it in pieces of at most its copy buffer.
    class TItemData : public TStream {
    public:
        // Used only for data held in a source, where Length is set. Writes store nothing, and
        // SetSize does nothing.
        TItemData(TBagDocument& document, const TBagItem& item, std::int64_t offset)
            : FDocument(document), FItem(item), FOffset(offset)
        {
        }
        std::int64_t Read(void* buffer, std::int64_t count) override
        {
            // Clipped to what lies past FOffset. For example, with Length 100, FOffset 40 and
            // FPosition 50, a request for 64 bytes gets 10.
            const std::int64_t n = std::min(count, FItem.Length - FOffset - FPosition);
            if (n <= 0)
                return 0;
            FDocument.ReadData(FItem, FOffset + FPosition, buffer, n);
            FPosition += n;
            return n;
        }
        std::int64_t Write(const void*, std::int64_t) override { return 0; }
        // soEnd counts from Size(), the bytes from FOffset to the item's end. A position past the
        // end makes Read return 0.
        std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
        {
            const std::int64_t base =
                origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : Size();
            FPosition = base + offset;
            return FPosition;
        }
        void SetSize(std::int64_t) override {}
        std::int64_t Size() override { return FItem.Length - FOffset; }

    private:
        TBagDocument& FDocument;
        const TBagItem& FItem;
        std::int64_t FOffset;
        std::int64_t FPosition = 0;
    };

    TBagDocument& FDocument;
    TStream& FStream;
    std::vector<TWrittenItem>* FWritten;
    TStreamPropertyBag FBag;
};

} // namespace

// A temporary writer serves one call. The document must stay alive, since values held in sources
// are read from it while writing.
void WriteByteFormat(TBagDocument& document, TStream& stream, std::vector<TWrittenItem>* written)
{
    TByteWriter(document, stream, written).Items(document.Items);
}

} // namespace nocteva
