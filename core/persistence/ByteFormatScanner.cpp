/*
 * Walks the byte format's structure and reports objects, blocks, values and trailing regions to a
 * TByteFormatVisitor without building anything. Scan checks the region and passes it to Region,
 * which reads objects through Object and ExpectedBlock, and their items recursively through Item,
 * Block and Binary; every byte comes through a read window (At, Read). Binary values store no
 * length. It comes from a registry of name rules, from a property's Type, from a size value seen
 * earlier in the same block (kept in TBlockState), or else from where a plausible next item
 * starts. Damage throws EStreamDumpError with its byte offset.
 */
#include "core/persistence/ByteFormatScanner.h"

#include "core/persistence/LittleEndian.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace nocteva {

// Offset and reason are also kept apart so the scanner can later rethrow a stored overrun error
// unchanged.
EStreamDumpError::EStreamDumpError(std::int64_t offset, const std::string& reason)
    : Exception("damaged data at byte offset " + std::to_string(offset) + ": " + reason),
      FOffset(offset), FReason(reason)
{
}

namespace {

constexpr std::int64_t TrailerSize = ApplicationDataTrailerSize;
constexpr std::array<char, 8> TrailerMarker = ApplicationDataMarker;

using TSort = TScannedItem::TSort;

// A block's size field counts itself.
constexpr std::int64_t BlockSizeFieldSize = 8;

// Longest name a plausible item may have while the scanner looks for the end
// of a binary value of unknown length. Stored names are identifiers.
constexpr std::int64_t MaxScanNameLength = 255;
// The most bytes PlausibleItem inspects: tag and name length, the longest name, and an 8-byte
// block size, 4 + 4 + 255 + 8 = 271.
constexpr std::int64_t ScanLookahead = 4 + 4 + MaxScanNameLength + 8;
// Window refill size while a value is sized by structure, so trying successive offsets reads the
// stream about once per 64 KiB.
constexpr std::int64_t ScanChunk = 64 * 1024;

// Names longer than this are cut in messages.
constexpr std::size_t MaxQuotedName = 4096;

// Little-endian reads over raw bytes; the caller guarantees four or eight readable bytes.
std::int32_t Int32Of(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(p, 4)));
}

std::int64_t Int64Of(const std::uint8_t* p)
{
    return static_cast<std::int64_t>(GetLittleEndian(p, 8));
}

// Empty text is not digits, so the name "BufferData" alone never matches the pattern
// "BufferData#".
bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII letters, digits and underscore only; PlausibleItem also refuses a leading digit.
bool IsNameChar(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// For example, tag -1 gives 0xFFFFFFFF.
std::string TagText(std::int32_t tag)
{
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%08X", static_cast<unsigned>(tag));
    return hex.data();
}

// Names longer than MaxQuotedName are quoted up to that length and followed by "...".
std::string QuotedName(std::string_view name)
{
    return QuoteStoredText(name.substr(0, MaxQuotedName), name.size() > MaxQuotedName);
}

// ---- the rules

struct TLengthRule {
    std::string Name;         // "#" at the end: a number follows
    std::int64_t Length = -1; // fixed, or
    std::string SizeName;     // the value that gives it
    // Multiplies the size value: Factor 2 with a size value of 10 gives 20 bytes.
    std::int64_t Factor = 1;
};

// Whether name is what pattern stands for; a numbered name gives its number.
bool Matches(std::string_view pattern, std::string_view name, std::string_view* number = nullptr)
{
    // For example, the pattern "BufferData#" matches "BufferData12" and gives the number "12", a
    // view into name. It rejects "BufferDataX" and "BufferData".
    if (!pattern.ends_with('#'))
        return name == pattern;
    pattern.remove_suffix(1);
    if (!name.starts_with(pattern) || !IsDigits(name.substr(pattern.size())))
        return false;
    if (number)
        *number = name.substr(pattern.size());
    return true;
}

// Held only while a rule is added.
std::mutex RulesLock;

// Built on first use. A deque keeps references to its rules valid as more are appended, and
// TBlockState's size entries hold such pointers.
std::deque<TLengthRule>& Rules()
{
    // The object layout and stream data belong to this layer.
    static std::deque<TLengthRule> rules = {
        {"IsNIL", 4, {}, 1},          {"PropertyCount", 4, {}, 1}, {"Type", 4, {}, 1},
        {"Count", 4, {}, 1},          {"StreamSize", 8, {}, 1},    {"BufferCount", 4, {}, 1},
        {"BufferSize#", 4, {}, 1},    {"BufferData#", -1, "BufferSize#", 1},
    };
    return rules;
}

// A name already present keeps its first rule; later registrations of it are dropped.
void AddRule(TLengthRule rule)
{
    const std::lock_guard lock(RulesLock);
    std::deque<TLengthRule>& rules = Rules();
    if (std::none_of(rules.begin(), rules.end(), [&](const TLengthRule& r) { return r.Name == rule.Name; }))
        rules.push_back(std::move(rule));
}

} // namespace

