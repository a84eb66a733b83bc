#include "core/persistence/StreamBagDump.h"

#include "core/persistence/LittleEndian.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace nocteva {

EStreamDumpError::EStreamDumpError(std::int64_t offset, const std::string& reason)
    : Exception("damaged data at byte offset " + std::to_string(offset) + ": " + reason),
      FOffset(offset), FReason(reason)
{
}

namespace {

constexpr std::int64_t TrailerSize = ApplicationDataTrailerSize;
constexpr std::array<char, 8> TrailerMarker = ApplicationDataMarker;

// Item sorts: an item's whole tag (any other tag is damage).
enum : std::uint8_t { isBlock = 0, isString = 1, isBinary = 2 };

// A block's size field counts itself.
constexpr std::int64_t BlockSizeFieldSize = 8;

// Longest name a plausible item may have while the walker looks for the end
// of a binary value of unknown length. Stored names are identifiers.
constexpr std::int64_t MaxScanNameLength = 255;
constexpr std::int64_t ScanLookahead = 4 + 4 + MaxScanNameLength + 8;
constexpr std::int64_t ScanChunk = 64 * 1024;

// Names are read whole up to this length, so that the walker can match them.
constexpr int MaxNameBytes = 4096;

std::int32_t LoadInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 |
                                     static_cast<std::uint32_t>(p[3]) << 24);
}

std::int64_t LoadInt64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<std::int64_t>(v);
}

double LoadDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(LoadInt64(p));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string FormatDouble(double d)
{
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    return std::string(buf.data(), result.ptr);
}

std::string HexBytes(const std::uint8_t* p, std::size_t n)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Text from the file, decoded and quoted so that control characters and the
// code page's undefined bytes cannot disturb the tree.
std::string QuoteText(std::string_view bytes, bool cut)
{
    std::string s = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': s += "\\\""; continue;
        case '\\': s += "\\\\"; continue;
        case '\n': s += "\\n"; continue;
        case '\r': s += "\\r"; continue;
        case '\t': s += "\\t"; continue;
        default: break;
        }
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            std::array<char, 8> esc{};
            std::snprintf(esc.data(), esc.size(), "\\x%02X", b);
            s += esc.data();
        } else {
            s += Cp1252ToUtf8(std::string_view(&c, 1));
        }
    }
    s += '"';
    if (cut)
        s += "...";
    return s;
}

std::string TagText(std::int32_t tag)
{
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%08X", static_cast<unsigned>(tag));
    return hex.data();
}

