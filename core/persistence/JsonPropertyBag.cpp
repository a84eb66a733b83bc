#include "core/persistence/JsonPropertyBag.h"

#include "core/persistence/LittleEndian.h"
#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"
#include "core/platform/WorkingFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <system_error>
#include <tuple>

namespace nocteva {

namespace fs = std::filesystem;

namespace {

// Binary values up to this size are written inline as hexadecimal; larger
// ones become files when there is a folder for them.
constexpr std::int64_t InlineLimit = 1024;
// Nesting of JSON values; deeper texts are refused before the stack is at risk.
// Blocks MaxBlockDepth deep take three more: an array or "$items" around the
// top level, and below the deepest block's contents a value's wrapper
// ({"$hex": ...}) and its text.
constexpr int MaxJsonDepth = MaxBlockDepth + 3;
constexpr std::int64_t ChunkSize = TPropertyBag::StreamChunkSize;

std::string KindText(int kind)
{
    return "kind " + std::to_string(kind);
}

bool IsNameByte(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Kinds whose property block holds the type alone (Part of the object layout:
// dynamic arrays write nothing, unsupported kinds nothing after an error).
bool KindWithoutValue(int kind)
{
    return kind == 0 || kind == 13 || kind == 14 || kind == 15 || kind >= 17;
}

bool KindWithStringValue(int kind)
{
    return !KindWithoutValue(kind) && kind != 1 && kind != 4 && kind != 7 && kind != 16;
}

// Whether objects of the class can be read: it is registered under exactly
// this name.
bool IsRegisteredClass(const std::string& className)
{
    const TReflectiveClassInfo* info = FindReflectiveClassInfo(className);
    return info && info->ClassRef->ClassName() == className;
}

// A registered class's property, or none.
const TPropertyInfo* RegisteredProperty(const std::string& className, const std::string& property)
{
    if (!IsRegisteredClass(className))
        return nullptr;
    for (const TPropertyInfo* p : *FindReflectiveClassInfo(className)->PropertyInfos)
        if (SameTextAscii(p->Name, property))
            return p;
    return nullptr;
}

// Why reading cannot convert a property's stored text (an enumeration value,
// set elements, the number of a character); empty when it can.
std::string PropertyTextError(const TPropertyInfo& info, const std::string& text)
{
    try {
        if (info.Kind == TPropertyKind::tkEnumeration || info.Kind == TPropertyKind::tkSet)
            ElementTextValue(info, text);
        else if (info.Kind == TPropertyKind::tkChar || info.Kind == TPropertyKind::tkWChar)
            TVariant(text).AsInt64();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return {};
}

// The registered kind of a class's property, or -1.
int RegisteredKind(const std::string& className, const std::string& property)
{
    const TPropertyInfo* p = RegisteredProperty(className, property);
    return p ? static_cast<int>(p->Kind) : -1;
}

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

std::optional<TTopLevelFault> TopLevelFault(const std::vector<TBagItem>& items)
{
    const auto isBlockNamed = [&](std::size_t k, std::string_view name) {
        return k < items.size() && items[k].Sort == TBagItem::TSort::Block && items[k].Name == name;
    };
    if (!isBlockNamed(0, "ClassInfo"))
        return TTopLevelFault{0, "ClassInfo", 0};
    std::size_t k = 0;
    while (isBlockNamed(k, "ClassInfo")) {
        const std::size_t start = k++;
        if (IsAbsentObjectInfo(items[start]))
            continue;
        for (const std::string_view name : {std::string_view("Properties"), std::string_view("InnerProperties")}) {
            if (!isBlockNamed(k, name))
                return TTopLevelFault{k, std::string(name), start};
            ++k;
        }
    }
    return std::nullopt;
}

bool IsBinary(const TBagItem& item, std::string_view name, std::int64_t length)
{
    return item.Sort == TBagItem::TSort::Binary && item.Name == name && item.BinaryLength() == length &&
           item.Source < 0;
}

bool IsBlock(const TBagItem& item, std::string_view name)
{
    return item.Sort == TBagItem::TSort::Block && !item.IsStream && item.Name == name;
}

std::int32_t Int32Of(const TBagItem& item)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(item.Bytes.data(), 4)));
}

// As the dump and the stream bag take it: the last 4-byte "IsNIL" of the
// block, when not zero.
bool IsAbsentObjectInfo(const TBagItem& classInfo)
{
    for (auto it = classInfo.Items.rbegin(); it != classInfo.Items.rend(); ++it)
        if (IsBinary(*it, "IsNIL", 4))
            return Int32Of(*it) != 0;
    return false;
}

std::uint64_t Bits64Of(const TBagItem& item)
{
    return GetLittleEndian(item.Bytes.data(), 8);
}

TBagItem BinaryItem(const std::string& name, std::uint64_t bits, int size)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::Binary;
    item.Name = name;
    item.Bytes.resize(static_cast<std::size_t>(size));
    PutLittleEndian(item.Bytes.data(), bits, size);
    return item;
}

TBagItem BlockItem(const std::string& name)
{
    TBagItem item;
    item.Name = name;
    return item;
}

std::string EscapeName(const std::string& name)
{
    return !name.empty() && name[0] == '$' ? "$" + name : name;
}

std::string UniqueSuffix()
{
    static std::random_device device;
    static std::mt19937_64 generator(device());
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(generator()));
    return text;
}

} // namespace

// ---------------------------------------------------------------- errors

EJsonBagError::EJsonBagError(const std::string& message, int line, int column)
    : EPropertyBagError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message, 0),
      FLine(line), FColumn(column)
{
}

// ---------------------------------------------------------------- document

struct TBagDocument::TSource {
    TStream* Stream = nullptr; // given, not owned
    std::string FileName;      // or a file opened when needed
    std::unique_ptr<TFileStream> File;
    // A file named inside a folder held open (FileName is then its name
    // there), and what it was when it was checked.
    std::shared_ptr<const TFolderHandle> Folder;
    TFileIdentity Identity;
};

TBagDocument::TBagDocument() = default;
TBagDocument::~TBagDocument() = default;

int TBagDocument::AddSource(TStream& stream)
{
    auto source = std::make_unique<TSource>();
    source->Stream = &stream;
    FSources.push_back(std::move(source));
    return static_cast<int>(FSources.size()) - 1;
}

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

TStream& TBagDocument::SourceStream(int index)
{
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
            if (!now.SameFile(source.Identity) || now.Size != source.Identity.Size)
                throw EFOpenError("Cannot open file \"" + file->FileName() +
                                  "\". It was replaced or changed after it was checked");
            source.File = std::move(file);
        } else {
            source.File = std::make_unique<TFileStream>(source.FileName, fmOpenRead | fmShareDenyWrite);
        }
    }
    return *source.File;
}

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
        const std::int64_t length = std::min(ChunkSize, size - n * ChunkSize);
        item.Items.push_back(BinaryItem("BufferSize" + digits, static_cast<std::uint32_t>(length), 4));
        TBagItem data;
        data.Sort = TBagItem::TSort::Binary;
        data.Name = "BufferData" + digits;
        data.Source = item.Source;
        data.Offset = item.Offset + n * ChunkSize;
        data.Length = length;
        item.Items.push_back(std::move(data));
    }
    for (TBagItem& child : item.Items) {
        child.Line = item.Line;
        child.Column = item.Column;
    }
    item.IsStream = false;
}