// Every binary value with this name is then that many bytes, ahead of every other way of sizing
// it.
void RegisterBinaryLength(std::string_view name, std::int64_t length)
{
    AddRule({std::string(name), length, {}, 1});
}

// With "#" at the end of both names, each numbered value takes the size of the same number, as
// BufferData7 does from BufferSize7.
void RegisterBinaryLengthFrom(std::string_view name, std::string_view sizeName, std::int64_t factor)
{
    AddRule({std::string(name), -1, std::string(sizeName), factor});
}

// The first size-taking rule that matches wins, and its number carries over to the size name. For
// example, "BufferData3" gives "BufferSize3" with factor 1.
std::optional<TBinaryLengthSource> BinaryLengthFrom(std::string_view name)
{
    for (const TLengthRule& rule : Rules()) {
        std::string_view number;
        if (rule.SizeName.empty() || !Matches(rule.Name, name, &number))
            continue;
        std::string sizeName = rule.SizeName;
        if (sizeName.ends_with('#')) {
            sizeName.pop_back();
            sizeName += number;
        }
        return TBinaryLengthSource{std::move(sizeName), rule.Factor};
    }
    return std::nullopt;
}

// Only the low byte picks the sort, and the upper three bytes are not checked. Low bytes 0 to 2
// map to the enum; anything higher means no item.
std::optional<TScannedItem::TSort> ItemSortOfTag(std::int32_t tag)
{
    const auto low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(tag) & 0xFF);
    if (low > static_cast<std::uint8_t>(TSort::Binary))
        return std::nullopt;
    return static_cast<TSort>(low);
}

// Rules with Length -1 take their length from another value and are skipped here.
std::optional<std::int64_t> FixedBinaryLength(std::string_view name)
{
    for (const TLengthRule& rule : Rules())
        if (rule.Length >= 0 && Matches(rule.Name, name))
            return rule.Length;
    return std::nullopt;
}

// Quotes stored bytes for messages: a newline becomes \n and byte 0x01 becomes \x01. Each other
// byte is converted from CP1252 on its own.
std::string QuoteStoredText(std::string_view bytes, bool cut)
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
        // Control bytes, DEL and the listed high bytes are written as \xNN instead of going
        // through the conversion.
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

// ---------------------------------------------------------------- the scanner

// What the scanner learnt inside one block, to size the binary values that
// follow: the last 4-byte value of each name that sizes something.
struct TByteFormatScanner::TBlockState {
    // Binary reads Type to size a "Value"; Object reads IsNil to skip the two blocks of an absent
    // object.
    std::optional<std::int32_t> Type;
    std::optional<std::int32_t> IsNil;
    struct TSize {
        const TLengthRule* Rule;
        std::string Name;
        std::int32_t Value;
    };
    std::vector<TSize> Sizes; // one per rule at most

    // Called for each 4-byte binary value of the block. It stores the value under every rule whose
    // size name matches, replacing that rule's earlier entry, so BufferSize0 then BufferSize1
    // leaves one entry naming BufferSize1. That is why Binary checks the numbers agree.
    void Took(const std::string& name, std::int32_t value)
    {
        if (name == "Type")
            Type = value;
        else if (name == "IsNIL")
            IsNil = value;
        for (const TLengthRule& rule : Rules()) {
            if (rule.SizeName.empty() || !Matches(rule.SizeName, name))
                continue;
            const auto same = std::find_if(Sizes.begin(), Sizes.end(), [&](const TSize& s) { return s.Rule == &rule; });
            if (same != Sizes.end())
                *same = {&rule, name, value};
            else
                Sizes.push_back({&rule, name, value});
        }
    }
};

