// Rendering a bag's item tree as JSON.

#include "core/persistence/JsonPropertyBag.h"

#include "core/persistence/JsonBagForm.h"
#include "core/platform/Streams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace nocteva {

namespace fs = std::filesystem;
using namespace bag;
using namespace jsonform;

namespace {

// Length of one chunk in the byte format's stream blocks. CanonicalStream checks chunk lengths
// against it, and WriteFile copies data through a buffer of this size.
constexpr std::int64_t ChunkSize = TPropertyBag::StreamChunkSize;

// Whether 8 bytes of unknown meaning read best as a double: finite, and of a
// size that dates, times and measures have.
bool LooksLikeDouble(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, 8);
    if (!std::isfinite(d))
        return false;
    // Zero and magnitudes from 1e-9 to 1e15 count as doubles. A small integer stored in 8 bytes,
    // such as 5, reads as a subnormal near 2.5e-323, far below 1e-9, so it falls back to the
    // $int64 form.
    const double a = std::fabs(d);
    return a == 0 || (a >= 1e-9 && a <= 1e15);
}

// Writes two uppercase hex digits per byte, high nibble first; byte 0xA5 gives "A5".
std::string HexText(const std::uint8_t* p, std::int64_t n)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(static_cast<std::size_t>(n) * 2);
    for (std::int64_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Walks a TBagDocument's item tree once and appends indented JSON to FOut. When a folder is given,
// large binaries and stream blocks go to numbered files in it. Without a folder they stay inline,
// as hex or as expanded blocks.
class TJsonRenderer {
public:
    TJsonRenderer(TBagDocument& document, std::string folder) : FDocument(document), FFolder(std::move(folder)) {}

    // If the top level splits wholly into written objects, the result is one object, or an array
    // when there are several. Anything else is wrapped as {"$items": ...} holding the raw items.
    std::string Render()
    {
        // Receives the index of each object's first item, in order.
        std::vector<std::size_t> starts;
        if (SplitObjects(FDocument.Items, starts)) {
            // A single object covering all items is written bare, without an array around it.
            if (starts.size() == 1) {
                Object(FDocument.Items, 0, FDocument.Items.size(), 0);
            } else {
                FOut += '[';
                for (std::size_t k = 0; k < starts.size(); ++k) {
                    if (k)
                        FOut += ',';
                    NewLine(1);
                    // Object k ends where object k+1 starts, and the last one ends at the end of
                    // the items.
                    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : FDocument.Items.size();
                    Object(FDocument.Items, starts[k], end, 1);
                }
                NewLine(0);
                FOut += ']';
            }
        } else {
            FOut += '{';
            NewLine(1);
            FOut += "\"$items\": ";
            Contents(FDocument.Items, 1);
            NewLine(0);
            FOut += '}';
        }
        FOut += '\n';
        // FOut is moved out. RenderJson builds a fresh renderer for each call.
        return std::move(FOut);
    }

private:
    // None means the range is not an object as WriteObject lays it out. Absent means a nil object.
    // Present means a full three-block object of a registered class.
    enum class TShape { None, Absent, Present };

    // Whether items [begin, end) are exactly what WriteObject writes.
    static TShape Shape(const std::vector<TBagItem>& items, std::size_t begin, std::size_t end)
    {
        // A lone item is a nil object only if it is a ClassInfo block holding just IsNIL, stored
        // as 4 bytes with value 1. Any other lone item gives None, including a ClassInfo of a
        // present object.
        if (end - begin == 1 && IsBlock(items[begin], "ClassInfo")) {
            const auto& info = items[begin].Items;
            if (info.size() == 1 && IsBinary(info[0], "IsNIL", 4) && Int32Of(info[0]) == 1)
                return TShape::Absent;
            return TShape::None;
        }
        // A present object is exactly three blocks, in the order ClassInfo, Properties,
        // InnerProperties.
        if (end - begin != 3 || !IsBlock(items[begin], "ClassInfo") || !IsBlock(items[begin + 1], "Properties") ||
            !IsBlock(items[begin + 2], "InnerProperties"))
            return TShape::None;
        const auto& info = items[begin].Items;
        const auto& properties = items[begin + 1].Items;
        // ClassInfo must hold IsNIL 0, a ClassName text, and a PropertyCount equal to the number
        // of property blocks. A count of 2 with 3 property blocks gives None, so the range is
        // written in full and nothing is dropped.
        if (info.size() != 3 || !IsBinary(info[0], "IsNIL", 4) || Int32Of(info[0]) != 0 ||
            info[1].Sort != TBagItem::TSort::String || info[1].Name != "ClassName" ||
            !IsBinary(info[2], "PropertyCount", 4) ||
            Int32Of(info[2]) != static_cast<std::int64_t>(properties.size()))
            return TShape::None;
        // An object of a class this program does not know is written in
        // full, as its blocks: import takes "$class" for known classes only.
        if (!IsRegisteredClass(info[1].Text))
            return TShape::None;
        // Every property must be a plain block; a stream or a non-block item keeps the whole
        // object in full form.
        for (const TBagItem& p : properties)
            if (p.Sort != TBagItem::TSort::Block || p.IsStream)
                return TShape::None;
        return TShape::Present;
    }

    // Scans greedily: at each position it tries a one-item nil object, then a three-item full
    // object. It fails at the first position where neither fits. For [nil ClassInfo, ClassInfo,
    // Properties, InnerProperties] it yields starts {0, 1}. An empty list returns false.
    static bool SplitObjects(const std::vector<TBagItem>& items, std::vector<std::size_t>& starts)
    {
        std::size_t k = 0;
        while (k < items.size()) {
            if (Shape(items, k, k + 1) == TShape::Absent) {
                starts.push_back(k);
                k += 1;
            } else if (k + 3 <= items.size() && Shape(items, k, k + 3) == TShape::Present) {
                starts.push_back(k);
                k += 3;
            } else {
                return false;
            }
        }
        return !starts.empty();
    }

    // Indents with two spaces per level.
    void NewLine(int indent)
    {
        FOut += '\n';
        FOut.append(static_cast<std::size_t>(indent) * 2, ' ');
    }

    // Writes a comma before every key except the first one of an object; the caller's flag tracks
    // which key comes first.
    void Key(const std::string& key, bool& first, int indent)
    {
        if (!first)
            FOut += ',';
        first = false;
        NewLine(indent);
        AppendJsonString(FOut, key);
        FOut += ": ";
    }

    // Expects a range whose Shape is not None. Shape has already checked that ClassInfo's second
    // item is the ClassName text, which is read below.
    void Object(const std::vector<TBagItem>& items, std::size_t begin, std::size_t end, int indent)
    {
        if (Shape(items, begin, end) == TShape::Absent) {
            FOut += "null";
            return;
        }
        const std::string& className = items[begin].Items[1].Text;
        bool first = true;
        FOut += '{';
        Key("$class", first, indent + 1);
        AppendJsonString(FOut, className);
        for (const TBagItem& property : items[begin + 1].Items) {
            Key(EscapeName(property.Name), first, indent + 1);
            Property(className, property, indent + 1);
        }
        // $inner is left out when InnerProperties holds no items.
        if (!items[begin + 2].Items.empty()) {
            Key("$inner", first, indent + 1);
            Contents(items[begin + 2].Items, indent + 1);
        }
        NewLine(indent);
        FOut += '}';
    }

    // A property in the short form when its block is what its registered
    // kind writes; in full otherwise.
    void Property(const std::string& className, const TBagItem& block, int indent)
    {
        // A negative kind, or a Type item that differs from the registered kind, skips every short
        // form. A block with exactly Type and Value is what the word "one" tests for below.
        const int kind = RegisteredKind(className, block.Name);
        const auto& items = block.Items;
        if (kind >= 0 && !items.empty() && IsBinary(items[0], "Type", 4) && Int32Of(items[0]) == kind) {
            const bool one = items.size() == 2;
            if (kind == 1 && one && IsBinary(items[1], "Value", 4)) {
                FOut += std::to_string(Int32Of(items[1]));
                return;
            }
            if (kind == 16 && one && IsBinary(items[1], "Value", 8)) {
                // The 8 raw bytes are printed as a signed 64-bit integer.
                FOut += std::to_string(static_cast<std::int64_t>(Bits64Of(items[1])));
                return;
            }
            if (kind == 4 && one && IsBinary(items[1], "Value", 8)) {
                const std::uint64_t bits = Bits64Of(items[1]);
                double d;
                std::memcpy(&d, &bits, 8);
                // Infinities and NaN have no JSON number, so these 8 bytes fall back to the $hex
                // form.
                if (std::isfinite(d))
                    FOut += JsonDoubleText(d);
                else
                    Hex(items[1]);
                return;
            }
            // An object-valued property is short only when its Value block is itself a written or
            // nil object. That object is then rendered in place of the block.
            if (kind == 7 && one && IsBlock(items[1], "Value") &&
                Shape(items[1].Items, 0, items[1].Items.size()) != TShape::None) {
                Object(items[1].Items, 0, items[1].Items.size(), indent);
                return;
            }
            // For a kind that KindWithoutValue accepts, a block holding only Type becomes null.
            if (KindWithoutValue(kind) && items.size() == 1) {
                FOut += "null";
                return;
            }
            // A text that reading cannot convert stays in full, as stored.
            if (KindWithStringValue(kind) && one && items[1].Sort == TBagItem::TSort::String &&
                items[1].Name == "Value" &&
                PropertyTextError(*RegisteredProperty(className, block.Name), items[1].Text).empty()) {
                AppendJsonString(FOut, items[1].Text);
                return;
            }
        }
        // Full form: {"$block": {...}} with every item of the block, Type included.
        bool first = true;
        FOut += '{';
        Key("$block", first, indent + 1);
        Contents(items, indent + 1);
        NewLine(indent);
        FOut += '}';
    }

    // An empty list becomes {}. Items keep their order, and items with the same name are written
    // as repeated keys.
    void Contents(const std::vector<TBagItem>& items, int indent)
    {
        if (items.empty()) {
            FOut += "{}";
            return;
        }
        bool first = true;
        FOut += '{';
        for (const TBagItem& item : items) {
            Key(EscapeName(item.Name), first, indent + 1);
            Item(item, items, indent + 1);
        }
        NewLine(indent);
        FOut += '}';
    }

    // The siblings are passed on so that NewFile can find an "Extension" text next to the value.
    void Item(const TBagItem& item, const std::vector<TBagItem>& siblings, int indent)
    {
        switch (item.Sort) {
        case TBagItem::TSort::String:
            AppendJsonString(FOut, item.Text);
            return;
        case TBagItem::TSort::Binary: {
            const std::int64_t length = item.BinaryLength();
            // Only 4- and 8-byte binaries with a negative Source become numbers; other binaries go
            // to a file or to hex.
            if (length == 4 && item.Source < 0) {
                FOut += std::to_string(Int32Of(item));
            } else if (length == 8 && item.Source < 0) {
                const std::uint64_t bits = Bits64Of(item);
                // Eight bytes carry no type, so LooksLikeDouble picks between a double and
                // {"$int64": n}.
                if (LooksLikeDouble(bits)) {
                    double d;
                    std::memcpy(&d, &bits, 8);
                    FOut += JsonDoubleText(d);
                } else {
                    FOut += "{\"$int64\": " + std::to_string(static_cast<std::int64_t>(bits)) + "}";
                }
            } else if (length > InlineValueLimit && !FFolder.empty()) {
                const std::string name = NewFile(item.Name, siblings, &item);
                WriteFile(name, {{&item, 0, length}});
                FOut += "{\"$file\": ";
                AppendJsonString(FOut, name);
                FOut += '}';
            } else {
                Hex(item);
            }
            return;
        }
        case TBagItem::TSort::Block:
            // A stream item, or a block laid out exactly as WriteStream writes it, is exported as
            // one file of its data.
            if (!FFolder.empty() && (item.IsStream || CanonicalStream(item))) {
                std::vector<TPiece> pieces;
                if (item.IsStream) {
                    pieces.push_back({&item, 0, item.Length});
                } else {
                    // The data items sit at odd indices from 3: index 0 is StreamSize, 1 is
                    // BufferCount, then BufferSize/BufferData pairs follow. Two chunks give pieces
                    // from items 3 and 5.
                    for (std::size_t k = 3; k < item.Items.size(); k += 2)
                        pieces.push_back({&item.Items[k], 0, item.Items[k].BinaryLength()});
                }
                // The first piece is used to sniff the file extension; an empty stream has none.
                const std::string name = NewFile(item.Name, siblings, pieces.empty() ? nullptr : pieces[0].Item);
                WriteFile(name, pieces);
                FOut += "{\"$stream\": ";
                AppendJsonString(FOut, name);
                FOut += '}';
                return;
            }
            if (item.IsStream) {
                // Without a folder, a stream item is expanded into a copy whose items are rendered
                // as ordinary contents. The const item itself is not touched.
                TBagItem expanded = BlockItem(item.Name);
                expanded.IsStream = true;
                expanded.Source = item.Source;
                expanded.Offset = item.Offset;
                expanded.Length = item.Length;
                FDocument.ExpandStream(expanded);
                Contents(expanded.Items, indent);
                return;
            }
            // A nested block that is itself a written object is rendered as an object; any other
            // block is rendered as raw contents.
            if (Shape(item.Items, 0, item.Items.size()) != TShape::None)
                Object(item.Items, 0, item.Items.size(), indent);
            else
                Contents(item.Items, indent);
            return;
        }
    }

    void Hex(const TBagItem& item)
    {
        // Reads the whole binary into memory before encoding it.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(item.BinaryLength()));
        FDocument.ReadData(item, 0, bytes.data(), item.BinaryLength());
        FOut += "{\"$hex\": \"" + HexText(bytes.data(), item.BinaryLength()) + "\"}";
    }

    // Stream data exactly as WriteStream lays it out: full chunks but the last.
    static bool CanonicalStream(const TBagItem& block)
    {
        const auto& items = block.Items;
        if (items.size() < 2 || !IsBinary(items[0], "StreamSize", 8) || !IsBinary(items[1], "BufferCount", 4))
            return false;
        // With a ChunkSize of C and a size of 2C+1, the count must be 3, the block must hold 8
        // items, and the chunk lengths must be C, C and 1.
        const auto size = static_cast<std::int64_t>(Bits64Of(items[0]));
        const std::int64_t count = Int32Of(items[1]);
        // A size beyond what a count of chunks can carry is checked first,
        // before it is rounded up to whole chunks.
        if (size < 0 || size > std::numeric_limits<std::int32_t>::max() * ChunkSize ||
            count != (size + ChunkSize - 1) / ChunkSize ||
            static_cast<std::int64_t>(items.size()) != 2 + 2 * count)
            return false;
        for (std::int64_t n = 0; n < count; ++n) {
            const std::string digits = std::to_string(n);
            const TBagItem& length = items[static_cast<std::size_t>(2 + 2 * n)];
            const TBagItem& data = items[static_cast<std::size_t>(3 + 2 * n)];
            // Every chunk but the last is full; the last holds the remainder.
            const std::int64_t expected = std::min(ChunkSize, size - n * ChunkSize);
            if (!IsBinary(length, "BufferSize" + digits, 4) || Int32Of(length) != expected ||
                data.Sort != TBagItem::TSort::Binary || data.Name != "BufferData" + digits ||
                data.BinaryLength() != expected)
                return false;
        }
        return true;
    }

    // A byte range of one item, to be copied into a file.
    struct TPiece {
        const TBagItem* Item;
        std::int64_t Offset;
        std::int64_t Length;
    };

    // Files are numbered in order, named after the value, and carry the
    // extension a sibling "Extension" text gives, or one the data shows.
    std::string NewFile(const std::string& valueName, const std::vector<TBagItem>& siblings, const TBagItem* data)
    {
        // The base name keeps only the bytes IsNameByte accepts, plus '-'. It falls back to "data"
        // and is cut to 40 bytes.
        std::string base;
        for (const char c : valueName)
            if (IsNameByte(static_cast<std::uint8_t>(c)) || c == '-')
                base += c;
        if (base.empty())
            base = "data";
        base = base.substr(0, 40);
        std::string extension;
        // The last sibling that matches wins. Only texts of 1 to 16 alphanumeric characters are
        // taken.
        for (const TBagItem& s : siblings) {
            if (s.Sort == TBagItem::TSort::String && s.Name == "Extension" && !s.Text.empty() &&
                s.Text.size() <= 16 &&
                std::all_of(s.Text.begin(), s.Text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
                extension = s.Text;
        }
        // With no usable Extension, the first four bytes are compared with signatures that select
        // ttf, otf or ttc. Anything else gets bin.
        if (extension.empty() && data && data->BinaryLength() >= 4) {
            std::uint8_t magic[4];
            FDocument.ReadData(*data, 0, magic, 4);
            if (!std::memcmp(magic, "\0\1\0\0", 4) || !std::memcmp(magic, "true", 4))
                extension = "ttf";
            else if (!std::memcmp(magic, "OTTO", 4))
                extension = "otf";
            else if (!std::memcmp(magic, "ttcf", 4))
                extension = "ttc";
        }
        if (extension.empty())
            extension = "bin";
        char number[16];
        // The counter is incremented before use, so the first file is "0001-"; a third file for a
        // value named Data is "0003-Data.bin". The prefix keeps names distinct even when value
        // names repeat.
        std::snprintf(number, sizeof number, "%04d-", ++FFileCount);
        return number + base + "." + extension;
    }

    // The folder is created on the first export only, so no folder appears when nothing is
    // exported. An already existing directory is not an error for create_directory.
    void WriteFile(const std::string& name, const std::vector<TPiece>& pieces)
    {
        if (!FFolderMade) {
            std::error_code ec;
            fs::create_directory(FFolder, ec);
            if (ec)
                throw EPropertyBagError("cannot create the folder \"" + FFolder + "\": " + ec.message(), pbeCannotOpen);
            FFolderMade = true;
        }
        TFileStream file((fs::path(FFolder) / name).string(), fmCreate);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(ChunkSize));
        // Each piece is copied in slices of at most ChunkSize through one buffer, so memory use
        // does not grow with the stream's size.
        for (const TPiece& piece : pieces) {
            for (std::int64_t done = 0; done < piece.Length;) {
                const std::int64_t n = std::min(ChunkSize, piece.Length - done);
                FDocument.ReadData(*piece.Item, piece.Offset + done, buffer.data(), n);
                file.WriteBuffer(buffer.data(), n);
                done += n;
            }
        }
    }

    // Used for reads and for stream expansion.
    TBagDocument& FDocument;
    std::string FFolder;
    std::string FOut;
    // Numbers exported files across the whole render.
    int FFileCount = 0;
    bool FFolderMade = false;
};

} // namespace

// An empty filesFolder keeps every value inline in the JSON.
std::string RenderJson(TBagDocument& document, const std::string& filesFolder)
{
    return TJsonRenderer(document, filesFolder).Render();
}
} // namespace nocteva