// ---------------------------------------------------------------- the byte form, read

namespace {

// Builds the item tree from what the scanner finds. Whatever split it makes
// covers the bytes exactly, so writing the items back restores them.
class TTreeBuilder : public TByteFormatVisitor {
public:
    TTreeBuilder(TBagDocument& document, int source) : FSource(source), FLevels{&document.Items} {}

    TByteFormatScanner* Scanner = nullptr;

    void BlockStart(const TScannedItem& block, int) override
    {
        FLevels.back()->push_back(BlockItem(Cp1252ToUtf8(block.Name)));
        FLevels.push_back(&FLevels.back()->back().Items);
    }

    void BlockEnd(const TScannedItem&, int) override { FLevels.pop_back(); }

    void Value(const TScannedItem& value, int) override
    {
        TBagItem item;
        item.Name = Cp1252ToUtf8(value.Name);
        if (value.Sort == TScannedItem::TSort::String) {
            item.Sort = TBagItem::TSort::String;
            std::string bytes(static_cast<std::size_t>(value.DataLength), '\0');
            // Long texts pass through the scanner's window piece by piece.
            for (std::int64_t done = 0; done < value.DataLength;) {
                const std::int64_t piece = std::min<std::int64_t>(value.DataLength - done, 65536);
                Scanner->Read(value.DataOffset + done, bytes.data() + done, piece);
                done += piece;
            }
            item.Text = Cp1252ToUtf8(bytes);
        } else {
            item.Sort = TBagItem::TSort::Binary;
            if (value.DataLength <= InlineLimit) {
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
    int FSource;
    std::vector<std::vector<TBagItem>*> FLevels;
};

} // namespace

void ReadByteFormat(TStream& stream, TBagDocument& document)
{
    if (stream.Size() <= 0)
        throw EPropertyBagError("the file holds no data", 0, 0);
    TTreeBuilder builder(document, document.AddSource(stream));
    // Items after the last object stay items, as the stream bag reads them.
    TByteFormatScanner scanner(stream, builder, {MaxBlockDepth, true});
    builder.Scanner = &scanner;
    try {
        scanner.Scan(0, stream.Size());
    } catch (const EStreamDumpError& e) {
        throw EPropertyBagError(e.what(), 0, e.Offset());
    }
}

// ---------------------------------------------------------------- the byte form, written

namespace {

class TByteWriter {
public:
    TByteWriter(TBagDocument& document, TStream& stream) : FDocument(document), FBag(stream) {}

    void Items(const std::vector<TBagItem>& items)
    {
        for (const TBagItem& item : items)
            Item(item);
    }

private:
    void Item(const TBagItem& item)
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
            if (item.IsStream) {
                const std::int64_t chunks = (item.Length + ChunkSize - 1) / ChunkSize;
                FBag.WriteInt64Value("StreamSize", item.Length);
                FBag.WriteIntegerValue("BufferCount", static_cast<std::int32_t>(chunks));
                for (std::int64_t n = 0; n < chunks; ++n) {
                    const std::int64_t length = std::min(ChunkSize, item.Length - n * ChunkSize);
                    FBag.WriteIntegerValue("BufferSize" + std::to_string(n), static_cast<std::int32_t>(length));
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
        TItemData(TBagDocument& document, const TBagItem& item, std::int64_t offset)
            : FDocument(document), FItem(item), FOffset(offset)
        {
        }
        std::int64_t Read(void* buffer, std::int64_t count) override
        {
            const std::int64_t n = std::min(count, FItem.Length - FOffset - FPosition);
            if (n <= 0)
                return 0;
            FDocument.ReadData(FItem, FOffset + FPosition, buffer, n);
            FPosition += n;
            return n;
        }
        std::int64_t Write(const void*, std::int64_t) override { return 0; }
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
    TStreamPropertyBag FBag;
};

} // namespace

void WriteByteFormat(TBagDocument& document, TStream& stream)
{
    TByteWriter(document, stream).Items(document.Items);
}

// ---------------------------------------------------------------- the JSON form, written

namespace {

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", b);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string DoubleText(double d)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, d);
    std::string s(text, result.ptr);
    // A double always shows that it is one, so that it reads back as 8 bytes.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Whether 8 bytes of unknown meaning read best as a double: finite, and of a
// size that dates, times and measures have.
bool LooksLikeDouble(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, 8);
    if (!std::isfinite(d))
        return false;
    const double a = std::fabs(d);
    return a == 0 || (a >= 1e-9 && a <= 1e15);
}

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

class TJsonRenderer {
public:
    TJsonRenderer(TBagDocument& document, std::string folder) : FDocument(document), FFolder(std::move(folder)) {}

    std::string Render()
    {
        std::vector<std::size_t> starts;
        if (SplitObjects(FDocument.Items, starts)) {
            if (starts.size() == 1) {
                Object(FDocument.Items, 0, FDocument.Items.size(), 0);
            } else {
                FOut += '[';
                for (std::size_t k = 0; k < starts.size(); ++k) {
                    if (k)
                        FOut += ',';
                    NewLine(1);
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
        return std::move(FOut);
    }

private:
    enum class TShape { None, Absent, Present };

    // Whether items [begin, end) are exactly what WriteObject writes.
    static TShape Shape(const std::vector<TBagItem>& items, std::size_t begin, std::size_t end)
    {
        if (end - begin == 1 && IsBlock(items[begin], "ClassInfo")) {
            const auto& info = items[begin].Items;
            if (info.size() == 1 && IsBinary(info[0], "IsNIL", 4) && Int32Of(info[0]) == 1)
                return TShape::Absent;
            return TShape::None;
        }
        if (end - begin != 3 || !IsBlock(items[begin], "ClassInfo") || !IsBlock(items[begin + 1], "Properties") ||
            !IsBlock(items[begin + 2], "InnerProperties"))
            return TShape::None;
        const auto& info = items[begin].Items;
        const auto& properties = items[begin + 1].Items;
        if (info.size() != 3 || !IsBinary(info[0], "IsNIL", 4) || Int32Of(info[0]) != 0 ||
            info[1].Sort != TBagItem::TSort::String || info[1].Name != "ClassName" ||
            !IsBinary(info[2], "PropertyCount", 4) ||
            Int32Of(info[2]) != static_cast<std::int64_t>(properties.size()))
            return TShape::None;
        // An object of a class this program does not know is written in
        // full, as its blocks: import takes "$class" for known classes only.
        if (!IsRegisteredClass(info[1].Text))
            return TShape::None;
        for (const TBagItem& p : properties)
            if (p.Sort != TBagItem::TSort::Block || p.IsStream)
                return TShape::None;
        return TShape::Present;
    }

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

    void NewLine(int indent)
    {
        FOut += '\n';
        FOut.append(static_cast<std::size_t>(indent) * 2, ' ');
    }

    void Key(const std::string& key, bool& first, int indent)
    {
        if (!first)
            FOut += ',';
        first = false;
        NewLine(indent);
        AppendQuoted(FOut, key);
        FOut += ": ";
    }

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
        AppendQuoted(FOut, className);
        for (const TBagItem& property : items[begin + 1].Items) {
            Key(EscapeName(property.Name), first, indent + 1);
            Property(className, property, indent + 1);
        }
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
        const int kind = RegisteredKind(className, block.Name);
        const auto& items = block.Items;
        if (kind >= 0 && !items.empty() && IsBinary(items[0], "Type", 4) && Int32Of(items[0]) == kind) {
            const bool one = items.size() == 2;
            if (kind == 1 && one && IsBinary(items[1], "Value", 4)) {
                FOut += std::to_string(Int32Of(items[1]));
                return;
            }
            if (kind == 16 && one && IsBinary(items[1], "Value", 8)) {
                FOut += std::to_string(static_cast<std::int64_t>(Bits64Of(items[1])));
                return;
            }
            if (kind == 4 && one && IsBinary(items[1], "Value", 8)) {
                const std::uint64_t bits = Bits64Of(items[1]);
                double d;
                std::memcpy(&d, &bits, 8);
                if (std::isfinite(d))
                    FOut += DoubleText(d);
                else
                    Hex(items[1]);
                return;
            }
            if (kind == 7 && one && IsBlock(items[1], "Value") &&
                Shape(items[1].Items, 0, items[1].Items.size()) != TShape::None) {
                Object(items[1].Items, 0, items[1].Items.size(), indent);
                return;
            }
            if (KindWithoutValue(kind) && items.size() == 1) {
                FOut += "null";
                return;
            }
            // A text that reading cannot convert stays in full, as stored.
            if (KindWithStringValue(kind) && one && items[1].Sort == TBagItem::TSort::String &&
                items[1].Name == "Value" &&
                PropertyTextError(*RegisteredProperty(className, block.Name), items[1].Text).empty()) {
                AppendQuoted(FOut, items[1].Text);
                return;
            }
        }
        bool first = true;
        FOut += '{';
        Key("$block", first, indent + 1);
        Contents(items, indent + 1);
        NewLine(indent);
        FOut += '}';
    }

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

    void Item(const TBagItem& item, const std::vector<TBagItem>& siblings, int indent)
    {
        switch (item.Sort) {
        case TBagItem::TSort::String:
            AppendQuoted(FOut, item.Text);
            return;
        case TBagItem::TSort::Binary: {
            const std::int64_t length = item.BinaryLength();
            if (length == 4 && item.Source < 0) {
                FOut += std::to_string(Int32Of(item));
            } else if (length == 8 && item.Source < 0) {
                const std::uint64_t bits = Bits64Of(item);
                if (LooksLikeDouble(bits)) {
                    double d;
                    std::memcpy(&d, &bits, 8);
                    FOut += DoubleText(d);
                } else {
                    FOut += "{\"$int64\": " + std::to_string(static_cast<std::int64_t>(bits)) + "}";
                }
            } else if (length > InlineLimit && !FFolder.empty()) {
                const std::string name = NewFile(item.Name, siblings, &item);
                WriteFile(name, {{&item, 0, length}});
                FOut += "{\"$file\": ";
                AppendQuoted(FOut, name);
                FOut += '}';
            } else {
                Hex(item);
            }
            return;
        }
        case TBagItem::TSort::Block:
            if (!FFolder.empty() && (item.IsStream || CanonicalStream(item))) {
                std::vector<TPiece> pieces;
                if (item.IsStream) {
                    pieces.push_back({&item, 0, item.Length});
                } else {
                    for (std::size_t k = 3; k < item.Items.size(); k += 2)
                        pieces.push_back({&item.Items[k], 0, item.Items[k].BinaryLength()});
                }
                const std::string name = NewFile(item.Name, siblings, pieces.empty() ? nullptr : pieces[0].Item);
                WriteFile(name, pieces);
                FOut += "{\"$stream\": ";
                AppendQuoted(FOut, name);
                FOut += '}';
                return;
            }
            if (item.IsStream) {
                TBagItem expanded = BlockItem(item.Name);
                expanded.IsStream = true;
                expanded.Source = item.Source;
                expanded.Offset = item.Offset;
                expanded.Length = item.Length;
                FDocument.ExpandStream(expanded);
                Contents(expanded.Items, indent);
                return;
            }
            if (Shape(item.Items, 0, item.Items.size()) != TShape::None)
                Object(item.Items, 0, item.Items.size(), indent);
            else
                Contents(item.Items, indent);
            return;
        }
    }

    void Hex(const TBagItem& item)
    {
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
            const std::int64_t expected = std::min(ChunkSize, size - n * ChunkSize);
            if (!IsBinary(length, "BufferSize" + digits, 4) || Int32Of(length) != expected ||
                data.Sort != TBagItem::TSort::Binary || data.Name != "BufferData" + digits ||
                data.BinaryLength() != expected)
                return false;
        }
        return true;
    }

    struct TPiece {
        const TBagItem* Item;
        std::int64_t Offset;
        std::int64_t Length;
    };

    // Files are numbered in order, named after the value, and carry the
    // extension a sibling "Extension" text gives, or one the data shows.
    std::string NewFile(const std::string& valueName, const std::vector<TBagItem>& siblings, const TBagItem* data)
    {
        std::string base;
        for (const char c : valueName)
            if (IsNameByte(static_cast<std::uint8_t>(c)) || c == '-')
                base += c;
        if (base.empty())
            base = "data";
        base = base.substr(0, 40);
        std::string extension;
        for (const TBagItem& s : siblings) {
            if (s.Sort == TBagItem::TSort::String && s.Name == "Extension" && !s.Text.empty() &&
                s.Text.size() <= 16 &&
                std::all_of(s.Text.begin(), s.Text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
                extension = s.Text;
        }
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
        std::snprintf(number, sizeof number, "%04d-", ++FFileCount);
        return number + base + "." + extension;
    }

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
        for (const TPiece& piece : pieces) {
            for (std::int64_t done = 0; done < piece.Length;) {
                const std::int64_t n = std::min(ChunkSize, piece.Length - done);
                FDocument.ReadData(*piece.Item, piece.Offset + done, buffer.data(), n);
                file.WriteBuffer(buffer.data(), n);
                done += n;
            }
        }
    }

    TBagDocument& FDocument;
    std::string FFolder;
    std::string FOut;
    int FFileCount = 0;
    bool FFolderMade = false;
};

} // namespace

std::string RenderJson(TBagDocument& document, const std::string& filesFolder)
{
    return TJsonRenderer(document, filesFolder).Render();
}

// ---------------------------------------------------------------- the JSON form, read

namespace {

struct TJsonValue {
    enum class TKind : std::uint8_t { Null, False, True, Number, String, Array, Object };
    TKind Kind = TKind::Null;
    bool Fraction = false;   // a number with a fraction or an exponent
    std::string Text;        // a number's token or a string's text
    std::string Key;         // the member's name, inside an object
    int Line = 0, Column = 0;
    std::vector<TJsonValue> Children;
};

const char* KindName(TJsonValue::TKind kind)
{
    switch (kind) {
    case TJsonValue::TKind::Null: return "null";
    case TJsonValue::TKind::False:
    case TJsonValue::TKind::True: return "a Boolean";
    case TJsonValue::TKind::Number: return "a number";
    case TJsonValue::TKind::String: return "a string";
    case TJsonValue::TKind::Array: return "an array";
    case TJsonValue::TKind::Object: return "an object";
    }
    return "";
}

// A strict JSON reader (RFC 8259) that keeps the order and the duplicates of
// members and the exact tokens of numbers.
class TJsonParser {
public:
    explicit TJsonParser(const std::string& text) : FText(text) {}

    TJsonValue Parse()
    {
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0)
            FPos = 3; // a byte-order mark some editors write
        TJsonValue root = Value(0);
        Space();
        if (FPos < FText.size())
            Fail("unexpected text after the end of the document");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw EJsonBagError(message, FLine, FColumn); }

    void Advance()
    {
        const auto c = static_cast<unsigned char>(FText[FPos++]);
        if (c == '\n') {
            ++FLine;
            FColumn = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++FColumn; // columns count characters, not bytes
        }
    }

    void Space()
    {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            Advance();
        }
    }

    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void Expect(char c, const char* what)
    {
        if (FPos >= FText.size() || FText[FPos] != c)
            Fail(FPos >= FText.size() ? std::string("the text ends where ") + what + " is expected"
                                      : std::string("expected ") + what);
        Advance();
    }

    TJsonValue Value(int depth)
    {
        Space();
        if (depth > MaxJsonDepth)
            Fail("values nested more than " + std::to_string(MaxJsonDepth) + " deep");
        TJsonValue v;
        v.Line = FLine;
        v.Column = FColumn;
        if (FPos >= FText.size())
            Fail("the text ends where a value is expected");
        const char c = FText[FPos];
        if (c == '{') {
            v.Kind = TJsonValue::TKind::Object;
            Advance();
            Space();
            if (Peek() == '}') {
                Advance();
                return v;
            }
            for (;;) {
                Space();
                if (Peek() != '"')
                    Fail("expected a member name in double quotes");
                std::string key = String();
                Space();
                Expect(':', "':' after the member name");
                TJsonValue member = Value(depth + 1);
                member.Key = std::move(key);
                v.Children.push_back(std::move(member));
                Space();
                if (Peek() == ',') {
                    Advance();
                    continue;
                }
                Expect('}', "',' or '}'");
                return v;
            }
        }
        if (c == '[') {
            v.Kind = TJsonValue::TKind::Array;
            Advance();
            Space();
            if (Peek() == ']') {
                Advance();
                return v;
            }
            for (;;) {
                v.Children.push_back(Value(depth + 1));
                Space();
                if (Peek() == ',') {
                    Advance();
                    continue;
                }
                Expect(']', "',' or ']'");
                return v;
            }
        }
        if (c == '"') {
            v.Kind = TJsonValue::TKind::String;
            v.Text = String();
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.Kind = TJsonValue::TKind::Number;
            Number(v);
            return v;
        }
        for (const auto& [word, kind] : {std::pair{"null", TJsonValue::TKind::Null},
                                         std::pair{"true", TJsonValue::TKind::True},
                                         std::pair{"false", TJsonValue::TKind::False}}) {
            if (FText.compare(FPos, std::strlen(word), word) == 0) {
                for (std::size_t k = 0; k < std::strlen(word); ++k)
                    Advance();
                v.Kind = kind;
                return v;
            }
        }
        Fail("expected a value");
    }

    void Digits()
    {
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail("expected a digit");
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            Advance();
    }

    void Number(TJsonValue& v)
    {
        const std::size_t start = FPos;
        if (Peek() == '-')
            Advance();
        if (Peek() == '0') {
            Advance();
            if (std::isdigit(static_cast<unsigned char>(Peek())))
                Fail("a number does not begin with 0");
        } else {
            Digits();
        }
        if (Peek() == '.') {
            v.Fraction = true;
            Advance();
            Digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            v.Fraction = true;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            Digits();
        }
        v.Text = FText.substr(start, FPos - start);
    }

    unsigned Hex4()
    {
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = Peek();
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                Fail("expected four hexadecimal digits after \\u");
            u = u * 16 + static_cast<unsigned>(d);
            Advance();
        }
        return u;
    }

    static void AppendUtf8(std::string& s, unsigned u)
    {
        if (u < 0x80) {
            s += static_cast<char>(u);
        } else if (u < 0x800) {
            s += static_cast<char>(0xC0 | (u >> 6));
            s += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            s += static_cast<char>(0xE0 | (u >> 12));
            s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (u >> 18));
            s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (u & 0x3F));
        }
    }

    // One UTF-8 character, checked: no overlong forms, no surrogates.
    void Utf8Character(std::string& s)
    {
        const auto b0 = static_cast<unsigned char>(FText[FPos]);
        int extra = 0;
        unsigned u = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            u = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            u = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            u = b0 & 0x07;
        } else {
            Fail("malformed UTF-8");
        }
        if (FText.size() - FPos <= static_cast<std::size_t>(extra))
            Fail("malformed UTF-8");
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(FText[FPos + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                Fail("malformed UTF-8");
            u = u << 6 | (b & 0x3F);
        }
        if ((extra == 2 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) || (extra == 3 && (u < 0x10000 || u > 0x10FFFF)))
            Fail("malformed UTF-8");
        s.append(FText, FPos, static_cast<std::size_t>(extra) + 1);
        for (int k = 0; k <= extra; ++k)
            Advance();
    }

    std::string String()
    {
        Expect('"', "'\"'");
        std::string s;
        for (;;) {
            if (FPos >= FText.size())
                Fail("the text ends inside a string");
            const auto c = static_cast<unsigned char>(FText[FPos]);
            if (c == '"') {
                Advance();
                return s;
            }
            if (c < 0x20)
                Fail("a control character inside a string must be escaped");
            if (c >= 0x80) {
                Utf8Character(s);
                continue;
            }
            if (c != '\\') {
                s += static_cast<char>(c);
                Advance();
                continue;
            }
            Advance();
            const char e = Peek();
            if (FPos >= FText.size())
                Fail("the text ends inside a string");
            Advance();
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                unsigned u = Hex4();
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (Peek() != '\\')
                        Fail("a lone surrogate in a \\u escape");
                    Advance();
                    if (Peek() != 'u')
                        Fail("a lone surrogate in a \\u escape");
                    Advance();
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a lone surrogate in a \\u escape");
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    Fail("a lone surrogate in a \\u escape");
                }
                AppendUtf8(s, u);
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    const std::string& FText;
    std::size_t FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};

// Turns the parsed JSON into items, checking every value against what the
// byte format can hold.
class TJsonExpander {
public:
    TJsonExpander(TBagDocument& document, std::string folder) : FDocument(document), FFolder(std::move(folder)) {}

    void Document(const TJsonValue& root)
    {
        if (root.Kind == TJsonValue::TKind::Array) {
            if (root.Children.empty())
                Fail(root, "the array holds no object");
            for (const TJsonValue& v : root.Children)
                ObjectValue(v, FDocument.Items, 0);
        } else if (root.Kind == TJsonValue::TKind::Object && root.Children.size() == 1 &&
                   root.Children[0].Key == "$items") {
            Contents(root.Children[0], FDocument.Items, 0);
            if (FDocument.Items.empty())
                Fail(root, "the document holds no items");
        } else {
            ObjectValue(root, FDocument.Items, 0);
        }
        // What is written must read back as objects, as every reader takes
        // the top level.
        if (const auto fault = TopLevelFault(FDocument.Items)) {
            const std::string expected = "block \"" + fault->Expected + "\"";
            if (fault->Index < FDocument.Items.size()) {
                const TBagItem& item = FDocument.Items[fault->Index];
                throw EJsonBagError("expected " + expected + " of an object, found \"" + item.Name + "\"", item.Line,
                                    item.Column);
            }
            const TBagItem& info = FDocument.Items[fault->ObjectIndex];
            throw EJsonBagError("the object that begins here has no " + expected, info.Line, info.Column);
        }
    }

private:
    [[noreturn]] static void Fail(const TJsonValue& v, const std::string& message)
    {
        throw EJsonBagError(message, v.Line, v.Column);
    }

    static void CheckDepth(const TJsonValue& v, int depth)
    {
        if (depth > MaxBlockDepth)
            Fail(v, "blocks nested more than " + std::to_string(MaxBlockDepth) + " deep");
    }

    // Texts are stored in code page 1252; one that it cannot hold is refused
    // rather than changed.
    static std::string StoredText(const TJsonValue& v, const std::string& text)
    {
        if (Cp1252ToUtf8(Utf8ToCp1252(text)) != text)
            Fail(v, "the text \"" + text + "\" holds characters that code page 1252 cannot store");
        return text;
    }

    static std::string DataName(const TJsonValue& v)
    {
        if (!v.Key.empty() && v.Key[0] == '$') {
            if (v.Key.size() > 1 && v.Key[1] == '$')
                return StoredText(v, v.Key.substr(1));
            Fail(v, "unknown key \"" + v.Key + "\" (a stored name beginning with '$' is written as \"$" + v.Key +
                        "\")");
        }
        return StoredText(v, v.Key);
    }

    static const TJsonValue* Single(const TJsonValue& v, std::string_view key)
    {
        if (v.Kind == TJsonValue::TKind::Object && v.Children.size() == 1 && v.Children[0].Key == key)
            return &v.Children[0];
        return nullptr;
    }

    static std::int64_t Integer(const TJsonValue& v, std::int64_t low, std::int64_t high, const char* what)
    {
        std::int64_t n = 0;
        if (v.Kind != TJsonValue::TKind::Number || v.Fraction)
            Fail(v, std::string("expected ") + what + ", found " + (v.Fraction ? "a number with a fraction" : KindName(v.Kind)));
        const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), n);
        if (result.ec != std::errc() || n < low || n > high)
            Fail(v, "the number " + v.Text + " does not fit " + what);
        return n;
    }