// The block whose end bounds the items being read ("" for the region).
struct TByteFormatScanner::TScope {
    // End bounds every read inside the scope. Name views the enclosing block's name, which
    // outlives the scope.
    std::int64_t End;
    std::string_view Name;
    bool Region = false;

    std::string EndText() const
    {
        if (Region)
            return "the end of the data at offset " + std::to_string(End);
        return "the end of block " + QuotedName(Name) + " at offset " + std::to_string(End);
    }
};

// FSize is taken once, so the stream must not change size while it is scanned.
TByteFormatScanner::TByteFormatScanner(TStream& stream, TByteFormatVisitor& visitor, TScanOptions options)
    : FStream(stream), FVisitor(visitor), FOptions(options), FSize(stream.Size())
{
}

// Resets the object count and any pending overrun so a scanner can run again. A region outside [0,
// FSize] fails at once.
void TByteFormatScanner::Scan(std::int64_t start, std::int64_t end)
{
    FObjects = 0;
    FOverrun.reset();
    if (start < 0 || end < start || end > FSize)
        throw EStreamDumpError(std::max<std::int64_t>(start, 0), "the region [" + std::to_string(start) + ", " +
                                                                     std::to_string(end) + ") lies outside the stream");
    Region(start, end, 0);
}

// Always throws; callers rely on it not returning.
void TByteFormatScanner::Fail(std::int64_t offset, const std::string& reason)
{
    throw EStreamDumpError(offset, reason);
}

// Reads through a window, so that the fields of an item and looking ahead
// cost no system call each. The window is refilled with ahead bytes: a few
// items' worth, so that the data of a large value is not read by the way.
const std::uint8_t* TByteFormatScanner::At(std::int64_t pos, std::int64_t count, std::int64_t ahead)
{
    // A miss refills from pos with at least count and up to ahead bytes, capped at the stream's
    // end. For example, At(90, 4, ScanChunk) on a 100-byte stream loads bytes 90 to 99.
    if (pos < FWindowStart || pos + count > FWindowStart + static_cast<std::int64_t>(FWindow.size())) {
        const std::int64_t length = std::min(std::max(count, ahead), FSize - pos);
        if (length < count)
            Fail(pos, "the stream cannot be read here");
        FWindow.resize(static_cast<std::size_t>(length));
        try {
            FStream.Seek(pos, TSeekOrigin::soBeginning);
            FStream.ReadBuffer(FWindow.data(), length);
        } catch (const EStreamError&) {
            // A cleared window claims no bytes, so the next call misses and reads again.
            FWindow.clear();
            Fail(pos, "the stream cannot be read here");
        }
        FWindowStart = pos;
    }
    // The pointer holds only until a later At call misses and refills the window.
    return FWindow.data() + (pos - FWindowStart);
}

// Served from the window when it covers the range. Otherwise it reads directly and leaves the
// window alone, so large values are not loaded into it.
void TByteFormatScanner::Read(std::int64_t pos, void* buffer, std::int64_t count)
{
    if (count <= 0)
        return;
    if (pos >= FWindowStart && pos + count <= FWindowStart + static_cast<std::int64_t>(FWindow.size())) {
        std::memcpy(buffer, FWindow.data() + (pos - FWindowStart), static_cast<std::size_t>(count));
        return;
    }
    try {
        FStream.Seek(pos, TSeekOrigin::soBeginning);
        FStream.ReadBuffer(buffer, count);
    } catch (const EStreamError&) {
        Fail(pos, "the stream cannot be read here");
    }
}

// Checks that count bytes remain before the scope's end; the message names both.
void TByteFormatScanner::Need(std::int64_t pos, std::int64_t count, const TScope& scope, const std::string& what)
{
    if (count > scope.End - pos)
        Fail(pos, what + " needs " + std::to_string(count) + " bytes, but only " + std::to_string(scope.End - pos) +
                      " remain before " + scope.EndText());
}

