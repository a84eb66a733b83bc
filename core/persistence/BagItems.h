#pragma once
// The item tree both forms of a bag share: blocks holding items, string
// values, binary values, as the byte format stores them. The byte form is
// read into it by the one structure reader (TByteFormatScanner) and written
// back through the stream bag's own primitives, so a file that goes into the
// tree and back comes out byte for byte the same.
//
// Free of Qt: also built alone for fuzzing.

#include "core/platform/FolderHandle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {

class TStream;

// Binary values up to this size are held in memory (and written inline in
// JSON); larger ones stay in their source.
inline constexpr std::int64_t InlineValueLimit = 1024;

// One item of the byte format.
struct TBagItem {
    enum class TSort : std::uint8_t { Block, String, Binary };

    TSort Sort = TSort::Block;
    std::string Name;                 // UTF-8
    std::string Text;                 // a string value, UTF-8
    std::vector<std::uint8_t> Bytes;  // a binary value held in memory
    // A binary value (or a whole stream's data, see IsStream) held outside:
    // Length bytes at Offset of the document's data source Source.
    int Source = -1;
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    // A block of stream data (StreamSize, BufferCount and the chunks) kept
    // as its data alone; expanded into its items where they are needed.
    bool IsStream = false;
    std::vector<TBagItem> Items;      // a block's contents
    int Line = 0, Column = 0;         // where it stood in the JSON text

    std::int64_t BinaryLength() const { return Source >= 0 ? Length : static_cast<std::int64_t>(Bytes.size()); }
};

// A tree of items with the data sources its large values point into.
class TBagDocument {
public:
    TBagDocument();
    ~TBagDocument();
    TBagDocument(const TBagDocument&) = delete;
    TBagDocument& operator=(const TBagDocument&) = delete;

    std::vector<TBagItem> Items; // the top level

    int AddSource(TStream& stream);            // not owned
    int AddFileSource(const std::string& fileName);
    // The regular file NAME inside a folder held open, checked when it was
    // named: it is opened again there when read, and refused unless it is
    // still that file (not a link, not another file put in its place).
    int AddFileSource(std::shared_ptr<const TFolderHandle> folder, const std::string& name,
                      const TFileIdentity& identity);
    // Reads count bytes at offset of a binary value's data.
    void ReadData(const TBagItem& item, std::int64_t offset, void* buffer, std::int64_t count);
    // Replaces a stream item's data by the items that carry it.
    void ExpandStream(TBagItem& item);

private:
    struct TSource;
    TStream& SourceStream(int index);
    std::vector<std::unique_ptr<TSource>> FSources;
};

// Parses a whole stream of the byte format into items. Values longer than a
// few bytes stay in the stream (which must outlive the document). Damage is
// an EPropertyBagError naming the byte offset.
void ReadByteFormat(TStream& stream, TBagDocument& document);
// Where an item was written: its bytes [Start, End) of the stream.
struct TWrittenItem {
    const TBagItem* Item;
    std::int64_t Start;
    std::int64_t End;
};
// Writes the items through a stream bag; WRITTEN, when given, receives where
// each item went, an enclosing block before the items it holds.
void WriteByteFormat(TBagDocument& document, TStream& stream, std::vector<TWrittenItem>* written = nullptr);

namespace bag {

// Helpers for the items objects are made of.
bool IsBinary(const TBagItem& item, std::string_view name, std::int64_t length); // held in memory
bool IsBlock(const TBagItem& item, std::string_view name);
std::int32_t Int32Of(const TBagItem& item);  // a 4-byte value in memory
std::uint64_t Bits64Of(const TBagItem& item); // an 8-byte value in memory
TBagItem BinaryItem(const std::string& name, std::uint64_t bits, int size);
TBagItem BlockItem(const std::string& name);
// As the dump and the stream bag take it: the last 4-byte "IsNIL" of the
// block, when not zero.
bool IsAbsentObjectInfo(const TBagItem& classInfo);

// Where the top level stops being what every reader takes: objects one after
// another, each its "ClassInfo" block and, unless that marks an absent
// object, "Properties" and "InnerProperties"; after the first object, items
// that do not begin another are trailing data.
struct TTopLevelFault {
    std::size_t Index;       // the item at fault; the count of items when they end first
    std::string Expected;    // the block expected there
    std::size_t ObjectIndex; // where its object begins
};
std::optional<TTopLevelFault> TopLevelFault(const std::vector<TBagItem>& items);

} // namespace bag

} // namespace nocteva