    static double Double(const TJsonValue& v)
    {
        if (v.Kind != TJsonValue::TKind::Number)
            Fail(v, std::string("expected a floating-point number, found ") + KindName(v.Kind));
        double d = 0;
        const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), d);
        if (result.ec != std::errc() || !std::isfinite(d))
            Fail(v, "the number " + v.Text + " does not fit a double");
        return d;
    }

    static std::uint64_t DoubleBits(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return bits;
    }

    static std::vector<std::uint8_t> HexBytes(const TJsonValue& v)
    {
        if (v.Kind != TJsonValue::TKind::String || v.Text.size() % 2)
            Fail(v, "expected a string of an even number of hexadecimal digits");
        std::vector<std::uint8_t> bytes(v.Text.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            unsigned b = 0;
            const auto result = std::from_chars(v.Text.data() + 2 * i, v.Text.data() + 2 * i + 2, b, 16);
            if (result.ec != std::errc() || result.ptr != v.Text.data() + 2 * i + 2)
                Fail(v, "expected a string of an even number of hexadecimal digits");
            bytes[i] = static_cast<std::uint8_t>(b);
        }
        return bytes;
    }

    // A file beside the JSON: one plain file name, a regular file inside the
    // folder (no path, no link).
    std::pair<int, std::int64_t> File(const TJsonValue& v)
    {
        if (v.Kind != TJsonValue::TKind::String)
            Fail(v, "expected a file name");
        const std::string& name = v.Text;
        if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            Fail(v, "\"" + name + "\" is not a plain file name inside the folder beside the JSON file");
        if (FFolder.empty())
            Fail(v, "the file \"" + name + "\" cannot be read: this text has no folder beside it");
        // The folder is opened once and every name inside it is opened (and
        // checked) there, so neither a folder nor a file swapped for a link
        // after the check leads outside.
        if (!FFolderHandle) {
            try {
                FFolderHandle = std::make_shared<const TFolderHandle>(FFolder);
            } catch (const EFOpenError& e) {
                Fail(v, "the file \"" + name + "\" cannot be read: " + e.Message());
            }
        }
        TFileIdentity identity;
        try {
            FFolderHandle->OpenRegularFile(name, &identity);
        } catch (const EFOpenError& e) {
            Fail(v, e.Message());
        }
        return {FDocument.AddFileSource(FFolderHandle, name, identity), identity.Size};
    }

    // An object (or null) at v, as the items WriteObject writes.
    void ObjectValue(const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        CheckDepth(v, depth + 1);
        TBagItem info = BlockItem("ClassInfo");
        info.Line = v.Line;
        info.Column = v.Column;
        if (v.Kind == TJsonValue::TKind::Null) {
            info.Items.push_back(BinaryItem("IsNIL", 1, 4));
            out.push_back(std::move(info));
            return;
        }
        if (v.Kind != TJsonValue::TKind::Object)
            Fail(v, std::string("expected an object ({\"$class\": ...}) or null, found ") + KindName(v.Kind));
        const TJsonValue* className = nullptr;
        const TJsonValue* inner = nullptr;
        for (const TJsonValue& m : v.Children) {
            if (m.Key == "$class" || m.Key == "$inner") {
                const TJsonValue*& slot = m.Key == "$class" ? className : inner;
                if (slot)
                    Fail(m, "\"" + m.Key + "\" given twice");
                slot = &m;
            }
        }
        if (!className)
            Fail(v, "an object needs its class name in \"$class\"");
        if (className->Kind != TJsonValue::TKind::String)
            Fail(*className, "the class name must be a string");
        const std::string name = StoredText(*className, className->Text);
        if (!IsRegisteredClass(name))
            Fail(*className, "the class " + name +
                                 " is not registered; an object of a class this program does not know is given in "
                                 "full, as its blocks {\"ClassInfo\": ..., \"Properties\": ..., "
                                 "\"InnerProperties\": ...}");
        TBagItem properties = BlockItem("Properties");
        for (const TJsonValue& m : v.Children)
            if (m.Key != "$class" && m.Key != "$inner")
                Property(name, m, properties.Items, depth + 1);
        info.Items.push_back(BinaryItem("IsNIL", 0, 4));
        TBagItem classNameItem;
        classNameItem.Sort = TBagItem::TSort::String;
        classNameItem.Name = "ClassName";
        classNameItem.Text = name;
        info.Items.push_back(std::move(classNameItem));
        info.Items.push_back(BinaryItem("PropertyCount", static_cast<std::uint32_t>(properties.Items.size()), 4));
        TBagItem innerBlock = BlockItem("InnerProperties");
        if (inner)
            Contents(*inner, innerBlock.Items, depth + 1);
        out.push_back(std::move(info));
        out.push_back(std::move(properties));
        out.push_back(std::move(innerBlock));
    }

    void Property(const std::string& className, const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        TBagItem block = BlockItem(DataName(v));
        block.Line = v.Line;
        block.Column = v.Column;
        CheckDepth(v, depth + 1);
        if (const TJsonValue* raw = Single(v, "$block")) {
            Contents(*raw, block.Items, depth + 1);
            out.push_back(std::move(block));
            return;
        }
        const TPropertyInfo* info = RegisteredProperty(className, block.Name);
        if (!info)
            Fail(v, "the class " + className + " has no property \"" + block.Name +
                        "\"; give it in full as {\"$block\": ...}");
        const int kind = static_cast<int>(info->Kind);
        block.Items.push_back(BinaryItem("Type", static_cast<std::uint32_t>(kind), 4));
        const std::string what = "property \"" + block.Name + "\" of " + className + " (" + KindText(kind) + ")";
        const TJsonValue* hex = Single(v, "$hex");
        if (kind == 1 || kind == 4 || kind == 16) {
            const int size = kind == 1 ? 4 : 8;
            TBagItem value;
            if (hex) {
                value.Sort = TBagItem::TSort::Binary;
                value.Name = "Value";
                value.Bytes = HexBytes(*hex);
                if (static_cast<int>(value.Bytes.size()) != size)
                    Fail(*hex, what + " takes " + std::to_string(size) + " bytes");
            } else if (kind == 1) {
                value = BinaryItem("Value", static_cast<std::uint64_t>(Integer(v, std::numeric_limits<std::int32_t>::min(),
                                                                              std::numeric_limits<std::uint32_t>::max(),
                                                                              "a 32-bit integer")),
                                   4);
            } else if (kind == 16) {
                value = BinaryItem("Value", static_cast<std::uint64_t>(Integer(v, std::numeric_limits<std::int64_t>::min(),
                                                                              std::numeric_limits<std::int64_t>::max(),
                                                                              "a 64-bit integer")),
                                   8);
            } else {
                value = BinaryItem("Value", DoubleBits(Double(v)), 8);
            }
            block.Items.push_back(std::move(value));
        } else if (kind == 7) {
            TBagItem value = BlockItem("Value");
            ObjectValue(v, value.Items, depth + 2);
            block.Items.push_back(std::move(value));
        } else if (KindWithoutValue(kind)) {
            if (v.Kind != TJsonValue::TKind::Null)
                Fail(v, what + " has no value; write null");
        } else {
            if (v.Kind != TJsonValue::TKind::String)
                Fail(v, what + " takes a string, found " + KindName(v.Kind));
            CheckPropertyText(*info, v, what);
            TBagItem value;
            value.Sort = TBagItem::TSort::String;
            value.Name = "Value";
            value.Text = StoredText(v, v.Text);
            block.Items.push_back(std::move(value));
        }
        out.push_back(std::move(block));
    }

    // A text the reader converts (enumeration values, set elements, the
    // number of a character) must convert.
    static void CheckPropertyText(const TPropertyInfo& info, const TJsonValue& v, const std::string& what)
    {
        const std::string error = PropertyTextError(info, v.Text);
        if (!error.empty())
            Fail(v, what + " cannot take \"" + v.Text + "\": " + error);
    }

    // A block's items from a JSON object.
    void Contents(const TJsonValue& v, std::vector<TBagItem>& out, int depth)
    {
        CheckDepth(v, depth);
        if (v.Kind != TJsonValue::TKind::Object)
            Fail(v, std::string("expected an object of named items, found ") + KindName(v.Kind));
        for (const TJsonValue& m : v.Children) {
            TBagItem item;
            item.Name = DataName(m);
            item.Line = m.Line;
            item.Column = m.Column;
            Item(m, item, depth);
            CheckFixedLength(m, item);
            out.push_back(std::move(item));
        }
    }

    // A value whose length its name fixes ("Count", "FileDate", ...) is read
    // as that many bytes: any other length would misalign every reader.
    static void CheckFixedLength(const TJsonValue& v, const TBagItem& item)
    {
        const auto fixed = FixedBinaryLength(item.Name);
        if (item.Sort != TBagItem::TSort::Binary || !fixed || item.BinaryLength() == *fixed)
            return;
        const std::string form = *fixed == 4   ? "a whole number"
                                 : *fixed == 8 ? "a number with a fraction or {\"$int64\": N}"
                                               : "{\"$hex\": ...} of " + std::to_string(*fixed) + " bytes";
        Fail(v, "\"" + item.Name + "\" is stored in " + std::to_string(*fixed) + " bytes, not " +
                    std::to_string(item.BinaryLength()) + "; write it as " + form);
    }

    void Item(const TJsonValue& v, TBagItem& item, int depth)
    {
        switch (v.Kind) {
        case TJsonValue::TKind::String:
            item.Sort = TBagItem::TSort::String;
            item.Text = StoredText(v, v.Text);
            return;
        case TJsonValue::TKind::Number: {
            item.Sort = TBagItem::TSort::Binary;
            if (v.Fraction) {
                item.Bytes = BinaryItem({}, DoubleBits(Double(v)), 8).Bytes;
            } else {
                std::int64_t n = 0;
                const auto result = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), n);
                if (result.ec != std::errc() || n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::uint32_t>::max())
                    Fail(v, "the integer " + v.Text +
                                " does not fit 4 bytes; an 8-byte integer is written {\"$int64\": N}");
                item.Bytes = BinaryItem({}, static_cast<std::uint64_t>(n), 4).Bytes;
            }
            return;
        }
        case TJsonValue::TKind::Null:
            item.Sort = TBagItem::TSort::Block;
            CheckDepth(v, depth + 1);
            ObjectValue(v, item.Items, depth + 1);
            return;
        case TJsonValue::TKind::Object:
            break;
        default:
            Fail(v, std::string("an item cannot be ") + KindName(v.Kind));
        }
        if (const TJsonValue* hex = Single(v, "$hex")) {
            item.Sort = TBagItem::TSort::Binary;
            item.Bytes = HexBytes(*hex);
        } else if (const TJsonValue* int64 = Single(v, "$int64")) {
            item.Sort = TBagItem::TSort::Binary;
            item.Bytes = BinaryItem({}, static_cast<std::uint64_t>(Integer(*int64, std::numeric_limits<std::int64_t>::min(),
                                                                           std::numeric_limits<std::int64_t>::max(),
                                                                           "a 64-bit integer")),
                                    8)
                             .Bytes;
        } else if (const TJsonValue* file = Single(v, "$file")) {
            item.Sort = TBagItem::TSort::Binary;
            std::tie(item.Source, item.Length) = File(*file);
        } else if (const TJsonValue* stream = Single(v, "$stream")) {
            item.Sort = TBagItem::TSort::Block;
            CheckDepth(v, depth + 1);
            std::tie(item.Source, item.Length) = File(*stream);
            item.IsStream = true;
        } else if (std::any_of(v.Children.begin(), v.Children.end(), [](const TJsonValue& m) { return m.Key == "$class"; })) {
            item.Sort = TBagItem::TSort::Block;
            ObjectValue(v, item.Items, depth + 1);
        } else {
            item.Sort = TBagItem::TSort::Block;
            Contents(v, item.Items, depth + 1);
        }
    }

    TBagDocument& FDocument;
    std::string FFolder;
    std::shared_ptr<const TFolderHandle> FFolderHandle;
};

} // namespace