const char* KindName(std::int32_t type)
{
    static constexpr const char* names[] = {
        "unknown", "integer", "character", "enumeration", "floating point", "short string",
        "set", "object", "method", "wide character", "long string", "wide string",
        "variant", "static array", "record", "interface", "64-bit integer", "dynamic array",
    };
    const int kind = type & 0xFF;
    return kind < static_cast<int>(std::size(names)) ? names[kind] : "unknown kind";
}

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsNameChar(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Binary values whose length the format fixes by their name alone.
struct TFixedLength {
    std::string_view Name;
    std::int64_t Length;
};
constexpr TFixedLength FixedLengths[] = {
    // every object and property
    {"IsNIL", 4}, {"PropertyCount", 4}, {"Type", 4},
    // object lists and spline points
    {"Count", 4},
    // stream data
    {"StreamSize", 8}, {"BufferCount", 4},
    // media, fonts, text sequences
    {"FileSize", 4}, {"FileDate", 8}, {"LastMediaId", 4},
    {"IsEmbedded", 4}, {"DataSize", 4}, {"FontSize", 4}, {"FontStyles", 1},
    // wave configurations
    {"Waves", 252}, {"Angle", 12}, {"Rot", 12}, {"SinMagicParams", 64}, {"SinMagicParams2", 64},
};

// What the walker learnt inside one block, to size the binary values that
// follow: the last 4-byte value of each name that sizes something.
struct TBlockState {
    std::optional<std::int64_t> Type;
    std::optional<std::int64_t> IsNil;
    std::optional<std::int64_t> Count;
    std::optional<std::int64_t> DataSize;
    std::string LastIntName;
    std::int64_t LastIntValue = 0;
};

// The block whose end bounds the items being read ("" for the region).
struct TScope {
    std::int64_t End;
    std::string_view Name;
};

std::string EndText(const TScope& scope)
{
    if (scope.Name.empty())
        return "the end of the data at offset " + std::to_string(scope.End);
    return "the end of block " + QuoteText(scope.Name, false) + " at offset " + std::to_string(scope.End);
}

struct TText {
    std::int64_t Length = 0;
    std::string Bytes; // at most MaxTextBytes of them
    bool Cut() const { return Length > static_cast<std::int64_t>(Bytes.size()); }
    std::string Quoted() const { return QuoteText(Bytes, Cut()); }
};

struct TLength {
    std::int64_t Bytes;
    std::string Source; // the value that gave it; empty when taken from the structure
    bool ByStructure = false;
};

class TWalker {
public:
    TWalker(TStream& stream, std::ostream& out, const TStreamDumpOptions& options)
        : S(stream), Out(out), O(options)
    {
    }

    int Objects = 0;
    // The line depth of the region being dumped: blocks nest from there.
    int RegionDepth = 0;

    void DumpRegion(std::int64_t start, std::int64_t end, int depth);

private:
    TStream& S;
    std::ostream& Out;
    const TStreamDumpOptions& O;
    std::vector<std::uint8_t> ScanBuffer;
    // The first block found running past its enclosing end.
    std::optional<EStreamDumpError> Overrun;

    [[noreturn]] void Fail(std::int64_t offset, const std::string& reason)
    {
        Out.flush();
        throw EStreamDumpError(offset, reason);
    }

    void Line(std::int64_t offset, int depth, const std::string& text)
    {
        std::array<char, 32> col{};
        std::snprintf(col.data(), col.size(), "%8lld  ", static_cast<long long>(offset));
        Out << col.data() << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n';
    }

    void ReadAt(std::int64_t pos, void* buffer, std::int64_t count)
    {
        try {
            S.Seek(pos, TSeekOrigin::soBeginning);
            S.ReadBuffer(buffer, count);
        } catch (const EStreamError&) {
            Fail(pos, "the stream cannot be read here");
        }
    }

    void Need(std::int64_t pos, std::int64_t count, const TScope& scope, const std::string& what)
    {
        if (count > scope.End - pos)
            Fail(pos, what + " needs " + std::to_string(count) + " bytes, but only " +
                          std::to_string(scope.End - pos) + " remain before " + EndText(scope));
    }

    std::int32_t ReadInt32(std::int64_t pos, const TScope& scope, const std::string& what)
    {
        Need(pos, 4, scope, what);
        std::uint8_t b[4];
        ReadAt(pos, b, 4);
        return LoadInt32(b);
    }

    std::int64_t ReadInt64(std::int64_t pos, const TScope& scope, const std::string& what)
    {
        Need(pos, 8, scope, what);
        std::uint8_t b[8];
        ReadAt(pos, b, 8);
        return LoadInt64(b);
    }

    // A length-prefixed text at pos; pos moves behind it. Only a preview is
    // loaded, so a huge text costs no memory.
    TText ReadText(std::int64_t& pos, const TScope& scope, const std::string& what, bool isName = false)
    {
        TText t;
        t.Length = ReadInt32(pos, scope, "the length of " + what);
        if (t.Length < 0)
            Fail(pos, "the length of " + what + " is negative (" + std::to_string(t.Length) + ")");
        if (t.Length > scope.End - (pos + 4))
            Fail(pos, "the length of " + what + " (" + std::to_string(t.Length) + " bytes) runs past " +
                          EndText(scope));
        const std::int64_t limit = isName ? std::max(O.MaxTextBytes, MaxNameBytes) : std::max(O.MaxTextBytes, 0);
        const std::int64_t shown = std::min<std::int64_t>(t.Length, limit);
        t.Bytes.resize(static_cast<std::size_t>(shown));
        if (shown > 0)
            ReadAt(pos + 4, t.Bytes.data(), shown);
        pos += 4 + t.Length;
        return t;
    }

    bool IsObjectStart(std::int64_t pos, std::int64_t end);
    std::int64_t DumpObject(std::int64_t pos, std::int64_t end, int depth, int number);
    std::int64_t DumpExpectedBlock(std::int64_t pos, const TScope& scope, int depth, std::string_view name,
                                   std::int64_t objectStart, TBlockState* contents);
    std::int64_t DumpItem(std::int64_t pos, const TScope& scope, int depth, TBlockState& state,
                          TBlockState* blockContents = nullptr);
    std::int64_t DumpBlock(std::int64_t pos, std::int64_t sizePos, const TText& name, const TScope& scope,
                           int depth, TBlockState* contents);
    std::int64_t DumpBinary(std::int64_t pos, std::int64_t dataPos, const TText& name, const TScope& scope,
                            int depth, TBlockState& state);
    TLength BinaryValueLength(const std::string& name, std::int64_t dataPos, const TScope& scope,
                              const TBlockState& state);
    std::int64_t ScanForItem(std::int64_t from, std::int64_t end);
    void DumpTrailing(std::int64_t pos, std::int64_t end, int depth);
};

// Does a plausible item start at p (stream offset pos), given the bytes
// [p, p + avail) and the end of the enclosing block? Used only to find the
// end of a binary value of unknown length: an exact tag, an identifier for a
// name, and a size or text length that fits the block.
bool PlausibleItem(const std::uint8_t* p, std::int64_t avail, std::int64_t pos, std::int64_t end)
{
    if (avail < 8)
        return false;
    const std::int32_t tag = LoadInt32(p);
    if (tag != isBlock && tag != isString && tag != isBinary)
        return false;
    const std::int64_t nameLength = LoadInt32(p + 4);
    if (nameLength < 1 || nameLength > MaxScanNameLength || 8 + nameLength > avail)
        return false;
    if (!std::all_of(p + 8, p + 8 + nameLength, IsNameChar) || (p[8] >= '0' && p[8] <= '9'))
        return false;
    const std::int64_t after = 8 + nameLength;
    if (tag == isBinary)
        return true;
    if (tag == isString) {
        if (after + 4 > avail)
            return false;
        const std::int64_t length = LoadInt32(p + after);
        return length >= 0 && length <= end - (pos + after + 4);
    }
    if (after + 8 > avail)
        return false;
    const std::int64_t size = LoadInt64(p + after);
    return size >= BlockSizeFieldSize && size <= end - (pos + after);
}

void TWalker::DumpRegion(std::int64_t start, std::int64_t end, int depth)
{
    RegionDepth = depth;
    if (start == end) {
        Line(start, depth, "no data");
        return;
    }
    std::int64_t pos = start;
    int number = 0;
    while (pos < end) {
        if (number > 0 && !IsObjectStart(pos, end)) {
            DumpTrailing(pos, end, depth);
            return;
        }
        ++number;
        if (depth == 0)
            ++Objects;
        pos = DumpObject(pos, end, depth, number);
    }
}

bool TWalker::IsObjectStart(std::int64_t pos, std::int64_t end)
{
    constexpr std::string_view name = "ClassInfo";
    std::array<std::uint8_t, 8 + name.size()> b{};
    if (end - pos < static_cast<std::int64_t>(b.size()))
        return false;
    ReadAt(pos, b.data(), static_cast<std::int64_t>(b.size()));
    return LoadInt32(b.data()) == isBlock && LoadInt32(b.data() + 4) == static_cast<std::int32_t>(name.size()) &&
           std::memcmp(b.data() + 8, name.data(), name.size()) == 0;
}

// An object is block "ClassInfo", then, unless it marks an absent object,
// blocks "Properties" and "InnerProperties".
std::int64_t TWalker::DumpObject(std::int64_t pos, std::int64_t end, int depth, int number)
{
    Line(pos, depth, "object " + std::to_string(number));
    const TScope scope{end, {}};
    TBlockState classInfo;
    std::int64_t p = DumpExpectedBlock(pos, scope, depth + 1, "ClassInfo", pos, &classInfo);
    if (classInfo.IsNil && *classInfo.IsNil != 0)
        return p;
    p = DumpExpectedBlock(p, scope, depth + 1, "Properties", pos, nullptr);
    return DumpExpectedBlock(p, scope, depth + 1, "InnerProperties", pos, nullptr);
}

std::int64_t TWalker::DumpExpectedBlock(std::int64_t pos, const TScope& scope, int depth, std::string_view name,
                                        std::int64_t objectStart, TBlockState* contents)
{
    const std::string expected = "block " + QuoteText(name, false);
    const std::string of = " of the object at offset " + std::to_string(objectStart);
    if (pos >= scope.End)
        Fail(pos, "the data ends where " + expected + of + " should start");
    const std::int32_t tag = ReadInt32(pos, scope, "the tag of " + expected);
    if (tag != isBlock)
        Fail(pos, "expected " + expected + of + ", found the tag " + TagText(tag));
    std::int64_t p = pos + 4;
    const TText found = ReadText(p, scope, "the name of " + expected, true);
    if (found.Bytes != name || found.Cut())
        Fail(pos, "expected " + expected + of + ", found block " + found.Quoted());
    return DumpBlock(pos, p, found, scope, depth, contents);
}

std::int64_t TWalker::DumpItem(std::int64_t pos, const TScope& scope, int depth, TBlockState& state,
                               TBlockState* blockContents)
{
    const std::int32_t tag = ReadInt32(pos, scope, "an item's tag");
    if (tag != isBlock && tag != isString && tag != isBinary)
        Fail(pos, "unknown item tag " + TagText(tag) + " (an item's tag is 0 block, 1 string or 2 binary)");
    const auto sort = static_cast<std::uint8_t>(tag);
    std::int64_t p = pos + 4;
    const TText name = ReadText(p, scope, "an item's name", true);
    switch (sort) {
    case isBlock:
        return DumpBlock(pos, p, name, scope, depth, blockContents);
    case isString: {
        const TText value = ReadText(p, scope, "string value " + name.Quoted());
        std::string text = "string " + name.Quoted() + " = " + value.Quoted();
        if (value.Cut())
            text += " (" + std::to_string(value.Length) + " bytes)";
        Line(pos, depth, text);
        return p;
    }
    default:
        return DumpBinary(pos, p, name, scope, depth, state);
    }
}

std::int64_t TWalker::DumpBlock(std::int64_t pos, std::int64_t sizePos, const TText& name, const TScope& scope,
                                int depth, TBlockState* contents)
{
    const std::int64_t size = ReadInt64(sizePos, scope, "the size of block " + name.Quoted());
    // A block that runs past its enclosing block or the data (a truncated
    // file, mostly) is still shown as far as its contents go; the dump then
    // fails at the size field of the outermost such block.
    const bool overrun = size > scope.End - sizePos;
    std::string text = "block " + name.Quoted() + " size " + std::to_string(size);
    if (size == BlockSizeFieldSize)
        text += " (empty)";
    if (overrun)
        text += ", past " + EndText(scope);
    Line(pos, depth, text);
    if (size < BlockSizeFieldSize)
        Fail(sizePos, "the size of block " + name.Quoted() + " is " + std::to_string(size) +
                          ", less than the 8 bytes of the size field itself");
    if (depth - RegionDepth > O.MaxDepth)
        Fail(pos, "blocks nested more than " + std::to_string(O.MaxDepth) + " levels deep");

    const bool reportsOverrun = overrun && !Overrun;
    if (reportsOverrun)
        Overrun = EStreamDumpError(sizePos, "block " + name.Quoted() + " of size " + std::to_string(size) +
                                                " runs past " + EndText(scope));
    const std::int64_t end = overrun ? scope.End : sizePos + size;
    const TScope inner{end, name.Bytes};
    TBlockState local;
    TBlockState& state = contents ? *contents : local;
    try {
        std::int64_t p = sizePos + BlockSizeFieldSize;
        while (p < end)
            p = DumpItem(p, inner, depth + 1, state);
    } catch (const EStreamDumpError&) {
        if (!reportsOverrun)
            throw;
    }
    if (reportsOverrun)
        Fail(Overrun->Offset(), Overrun->Reason());
    return end;
}

std::int64_t TWalker::DumpBinary(std::int64_t pos, std::int64_t dataPos, const TText& name, const TScope& scope,
                                 int depth, TBlockState& state)
{
    const TLength length = BinaryValueLength(name.Bytes, dataPos, scope, state);
    std::string text = "binary " + name.Quoted() + " " + std::to_string(length.Bytes) + (length.Bytes == 1 ? " byte" : " bytes");
    if (length.ByStructure)
        text += " by structure";
    else if (!length.Source.empty())
        text += " (length from " + length.Source + ")";

    if (length.Bytes == 4) {
        std::uint8_t b[4];
        ReadAt(dataPos, b, 4);
        const std::int32_t v = LoadInt32(b);
        text += " = " + std::to_string(v);
        if (name.Bytes == "Type")
            text += std::string(" (") + KindName(v) + ")";
        else if (name.Bytes == "IsNIL")
            text += v == 0 ? " (object exists)" : " (absent object)";
        if (name.Bytes == "Type")
            state.Type = v;
        else if (name.Bytes == "IsNIL")
            state.IsNil = v;
        else if (name.Bytes == "Count")
            state.Count = v;
        else if (name.Bytes == "DataSize")
            state.DataSize = v;
        state.LastIntName = name.Bytes;
        state.LastIntValue = v;
    } else if (length.Bytes == 8) {
        std::uint8_t b[8];
        ReadAt(dataPos, b, 8);
        text += " = " + FormatDouble(LoadDouble(b)) + " (double), " + std::to_string(LoadInt64(b)) + " (int64)";
    } else if (length.Bytes > 0) {
        const std::int64_t shown = std::min<std::int64_t>(length.Bytes, std::max(O.PreviewBytes, 0));
        std::vector<std::uint8_t> b(static_cast<std::size_t>(shown));
        if (shown > 0)
            ReadAt(dataPos, b.data(), shown);
        text += ": " + HexBytes(b.data(), b.size());
        if (shown < length.Bytes)
            text += shown > 0 ? " ..." : "...";
    }
    Line(pos, depth, text);
    return dataPos + length.Bytes;
}

// Binary values store no length. The names the format uses fix it, either
// outright (FixedLengths) or through a value stored just before in the same
// block: "BufferData<n>" by "BufferSize<n>", "FontData" by "DataSize",
// "Points" by "Count" (8 bytes a point), and a property's "Value" by its
// "Type". Any other binary is sized by the structure: up to the end of its
// block when no further item fits, else up to the first plausible item.
TLength TWalker::BinaryValueLength(const std::string& name, std::int64_t dataPos, const TScope& scope,
                                   const TBlockState& state)
{
    std::optional<std::int64_t> length = FixedBinaryLength(name);
    std::string source;
    if (!length && name.starts_with("BufferData") && IsDigits(std::string_view(name).substr(10))) {
        const std::string sizeName = "BufferSize" + name.substr(10);
        if (state.LastIntName == sizeName) {
            length = state.LastIntValue;
            source = QuoteText(sizeName, false);
        }
    }
    if (!length && name == "FontData" && state.DataSize) {
        length = *state.DataSize;
        source = "\"DataSize\"";
    }
    if (!length && name == "Points" && state.Count) {
        length = *state.Count * 8;
        source = "\"Count\"";
    }
    if (!length && name == "Value" && state.Type) {
        switch (*state.Type & 0xFF) {
        case 1: length = 4; break;
        case 4: case 16: length = 8; break;
        default: break;
        }
    }

    const std::string what = "binary value " + QuoteText(name, false);
    if (length) {
        if (*length < 0)
            Fail(dataPos, what + " has a negative length (" + std::to_string(*length) + ", from " + source + ")");
        if (*length > scope.End - dataPos)
            Fail(dataPos, what + " of " + std::to_string(*length) + " bytes runs past " + EndText(scope));
        return {*length, source, false};
    }
    return {ScanForItem(dataPos, scope.End) - dataPos, {}, true};
}

// The first offset in [from, end] where a plausible item starts, or end.
// Reads the stream in chunks; memory stays bounded by the chunk size.
std::int64_t TWalker::ScanForItem(std::int64_t from, std::int64_t end)
{
    for (std::int64_t base = from; base < end; base += ScanChunk) {
        const std::int64_t avail = std::min(end - base, ScanChunk + ScanLookahead);
        ScanBuffer.resize(static_cast<std::size_t>(avail));
        ReadAt(base, ScanBuffer.data(), avail);
        const std::int64_t candidates = std::min(end - base, ScanChunk);
        for (std::int64_t i = 0; i < candidates; ++i)
            if (PlausibleItem(ScanBuffer.data() + i, avail - i, base + i, end))
                return base + i;
    }
    return end;
}

void TWalker::DumpTrailing(std::int64_t pos, std::int64_t end, int depth)
{
    const std::int64_t length = end - pos;
    const std::int64_t shown = std::min<std::int64_t>(length, std::max(O.PreviewBytes, 0));
    std::vector<std::uint8_t> b(static_cast<std::size_t>(shown));
    if (shown > 0)
        ReadAt(pos, b.data(), shown);
    Line(pos, depth, "trailing data " + std::to_string(length) + " bytes, not an object: " + HexBytes(b.data(), b.size()) +
                         (shown < length ? " ..." : ""));

    std::optional<TDataRegion> data;
    try {
        data = FindApplicationData(S, pos, end);
    } catch (const EStreamDumpError& e) {
        Fail(e.Offset(), e.Reason());
    }
    if (!data)
        return;
    if (depth + 1 >= O.MaxDepth)
        Fail(end - TrailerSize, "embedded files nested more than " + std::to_string(O.MaxDepth) + " levels deep");
    Line(end - TrailerSize, depth,
         "the trailing data is a file with application data: program part " + std::to_string(data->Start - pos) +
             " bytes, data at offsets " + std::to_string(data->Start) + " to " + std::to_string(data->End) + " (" +
             std::to_string(data->Length()) + " bytes)");
    DumpRegion(data->Start, data->End, depth + 1);
}

} // namespace