std::int32_t TByteFormatScanner::Int32At(std::int64_t pos, const TScope& scope, const std::string& what)
{
    Need(pos, 4, scope, what);
    return Int32Of(At(pos, 4));
}

std::int64_t TByteFormatScanner::Int64At(std::int64_t pos, const TScope& scope, const std::string& what)
{
    Need(pos, 8, scope, what);
    return Int64Of(At(pos, 8));
}

// The length of a length-prefixed text at pos, checked against the scope.
std::int64_t TByteFormatScanner::TextLength(std::int64_t pos, const TScope& scope, const std::string& what)
{
    const std::int64_t length = Int32At(pos, scope, "the length of " + what);
    if (length < 0)
        Fail(pos, "the length of " + what + " is negative (" + std::to_string(length) + ")");
    // For example, at pos 100 in a scope ending at 110, a length of 7 fails, since only 6 bytes
    // follow the length field.
    if (length > scope.End - (pos + 4))
        Fail(pos, "the length of " + what + " (" + std::to_string(length) + " bytes) runs past " + scope.EndText());
    return length;
}

// Checks the 8 + 9 = 17 bytes of a "ClassInfo" block head: a block tag, name length 9 and the
// name.
bool TByteFormatScanner::IsObjectStart(std::int64_t pos, std::int64_t end)
{
    constexpr std::string_view name = "ClassInfo";
    constexpr auto size = static_cast<std::int64_t>(8 + name.size());
    if (end - pos < size)
        return false;
    const std::uint8_t* b = At(pos, size);
    return ItemSortOfTag(Int32Of(b)) == TSort::Block && Int32Of(b + 4) == static_cast<std::int32_t>(name.size()) &&
           std::memcmp(b + 8, name.data(), name.size()) == 0;
}

// Does a plausible item start at pos, before end? Used only to find the end
// of a binary value of unknown length: a tag whose low byte names a sort, an
// identifier for a name, and a size or text length that fits the block.
bool TByteFormatScanner::PlausibleItem(std::int64_t pos, std::int64_t end)
{
    // avail is at most ScanLookahead, and fewer than 8 bytes cannot hold a tag and a name length.
    const std::int64_t avail = std::min(end - pos, ScanLookahead);
    if (avail < 8)
        return false;
    // Called at every offset of a value being sized: read well ahead.
    const std::uint8_t* p = At(pos, avail, ScanChunk);
    const std::optional<TSort> sort = ItemSortOfTag(Int32Of(p));
    if (!sort)
        return false;
    const std::int64_t nameLength = Int32Of(p + 4);
    if (nameLength < 1 || nameLength > MaxScanNameLength || 8 + nameLength > avail)
        return false;
    // The name must be identifier characters and must not begin with a digit.
    if (!std::all_of(p + 8, p + 8 + nameLength, IsNameChar) || (p[8] >= '0' && p[8] <= '9'))
        return false;
    const std::int64_t after = 8 + nameLength;
    // A binary item's length is unknown, so its name is all that can be checked.
    if (sort == TSort::Binary)
        return true;
    if (sort == TSort::String) {
        if (after + 4 > avail)
            return false;
        const std::int64_t length = Int32Of(p + after);
        // A string's length must fit in what remains before end.
        return length >= 0 && length <= end - (pos + after + 4);
    }
    if (after + 8 > avail)
        return false;
    const std::int64_t size = Int64Of(p + after);
    // A block's size counts its own 8 bytes and must fit before end, measured from the size field.
    return size >= BlockSizeFieldSize && size <= end - (pos + after);
}

// Records where this region's nesting starts, so MaxDepth is counted from here. After the first
// object, the first place that does not open with a ClassInfo head ends the sequence. With
// TrailingItems the rest is read as plain items sharing one state; otherwise it goes to Trailing.
void TByteFormatScanner::Region(std::int64_t start, std::int64_t end, int depth)
{
    FRegionDepth = depth;
    if (start == end) {
        // An empty region reports only NoData.
        FVisitor.NoData(start, depth);
        return;
    }
    const TScope scope{end, {}, true};
    std::int64_t pos = start;
    int number = 0;
    while (pos < end) {
        if (number > 0 && !IsObjectStart(pos, end)) {
            if (FOptions.TrailingItems) {
                TBlockState state;
                while (pos < end)
                    pos = Item(pos, scope, depth + 1, state);
            } else {
                Trailing(pos, end, depth);
            }
            return;
        }
        ++number;
        // FObjects counts objects of the outermost region only.
        if (depth == 0)
            ++FObjects;
        pos = Object(pos, scope, depth, number);
    }
}