void ParseJson(const std::string& text, const std::string& filesFolder, TBagDocument& document)
{
    const TJsonValue root = TJsonParser(text).Parse();
    TJsonExpander(document, filesFolder).Document(root);
}

std::string JsonFilesFolder(const std::string& jsonFileName)
{
    std::string base = jsonFileName;
    if (base.size() > 5 && SameTextAscii(std::string_view(base).substr(base.size() - 5), ".json"))
        base.resize(base.size() - 5);
    return base + ".files";
}

// ---------------------------------------------------------------- whole files

namespace {

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

void Rename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw EPropertyBagError("cannot rename \"" + from + "\" to \"" + to + "\": " + ec.message(), pbeCannotOpen);
}

// An output staged under a temporary name: a working path, removed when the
// process is ended by a signal and when it goes, unless it is kept (renamed
// into place, say).
class TStaged {
public:
    TStaged(std::string path, bool folder) : FPath(std::move(path)), FFolder(folder)
    {
        // The signal handler may run after the current folder changed.
        std::error_code ec;
        FRegistered = fs::absolute(FPath, ec).string();
        if (ec)
            FRegistered = FPath;
        if (FFolder)
            RegisterTempFolderForCleanup(FRegistered);
        else
            RegisterTempFileForCleanup(FRegistered);
    }
    ~TStaged()
    {
        if (FKept)
            return;
        RemoveQuietly(FPath);
        Keep();
    }
    TStaged(const TStaged&) = delete;
    TStaged& operator=(const TStaged&) = delete;

