/*
 * Turns the items a TByteFormatScanner reports into an indented text listing. Dump builds a
 * TDumpLines visitor and a scanner over the same stream, then points the visitor back at the
 * scanner so it can read value bytes itself, and runs the scan. Each visitor callback prints one
 * line: the item's offset in an eight-wide column, then two spaces of indent per depth. Only
 * bounded previews of texts and binary data are read, capped by the options. When the scan throws,
 * the output is flushed and the object count and failing offset are recorded before the error is
 * rethrown.
 */
#include "core/persistence/StreamBagDump.h"

#include "core/persistence/LittleEndian.h"
#include "core/platform/Streams.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace nocteva {

namespace {

// Names are shown whole up to this length.
constexpr int MaxNameBytes = 4096;

std::int32_t LoadInt32(const std::uint8_t* p)
{
    // The bytes are read as unsigned and then reinterpreted as signed, so FF FF FF FF gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(p, 4)));
}

std::int64_t LoadInt64(const std::uint8_t* p)
{
    return static_cast<std::int64_t>(GetLittleEndian(p, 8));
}

double LoadDouble(const std::uint8_t* p)
{
    // The same eight little-endian bytes are copied bit for bit into a double, so a value can be
    // shown both as a number and as an int64.
    const std::uint64_t bits = static_cast<std::uint64_t>(LoadInt64(p));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string FormatDouble(double d)
{
    std::array<char, 64> buf{};
    // to_chars without a format gives the shortest text that reads back to the same double, for
    // example "0.1"; 64 chars is enough for any double.
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    return std::string(buf.data(), result.ptr);
}

// Uppercase hex pairs separated by single spaces, for example bytes 0x0A and 0xFF give "0A FF"; no
// bytes give an empty string.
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

const char* KindName(std::int32_t type)
{
    static constexpr const char* names[] = {
        "unknown", "integer", "character", "enumeration", "floating point", "short string",
        "set", "object", "method", "wide character", "long string", "wide string",
        "variant", "static array", "record", "interface", "64-bit integer", "dynamic array",
    };
    // Only the low byte selects the name, for example 0x104 gives index 4, "floating point"; an
    // index of 18 or more gives "unknown kind".
    const int kind = type & 0xFF;
    return kind < static_cast<int>(std::size(names)) ? names[kind] : "unknown kind";
}

// Prints one line per item the scanner finds.
class TDumpLines : public TByteFormatVisitor {
public:
    TDumpLines(std::ostream& out, const TStreamDumpOptions& options) : Out(out), O(options) {}

    // Set by Dump right after the scanner is built; the callbacks that read value bytes
    // dereference it.
    TByteFormatScanner* Scanner = nullptr;

    void NoData(std::int64_t offset, int depth) override { Line(offset, depth, "no data"); }

    void ObjectStart(std::int64_t offset, int number, int depth) override
    {
        Line(offset, depth, "object " + std::to_string(number));
    }

    void BlockStart(const TScannedItem& block, int depth) override
    {
        // The listed size adds the eight bytes of the size field to the content length, matching
        // the size the writer stores, so 8 means the block holds nothing.
        const std::int64_t size = block.DataLength + 8;
        std::string text = "block " + Name(block) + " size " + std::to_string(size);
        if (size == 8)
            text += " (empty)";
        if (block.Overrun)
            text += ", past " + block.OverrunEnd;
        Line(block.Offset, depth, text);
    }

    void Value(const TScannedItem& value, int depth) override
    {
        if (value.Sort == TScannedItem::TSort::String)
            StringLine(value, depth);
        else
            BinaryLine(value, depth);
    }

    void Trailing(std::int64_t offset, std::int64_t end, int depth) override
    {
        const std::int64_t length = end - offset;
        const std::vector<std::uint8_t> b = Preview(offset, length);
        Line(offset, depth, "trailing data " + std::to_string(length) + " bytes, not an object: " +
                                HexBytes(b.data(), b.size()) + (static_cast<std::int64_t>(b.size()) < length ? " ..." : ""));
    }

    void EmbeddedFile(std::int64_t trailingStart, const TDataRegion& data, int depth) override
    {
        // The line is placed at the offset where the embedded data ends. Example: trailing data at
        // 1000 with data from 1200 to 1500 prints a program part of 200 bytes and "data at offsets
        // 1200 to 1500".
        Line(data.End, depth,
             "the trailing data is a file with application data: program part " +
                 std::to_string(data.Start - trailingStart) + " bytes, data at offsets " + std::to_string(data.Start) +
                 " to " + std::to_string(data.End) + " (" + std::to_string(data.Length()) + " bytes)");
    }

private:
    std::ostream& Out;
    const TStreamDumpOptions& O;

    void Line(std::int64_t offset, int depth, const std::string& text)
    {
        std::array<char, 32> col{};
        // %8lld right-aligns the offset in eight columns, and two spaces separate it from the
        // indent.
        std::snprintf(col.data(), col.size(), "%8lld  ", static_cast<long long>(offset));
        Out << col.data() << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n';
    }

    std::string Name(const TScannedItem& item) const
    {
        // Names get at least MaxNameBytes even when the text limit is smaller; the second
        // QuoteStoredText argument marks a name that was cut.
        const std::size_t limit = static_cast<std::size_t>(std::max(O.MaxTextBytes, MaxNameBytes));
        return QuoteStoredText(std::string_view(item.Name).substr(0, limit), item.Name.size() > limit);
    }

    std::vector<std::uint8_t> Preview(std::int64_t offset, std::int64_t length)
    {
        // Reads at most PreviewBytes and never more than length; a negative option counts as 0.
        std::vector<std::uint8_t> b(static_cast<std::size_t>(std::min<std::int64_t>(length, std::max(O.PreviewBytes, 0))));
        Scanner->Read(offset, b.data(), static_cast<std::int64_t>(b.size()));
        return b;
    }

    // Only a preview of a text is loaded, so a huge text costs no memory.
    void StringLine(const TScannedItem& value, int depth)
    {
        // A negative MaxTextBytes reads nothing. Example: a 5000-byte text with the default limit
        // of 1024 reads 1024 bytes, and the line adds "(5000 bytes)".
        std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(value.DataLength, std::max(O.MaxTextBytes, 0))),
                          '\0');
        Scanner->Read(value.DataOffset, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        const bool cut = value.DataLength > static_cast<std::int64_t>(bytes.size());
        std::string text = "string " + Name(value) + " = " + QuoteStoredText(bytes, cut);
        if (cut)
            text += " (" + std::to_string(value.DataLength) + " bytes)";
        Line(value.Offset, depth, text);
    }

    void BinaryLine(const TScannedItem& value, int depth)
    {
        const std::int64_t length = value.DataLength;
        std::string text = "binary " + Name(value) + " " + std::to_string(length) + (length == 1 ? " byte" : " bytes");
        // Structure takes precedence, so a length source is shown only for values not sized by
        // structure.
        if (value.ByStructure)
            text += " by structure";
        else if (!value.LengthSource.empty())
            text += " (length from " + QuoteStoredText(value.LengthSource) + ")";

        // Four-byte values are shown as signed integers; a "Type" value also gets its kind name,
        // and an "IsNIL" value of 0 reads as an existing object.
        if (length == 4) {
            std::uint8_t b[4];
            Scanner->Read(value.DataOffset, b, 4);
            const std::int32_t v = LoadInt32(b);
            text += " = " + std::to_string(v);
            if (value.Name == "Type")
                text += std::string(" (") + KindName(v) + ")";
            else if (value.Name == "IsNIL")
                text += v == 0 ? " (object exists)" : " (absent object)";
        } else if (length == 8) {
            std::uint8_t b[8];
            Scanner->Read(value.DataOffset, b, 8);
            // Eight bytes are shown both ways because the length alone does not tell a double from
            // an int64.
            text += " = " + FormatDouble(LoadDouble(b)) + " (double), " + std::to_string(LoadInt64(b)) + " (int64)";
        } else if (length > 0) {
            const std::vector<std::uint8_t> b = Preview(value.DataOffset, length);
            text += ": " + HexBytes(b.data(), b.size());
            if (static_cast<std::int64_t>(b.size()) < length)
                text += b.empty() ? "..." : " ...";
        }
        Line(value.Offset, depth, text);
    }
};

} // namespace

TStreamBagDumper::TStreamBagDumper(TStream& stream, std::ostream& out, TStreamDumpOptions options)
    : FStream(stream), FOut(out), FOptions(options)
{
}

void TStreamBagDumper::Dump(std::int64_t start, std::int64_t end)
{
    // Reset first so both accessors describe this Dump even if it throws.
    FObjectCount = 0;
    FErrorOffset = -1;
    TDumpLines lines(FOut, FOptions);
    TByteFormatScanner scanner(FStream, lines, {FOptions.MaxDepth, false});
    // Linked before Scan because the callbacks read through the scanner while the scan is running.
    lines.Scanner = &scanner;
    try {
        scanner.Scan(start, end);
        FObjectCount = scanner.ObjectCount();
    } catch (const EStreamDumpError& e) {
        // Everything printed before the damage reaches the output before the exception leaves.
        FOut.flush();
        FObjectCount = scanner.ObjectCount();
        FErrorOffset = e.Offset();
        throw;
    }
}

} // namespace nocteva