// An object is block "ClassInfo", then, unless it marks an absent object,
// blocks "Properties" and "InnerProperties".
std::int64_t TByteFormatScanner::Object(std::int64_t pos, const TScope& scope, int depth, int number)
{
    // Passes its own state to ClassInfo so IsNIL is still known afterwards. A non-zero last IsNIL
    // ends the object after ClassInfo.
    FVisitor.ObjectStart(pos, number, depth);
    TBlockState classInfo;
    std::int64_t p = ExpectedBlock(pos, scope, depth + 1, "ClassInfo", pos, &classInfo);
    if (classInfo.IsNil && *classInfo.IsNil != 0)
        return p;
    p = ExpectedBlock(p, scope, depth + 1, "Properties", pos, nullptr);
    return ExpectedBlock(p, scope, depth + 1, "InnerProperties", pos, nullptr);
}

// Fails at pos with what was found there: the end of the data, a non-block tag or a block of
// another name. The size and contents are read only after the name matches.
std::int64_t TByteFormatScanner::ExpectedBlock(std::int64_t pos, const TScope& scope, int depth,
                                               std::string_view name, std::int64_t objectStart, TBlockState* contents)
{
    const std::string expected = "block " + QuoteStoredText(name);
    const std::string of = " of the object at offset " + std::to_string(objectStart);
    if (pos >= scope.End)
        Fail(pos, "the data ends where " + expected + of + " should start");
    const std::int32_t tag = Int32At(pos, scope, "the tag of " + expected);
    if (ItemSortOfTag(tag) != TSort::Block)
        Fail(pos, "expected " + expected + of + ", found the tag " + TagText(tag));
    const std::int64_t length = TextLength(pos + 4, scope, "the name of " + expected);
    TScannedItem block;
    block.Offset = pos;
    // TextLength has already bounded length to the scope, so the name bytes lie within it.
    block.Name.assign(reinterpret_cast<const char*>(At(pos + 8, length)), static_cast<std::size_t>(length));
    if (block.Name != name)
        Fail(pos, "expected " + expected + of + ", found block " + QuotedName(block.Name));
    return Block(block, pos + 8 + length, scope, depth, contents);
}

// Reads tag, name length and name, then dispatches by sort, returning where the next item starts.
// state belongs to the enclosing block, so a binary value can be sized by values before it there.
std::int64_t TByteFormatScanner::Item(std::int64_t pos, const TScope& scope, int depth, TBlockState& state)
{
    const std::int32_t tag = Int32At(pos, scope, "an item's tag");
    const std::optional<TSort> sort = ItemSortOfTag(tag);
    if (!sort)
        Fail(pos, "unknown item tag " + TagText(tag) + " (an item's tag is 0 block, 1 string or 2 binary)");
    TScannedItem item;
    item.Sort = *sort;
    item.Offset = pos;
    const std::int64_t nameLength = TextLength(pos + 4, scope, "an item's name");
    item.Name.assign(reinterpret_cast<const char*>(At(pos + 8, nameLength)), static_cast<std::size_t>(nameLength));
    const std::int64_t p = pos + 8 + nameLength;
    switch (item.Sort) {
    case TSort::Block:
        return Block(item, p, scope, depth, nullptr);
    case TSort::String:
        item.DataLength = TextLength(p, scope, "string value " + QuotedName(item.Name));
        item.DataOffset = p + 4;
        FVisitor.Value(item, depth);
        return item.DataOffset + item.DataLength;
    case TSort::Binary:
        item.DataOffset = p;
        return Binary(item, scope, depth, state);
    }
    return p;
}