    const std::string& Path() const { return FPath; }
    void Keep()
    {
        FKept = true;
        if (FFolder)
            UnregisterTempFolderForCleanup(FRegistered);
        else
            UnregisterTempFileForCleanup(FRegistered);
    }

private:
    std::string FPath;
    std::string FRegistered;
    bool FFolder;
    bool FKept = false;
};

std::string ReadWholeFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return text;
}

} // namespace

void ExportJsonFile(const std::string& byteFormatFile, const std::string& jsonFile)
{
    TFileStream in(byteFormatFile, fmOpenRead | fmShareDenyWrite);
    TBagDocument document;
    ReadByteFormat(in, document);

    const std::string folder = JsonFilesFolder(jsonFile);
    const std::string suffix = ".tmp-" + UniqueSuffix();
    const TStaged stagedFolder(folder + suffix, true);
    const TStaged stagedJson(jsonFile + suffix, false);
    TStaged oldFolder(folder + ".old" + suffix, true);
    const std::string text = RenderJson(document, stagedFolder.Path());
    {
        TFileStream out(stagedJson.Path(), fmCreate);
        out.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    }
    // The files of the new text replace those of an earlier export. A signal
    // waits until the text and its folder are both in place, or both back.
    TTerminatingSignalsHeld held;
    bool oldMoved = false, newMoved = false;
    try {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder, ec))) {
            Rename(folder, oldFolder.Path());
            oldMoved = true;
        }
        if (fs::exists(stagedFolder.Path(), ec)) {
            Rename(stagedFolder.Path(), folder);
            newMoved = true;
        }
        Rename(stagedJson.Path(), jsonFile);
    } catch (...) {
        std::error_code ec;
        if (newMoved)
            RemoveQuietly(folder);
        if (oldMoved) {
            fs::rename(oldFolder.Path(), folder, ec);
            if (ec)
                oldFolder.Keep(); // the earlier files are not lost
        }
        throw;
    }
    // The staged names are gone now; the earlier files, if any, go with
    // oldFolder.
}