std::optional<std::int64_t> FixedBinaryLength(std::string_view name)
{
    for (const TFixedLength& f : FixedLengths)
        if (name == f.Name)
            return f.Length;
    if (name.starts_with("BufferSize") && IsDigits(name.substr(10)))
        return 4;
    return std::nullopt;
}

std::array<std::uint8_t, ApplicationDataTrailerSize> ApplicationDataTrailer(std::int64_t dataStart)
{
    std::array<std::uint8_t, TrailerSize> trailer{};
    PutLittleEndian(trailer.data(), static_cast<std::uint64_t>(dataStart), 8);
    std::memcpy(trailer.data() + 8, TrailerMarker.data(), TrailerMarker.size());
    return trailer;
}

std::optional<TDataRegion> FindApplicationData(TStream& stream, std::int64_t fileStart, std::int64_t fileEnd)
{
    if (fileEnd - fileStart < TrailerSize)
        return std::nullopt;
    std::array<std::uint8_t, TrailerSize> trailer{};
    const std::int64_t trailerPos = fileEnd - TrailerSize;
    try {
        stream.Seek(trailerPos, TSeekOrigin::soBeginning);
        stream.ReadBuffer(trailer.data(), TrailerSize);
    } catch (const EStreamError&) {
        throw EStreamDumpError(trailerPos, "the trailer cannot be read");
    }
    if (std::memcmp(trailer.data() + 8, TrailerMarker.data(), TrailerMarker.size()) != 0)
        return std::nullopt;
    const std::int64_t dataStart = LoadInt64(trailer.data());
    if (dataStart < 0 || dataStart > trailerPos - fileStart)
        throw EStreamDumpError(trailerPos, "the application-data trailer puts the data at offset " +
                                               std::to_string(dataStart) + ", outside the file of " +
                                               std::to_string(fileEnd - fileStart) + " bytes");
    return TDataRegion{fileStart + dataStart, trailerPos};
}

std::optional<TDataRegion> FindApplicationData(TStream& stream)
{
    return FindApplicationData(stream, 0, stream.Size());
}

TStreamBagDumper::TStreamBagDumper(TStream& stream, std::ostream& out, TStreamDumpOptions options)
    : FStream(stream), FOut(out), FOptions(options)
{
}

void TStreamBagDumper::Dump(std::int64_t start, std::int64_t end)
{
    FObjectCount = 0;
    FErrorOffset = -1;
    TWalker walker(FStream, FOut, FOptions);
    try {
        if (start < 0 || end < start || end > FStream.Size())
            throw EStreamDumpError(std::max<std::int64_t>(start, 0), "the region [" + std::to_string(start) + ", " +
                                                                         std::to_string(end) + ") lies outside the stream");
        walker.DumpRegion(start, end, 0);
        FObjectCount = walker.Objects;
    } catch (const EStreamDumpError& e) {
        FObjectCount = walker.Objects;
        FErrorOffset = e.Offset();
        throw;
    }
}

} // namespace nocteva