// Reports the block, then reads its items up to its end under a scope of its own, so no item may
// run past the block.
std::int64_t TByteFormatScanner::Block(TScannedItem& block, std::int64_t sizePos, const TScope& scope, int depth,
                                       TBlockState* contents)
{
    const std::int64_t size = Int64At(sizePos, scope, "the size of block " + QuotedName(block.Name));
    // A block that runs past its enclosing block or the data (a truncated
    // file, mostly) is still visited as far as its contents go; the scan
    // then fails at the size field of the outermost such block.
    block.Sort = TSort::Block;
    block.DataOffset = sizePos + BlockSizeFieldSize;
    // A size below the size field's own (damage, reported below) leaves no contents.
    block.DataLength = size < BlockSizeFieldSize ? 0 : size - BlockSizeFieldSize;
    // size counts from the size field, so the block overruns when size exceeds scope.End -
    // sizePos.
    block.Overrun = size > scope.End - sizePos;
    if (block.Overrun)
        block.OverrunEnd = scope.EndText();
    FVisitor.BlockStart(block, depth);
    if (size < BlockSizeFieldSize)
        Fail(sizePos, "the size of block " + QuotedName(block.Name) + " is " + std::to_string(size) +
                          ", less than the 8 bytes of the size field itself");
    // Counted relative to FRegionDepth, so an embedded file's blocks get their own MaxDepth
    // allowance.
    if (depth - FRegionDepth > FOptions.MaxDepth)
        Fail(block.Offset, "blocks nested more than " + std::to_string(FOptions.MaxDepth) + " levels deep");

    // Only the outermost overrunning block records the error; inner ones find FOverrun set and
    // leave it.
    const bool reportsOverrun = block.Overrun && !FOverrun;
    if (reportsOverrun)
        FOverrun = EStreamDumpError(sizePos, "block " + QuotedName(block.Name) + " of size " + std::to_string(size) +
                                                 " runs past " + scope.EndText());
    // An overrunning block is read only up to its scope's end.
    const std::int64_t end = block.Overrun ? scope.End : sizePos + size;
    const TScope inner{end, block.Name};
    TBlockState local;
    TBlockState& state = contents ? *contents : local;
    // Errors inside an overrunning block are dropped once its visible contents have been visited;
    // the stored overrun error is thrown instead, at the outermost such size field.
    try {
        std::int64_t p = block.DataOffset;
        while (p < end)
            p = Item(p, inner, depth + 1, state);
    } catch (const EStreamDumpError&) {
        if (!reportsOverrun)
            throw;
    }
    // An overrunning block gets no BlockEnd, since Fail throws first.
    if (reportsOverrun)
        Fail(FOverrun->Offset(), FOverrun->Reason());
    FVisitor.BlockEnd(block, depth);
    return end;
}

// Binary values store no length: see the header for the policy.
std::int64_t TByteFormatScanner::Binary(TScannedItem& value, const TScope& scope, int depth, TBlockState& state)
{
    const std::int64_t pos = value.DataOffset;
    const std::int64_t rest = scope.End - pos;
    const std::string what = "binary value " + QuotedName(value.Name);
    // The length comes, in order, from a fixed rule for the name, from the block's last Type for a
    // property "Value", from a size value seen earlier in the block, or else from the structure.
    std::optional<std::int64_t> length = FixedBinaryLength(value.Name);
    if (!length && value.Name == "Value" && state.Type) {
        // A property's value, as its kind writes it.
        switch (*state.Type & 0xFF) {
        case 1: length = 4; break;
        case 4: case 16: length = 8; break;
        default: break;
        }
    }
    if (!length) {
        for (const TBlockState::TSize& size : state.Sizes) {
            std::string_view number;
            if (!Matches(size.Rule->Name, value.Name, &number))
                continue;
            // A numbered rule needs the size value of the same number, so BufferData2 takes only
            // BufferSize2.
            if (size.Rule->SizeName.ends_with('#') &&
                size.Name != size.Rule->SizeName.substr(0, size.Rule->SizeName.size() - 1) + std::string(number))
                continue;
            // For example, BufferSize2 of 300 with factor 1 gives 300 bytes; the product is int64
            // because Factor is.
            length = size.Value * size.Rule->Factor;
            value.LengthSource = size.Name;
            break;
        }
    }
    if (length) {
        if (*length < 0)
            Fail(pos, what + " has a negative length (" + std::to_string(*length) + ", from " +
                          QuotedName(value.LengthSource) + ")");
        if (*length > rest)
            Fail(pos, what + " of " + std::to_string(*length) + " bytes runs past " + scope.EndText());
    } else {
        // By the structure: 4 or 8 bytes where an item starts behind them,
        // else the shortest length after which one does.
        const auto fits = [&](std::int64_t n) { return n <= rest && (n == rest || PlausibleItem(pos + n, scope.End)); };
        value.ByStructure = true;
        if (fits(4))
            length = 4;
        else if (fits(8))
            length = 8;
        else
            for (std::int64_t n = 0; !length; ++n)
                if (fits(n))
                    length = n;
    }
    value.DataLength = *length;
    // Every 4-byte value goes to the block state, however its length was found, which is how
    // IsNIL, Type and size values become known to later items.
    if (*length == 4) {
        const std::int32_t v = Int32Of(At(pos, 4));
        state.Took(value.Name, v);
    }
    FVisitor.Value(value, depth);
    return pos + *length;
}