void ImportJsonFile(const std::string& jsonFile, const std::string& byteFormatFile)
{
    TBagDocument document;
    ParseJson(ReadWholeFile(jsonFile), JsonFilesFolder(jsonFile), document);

    // Written beside the target and renamed over it only when complete.
    const fs::path target(byteFormatFile);
    TStaged staged((target.parent_path() / ("." + target.filename().string() + ".tmp-" + UniqueSuffix())).string(),
                   false);
    {
        TFileStream out(staged.Path(), fmCreate);
        WriteByteFormat(document, out);
    }
    Rename(staged.Path(), byteFormatFile);
    staged.Keep();
}

// ---------------------------------------------------------------- the bag

TJsonPropertyBag::TJsonPropertyBag() = default;
TJsonPropertyBag::~TJsonPropertyBag() = default;

void TJsonPropertyBag::LoadFromText(const std::string& text, const std::string& filesFolder)
{
    FDocument.Items.clear();
    FRead.clear();
    ParseJson(text, filesFolder, FDocument);
}

void TJsonPropertyBag::LoadFromFile(const std::string& jsonFile)
{
    LoadFromText(ReadWholeFile(jsonFile), JsonFilesFolder(jsonFile));
}

std::string TJsonPropertyBag::SaveToText()
{
    return RenderJson(FDocument, {});
}

void TJsonPropertyBag::SaveToFile(const std::string& jsonFile)
{
    const std::string folder = JsonFilesFolder(jsonFile);
    RemoveQuietly(folder);
    const std::string text = RenderJson(FDocument, folder);
    TFileStream out(jsonFile, fmCreate);
    out.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

bool TJsonPropertyBag::Open(bool forWriting)
{
    if (forWriting)
        return true;
    if (FRead.empty())
        FRead.push_back({nullptr, 0});
    return FRead.size() > 1 || FRead.back().Next < FDocument.Items.size();
}

void TJsonPropertyBag::Close() {}

std::vector<TBagItem>& TJsonPropertyBag::CurrentItems()
{
    if (FRead.empty())
        FRead.push_back({nullptr, 0});
    TBagItem* block = FRead.back().Block;
    return block ? block->Items : FDocument.Items;
}

namespace {

std::string Where(const TBagItem& item)
{
    if (item.Line <= 0)
        return {};
    return " (line " + std::to_string(item.Line) + ", column " + std::to_string(item.Column) + ")";
}

} // namespace

TBagItem* TJsonPropertyBag::NextItem(const char* routine)
{
    std::vector<TBagItem>& items = CurrentItems();
    TCursor& cursor = FRead.back();
    if (cursor.Next >= items.size()) {
        const std::string where = cursor.Block ? "block \"" + cursor.Block->Name + "\"" + Where(*cursor.Block)
                                               : std::string("the document");
        throw EPropertyBagError(ErrorText("no item left in " + where, routine), 0);
    }
    return &items[cursor.Next++];
}

bool TJsonPropertyBag::EnterBlock(std::string& name, const char* routine)
{
    TBagItem* item = NextItem(routine);
    if (item->Sort != TBagItem::TSort::Block) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a block" + Where(*item), routine);
        return false;
    }
    if (FRead.size() > static_cast<std::size_t>(MaxBlockDepth))
        throw EPropertyBagError(ErrorText("blocks nested too deep", routine), 0);
    FDocument.ExpandStream(*item);
    FRead.push_back({item, 0});
    name = item->Name;
    return true;
}