// Reports the trailing bytes, then looks for an application-data trailer at their end. If one is
// found, the region it names is scanned as a region of its own, one level deeper.
void TByteFormatScanner::Trailing(std::int64_t pos, std::int64_t end, int depth)
{
    FVisitor.Trailing(pos, end, depth);
    const std::optional<TDataRegion> data = FindApplicationData(FStream, pos, end);
    if (!data)
        return;
    // Embedded files count toward MaxDepth apart from block nesting.
    if (depth + 1 >= FOptions.MaxDepth)
        Fail(end - TrailerSize, "embedded files nested more than " + std::to_string(FOptions.MaxDepth) + " levels deep");
    FVisitor.EmbeddedFile(pos, *data, depth);
    Region(data->Start, data->End, depth + 1);
}

// ---------------------------------------------------------------- application data

std::array<std::uint8_t, ApplicationDataTrailerSize> ApplicationDataTrailer(std::int64_t dataStart)
{
    // The first 8 bytes hold dataStart, little-endian, and the marker follows. dataStart is
    // relative to the file's start, as FindApplicationData reads it.
    std::array<std::uint8_t, TrailerSize> trailer{};
    PutLittleEndian(trailer.data(), static_cast<std::uint64_t>(dataStart), 8);
    std::memcpy(trailer.data() + 8, TrailerMarker.data(), TrailerMarker.size());
    return trailer;
}

// Returns nothing when the region is shorter than a trailer or lacks the marker; a marked trailer
// whose start lies outside the file throws. For example, a file at [1000, 5000) whose trailer
// gives 200 yields [1200, 5000 - TrailerSize).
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
    const std::int64_t dataStart = Int64Of(trailer.data());
    // dataStart may equal the trailer's offset within the file, which gives an empty data region.
    if (dataStart < 0 || dataStart > trailerPos - fileStart)
        throw EStreamDumpError(trailerPos, "the application-data trailer puts the data at offset " +
                                               std::to_string(dataStart) + ", outside the file of " +
                                               std::to_string(fileEnd - fileStart) + " bytes");
    return TDataRegion{fileStart + dataStart, trailerPos};
}

// Makes the same check as IsObjectStart on any stream, without a scanner window. A read failure or
// too few bytes counts as no object.
bool IsObjectStartAt(TStream& stream, std::int64_t pos)
{
    constexpr std::string_view name = "ClassInfo";
    std::array<std::uint8_t, 8 + name.size()> head{};
    if (pos < 0 || stream.Size() - pos < static_cast<std::int64_t>(head.size()))
        return false;
    try {
        stream.Seek(pos, TSeekOrigin::soBeginning);
        stream.ReadBuffer(head.data(), static_cast<std::int64_t>(head.size()));
    } catch (const EStreamError&) {
        return false;
    }
    return ItemSortOfTag(Int32Of(head.data())) == TSort::Block &&
           Int32Of(head.data() + 4) == static_cast<std::int32_t>(name.size()) &&
           std::memcmp(head.data() + 8, name.data(), name.size()) == 0;
}

// Takes the whole stream as one file.
std::optional<TDataRegion> FindApplicationData(TStream& stream)
{
    return FindApplicationData(stream, 0, stream.Size());
}

} // namespace nocteva