std::string TJsonPropertyBag::ReadNextBlock()
{
    static const char* const routine = "TJsonPropertyBag.ReadNextBlock";
    std::string name;
    if (!EnterBlock(name, routine))
        throw EPropertyBagError(ErrorText("", routine), pbeWrongItemSort);
    return name;
}

void TJsonPropertyBag::BeginBlockRead(const std::string& name)
{
    static const char* const routine = "TJsonPropertyBag.BeginBlockRead";
    static const std::string mismatch = "TJsonPropertyBag.BeginBlockRead : block name mismatch : ";
    std::string found;
    if (!EnterBlock(found, routine)) {
        // Without the block the structure cannot be followed further.
        ReportError(pbeBlockNameMismatch, mismatch, routine);
        throw EPropertyBagError(ErrorText(mismatch, routine), pbeBlockNameMismatch);
    }
    if (found != name)
        ReportError(pbeBlockNameMismatch, mismatch + found + Where(*FRead.back().Block), routine);
}

void TJsonPropertyBag::EndBlockRead()
{
    if (FRead.size() <= 1) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TJsonPropertyBag.EndBlockRead");
        return;
    }
    FRead.pop_back();
}

bool TJsonPropertyBag::ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count)
{
    static const char* const routine = "TJsonPropertyBag.ReadBinaryValue";
    TBagItem* item = NextItem(routine);
    if (item->Sort != TBagItem::TSort::Binary) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a binary value" + Where(*item), routine);
        return false;
    }
    if (item->Name != name) {
        ReportError(pbeValueNameMismatch,
                    "TJsonPropertyBag.ReadBinaryValue : value name mismatch : " + item->Name + Where(*item), routine);
        return false;
    }
    if (item->BinaryLength() != count) {
        ReportError(pbeDataTypeMismatch,
                    "value \"" + name + "\"" + Where(*item) + " holds " + std::to_string(item->BinaryLength()) +
                        " bytes where " + std::to_string(count) + " are read",
                    routine);
        return false;
    }
    FDocument.ReadData(*item, 0, buffer, count);
    return true;
}

bool TJsonPropertyBag::ReadStringValue(const std::string& name, std::string& text)
{
    static const char* const routine = "TJsonPropertyBag.ReadStringValue";
    TBagItem* item = NextItem(routine);
    if (item->Sort != TBagItem::TSort::String) {
        ReportError(pbeWrongItemSort, "\"" + item->Name + "\" is not a string value" + Where(*item), routine);
        return false;
    }
    if (item->Name != name) {
        ReportError(pbeValueNameMismatch,
                    "TJsonPropertyBag.ReadStringValue : value name mismatch : " + item->Name + Where(*item), routine);
        return false;
    }
    text = item->Text;
    return true;
}

void TJsonPropertyBag::BeginBlockWrite(const std::string& name)
{
    // What no reader would take is not written.
    if (FWrite.size() >= static_cast<std::size_t>(MaxBlockDepth))
        throw EPropertyBagError(ErrorText("blocks nested more than " + std::to_string(MaxBlockDepth) + " deep",
                                          "TJsonPropertyBag.BeginBlockWrite"),
                                0);
    std::vector<TBagItem>& items = FWrite.empty() ? FDocument.Items : FWrite.back()->Items;
    items.push_back(BlockItem(name));
    FWrite.push_back(&items.back());
}

void TJsonPropertyBag::EndBlockWrite()
{
    if (FWrite.empty()) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TJsonPropertyBag.EndBlockWrite");
        return;
    }
    FWrite.pop_back();
}

void TJsonPropertyBag::WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::Binary;
    item.Name = name;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    item.Bytes.assign(bytes, bytes + count);
    (FWrite.empty() ? FDocument.Items : FWrite.back()->Items).push_back(std::move(item));
}

void TJsonPropertyBag::WriteStringValue(const std::string& name, const std::string& text)
{
    TBagItem item;
    item.Sort = TBagItem::TSort::String;
    item.Name = name;
    item.Text = text;
    (FWrite.empty() ? FDocument.Items : FWrite.back()->Items).push_back(std::move(item));
}

} // namespace nocteva
