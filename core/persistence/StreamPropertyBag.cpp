/*
 * Reads and writes the property-bag byte format on a stream. Each item is a four-byte tag and a
 * length-prefixed name in code page 1252, followed by its value, and each block carries an
 * eight-byte size counted from the size field to the block's end. A stack of contexts records, for
 * every open block, where its size field lies, its size and its name, and Limit derives from the
 * innermost one how far reading may go. Reads are checked against that limit and the stream size
 * before bytes are copied or allocated: overruns inside a block throw EPropertyBagError naming the
 * current item's offset, and at top level they throw EReadError. Writing reserves each block's
 * size and patches it in EndBlockWrite, so every Begin needs its matching End.
 */
#include "core/persistence/StreamPropertyBag.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/LittleEndian.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <cstdio>

namespace nocteva {

TStreamPropertyBag::TStreamPropertyBag(TStream& stream) : FStream(stream) {}

bool TStreamPropertyBag::Open(bool forWriting)
{
    if (forWriting) {
        FPos = FStream.Position();
        return true;
    }
    // An object read inside another's blocks reads the same stream: its
    // size is known.
    if (FStreamSize < 0 || FContexts.empty())
        FStreamSize = FStream.Size();
    FPos = FStream.Position();
    // Reading needs at least one byte past the position, so at the stream's end Open returns
    // false.
    return FStreamSize > FPos;
}

void TStreamPropertyBag::Close() {}

// ---------------------------------------------------------------- reading

std::int64_t TStreamPropertyBag::Pos()
{
    // The bag alone moves its stream while it works, so it keeps the
    // position itself instead of asking the stream for every item.
    if (FPos < 0)
        FPos = FStream.Position();
    return FPos;
}

std::int64_t TStreamPropertyBag::Limit()
{
    if (FStreamSize < 0)
        FStreamSize = FStream.Size();
    if (FContexts.empty())
        return FStreamSize;
    const TSPBContext& c = FContexts.back();
    // Example: a size field at 100 with size 40 makes 140 the first byte beyond the block.
    return c.SizePosition + c.Size;
}

void TStreamPropertyBag::Damaged(const std::string& what, const char* routine)
{
    const std::string message = "damaged data at byte offset " + std::to_string(FItemOffset) + ": " + what;
    // Code 0 marks damage as distinct from the reported-error codes, and the offset points at the
    // item being read.
    throw EPropertyBagError(ErrorText(message, routine), 0, FItemOffset);
}

void TStreamPropertyBag::StopAfterReportedError(std::uint8_t code, const std::string& message, const char* routine)
{
    // Without a block where one was expected, the block structure cannot be
    // followed any further: reading stops here even under a forgiving handler.
    ReportError(code, message, routine);
    throw EPropertyBagError(ErrorText(message, routine), code, FItemOffset);
}

void TStreamPropertyBag::CheckReadable(std::int64_t count, const char* routine)
{
    const std::int64_t pos = Pos();
    if (count < 0 || pos < 0)
        Damaged("negative length", routine);
    // Written as a subtraction rather than pos + count > Limit(), so a huge count cannot overflow.
    if (count > Limit() - pos) {
        // Outside any block, too few bytes mean the stream ended early rather than that a block is
        // damaged.
        if (FContexts.empty())
            throw EReadError();
        PastBlockEnd(pos, "an item", routine);
    }
}

void TStreamPropertyBag::PastBlockEnd(std::int64_t pos, const std::string& what, const char* routine)
{
    const TSPBContext& c = FContexts.back();
    // Separates a block that has already ended from an item that starts inside it and runs past
    // its end.
    if (pos >= c.SizePosition + c.Size)
        Damaged("block \"" + c.Name + "\" ends where " + what + " was expected", routine);
    Damaged(what + " reaches past the end of block \"" + c.Name + "\"", routine);
}

void TStreamPropertyBag::ReadRaw(void* buffer, std::int64_t count, const char* routine)
{
    CheckReadable(count, routine);
    FStream.ReadBuffer(buffer, count);
    FPos += count;
}

std::uint8_t TStreamPropertyBag::ReadTag(const char* routine)
{
    // Recorded before the read so any error while reading this item names where the item began.
    FItemOffset = Pos();
    std::uint8_t b[4];
    ReadRaw(b, 4, routine);
    const auto tag = static_cast<std::uint32_t>(GetLittleEndian(b, 4));
    const std::optional<TScannedItem::TSort> sort = ItemSortOfTag(static_cast<std::int32_t>(tag));
    if (!sort) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", tag);
        Damaged(std::string("unknown item tag ") + hex, routine);
    }
    return static_cast<std::uint8_t>(*sort);
}

std::string TStreamPropertyBag::ReadText(const char* routine)
{
    std::uint8_t b[4];
    ReadRaw(b, 4, routine);
    // The unsigned word is reinterpreted as signed, so lengths of 2^31 and above become negative
    // and are rejected.
    const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(b, 4)));
    if (length < 0)
        Damaged("negative text length " + std::to_string(length), routine);
    // Checked against the block and the stream before anything is allocated.
    const std::int64_t pos = Pos();
    if (length > Limit() - pos) {
        if (FContexts.empty())
            throw EReadError();
        PastBlockEnd(pos, "a text of " + std::to_string(length) + " bytes", routine);
    }
    // Allocated only after the check above, so a damaged length cannot ask for more memory than
    // the remaining data.
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ReadRaw(bytes.data(), length, routine);
    return Cp1252ToUtf8(bytes);
}

bool TStreamPropertyBag::ReadBlockHeader(std::string& name, const char* routine)
{
    if (ReadTag(routine) != isBlock) {
        ReportError(pbeWrongItemSort, "", routine);
        return false;
    }
    name = ReadText(routine);
    // Taken before the size bytes, at the same spot where BeginBlockWrite reserved them.
    const std::int64_t sizePosition = Pos();
    std::uint8_t b[8];
    ReadRaw(b, 8, routine);
    const auto size = static_cast<std::int64_t>(GetLittleEndian(b, 8));
    // The size includes its own eight bytes, so anything below 8 cannot be valid.
    if (size < 8)
        Damaged("block \"" + name + "\" has the impossible size " + std::to_string(size), routine);
    if (size > Limit() - sizePosition) {
        // Overrunning the whole stream counts as truncated data; overrunning only the enclosing
        // block counts as damage.
        if (size > FStreamSize - sizePosition)
            throw EReadError();
        Damaged("block \"" + name + "\" reaches past the end of its enclosing block", routine);
    }
    // Checked before pushing, so the stack never grows past MaxBlockDepth.
    if (FContexts.size() >= static_cast<std::size_t>(MaxBlockDepth))
        Damaged("blocks nested more than " + std::to_string(MaxBlockDepth) + " deep", routine);
    FContexts.push_back({sizePosition, size, name});
    return true;
}

std::string TStreamPropertyBag::ReadNextBlock()
{
    static const char* const routine = "TStreamPropertyBag.ReadNextBlock";
    std::string name;
    if (!ReadBlockHeader(name, routine))
        throw EPropertyBagError(ErrorText("", routine), pbeWrongItemSort, FItemOffset);
    return name;
}

void TStreamPropertyBag::BeginBlockRead(const std::string& name)
{
    static const char* const routine = "TStreamPropertyBag.BeginBlockRead";
    static const std::string mismatch = "TStreamPropertyBag.BeginBlockRead : block name mismatch : ";
    std::string found;
    if (!ReadBlockHeader(found, routine))
        StopAfterReportedError(pbeBlockNameMismatch, mismatch, routine);
    if (found != name)
        ReportError(pbeBlockNameMismatch, mismatch + found, routine);
}

void TStreamPropertyBag::EndBlockRead()
{
    if (FContexts.empty()) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TStreamPropertyBag.EndBlockRead");
        return;
    }
    // Copied before pop_back because a reference into the vector would dangle.
    const TSPBContext c = FContexts.back();
    FContexts.pop_back();
    // Seeking to the block's end skips any items inside it that the reader did not consume.
    FPos = FStream.Seek(c.SizePosition + c.Size, TSeekOrigin::soBeginning);
}

bool TStreamPropertyBag::ReadValueHeader(const std::string& name, std::uint8_t sort, const char* routine,
                                         const char* mismatch)
{
    // On a mismatch nothing is rewound: the tag, and for a name mismatch the name too, have
    // already been consumed.
    if (ReadTag(routine) != sort) {
        ReportError(pbeWrongItemSort, "", routine);
        return false;
    }
    const std::string found = ReadText(routine);
    if (found != name) {
        ReportError(pbeValueNameMismatch, mismatch + found, routine);
        return false;
    }
    return true;
}

bool TStreamPropertyBag::ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count)
{
    static const char* const routine = "TStreamPropertyBag.ReadBinaryValue";
    if (!ReadValueHeader(name, isBinary, routine, "TStreamPropertyBag.ReadBinaryValue : value name mismatch : "))
        return false;
    // Binary values carry no length in the stream, so the caller's count decides how many bytes
    // follow the name.
    ReadRaw(buffer, count, routine);
    return true;
}

bool TStreamPropertyBag::ReadBinaryValueTo(const std::string& name, TStream& target, std::int64_t count)
{
    static const char* const routine = "TStreamPropertyBag.ReadBinaryValue";
    if (!ReadValueHeader(name, isBinary, routine, "TStreamPropertyBag.ReadBinaryValue : value name mismatch : "))
        return false;
    // Checked before copying, so the target receives nothing when the value cannot fit.
    CheckReadable(count, routine);
    target.CopyBytesFrom(FStream, count);
    FPos += count;
    return true;
}

void TStreamPropertyBag::WriteBinaryValueFrom(const std::string& name, TStream& source, std::int64_t count)
{
    WriteHeader(isBinary, name, nullptr, 0);
    FStream.CopyBytesFrom(source, count);
    FPos += count;
}

bool TStreamPropertyBag::ReadStringValue(const std::string& name, std::string& text)
{
    static const char* const routine = "TStreamPropertyBag.ReadStringValue";
    if (!ReadValueHeader(name, isString, routine, "TStreamPropertyBag.ReadStringValue : value name mismatch : "))
        return false;
    text = ReadText(routine);
    return true;
}

void TStreamPropertyBag::CheckValueLength(std::int64_t count)
{
    static const char* const routine = "TStreamPropertyBag.CheckValueLength";
    // Lets a caller test a length it has just read before allocating for it; resetting FItemOffset
    // makes an error name the current position.
    FItemOffset = Pos();
    if (count < 0)
        Damaged("negative value length " + std::to_string(count), routine);
    if (count > Limit() - FItemOffset)
        Damaged("a value of " + std::to_string(count) + " bytes cannot fit in its block", routine);
}

// ---------------------------------------------------------------- writing

void TStreamPropertyBag::WriteHeader(TItemSort sort, const std::string& name, const void* tail,
                                     std::int64_t tailCount)
{
    // Tag, name and a short value leave in one write.
    const std::string bytes = Utf8ToCp1252(name);
    FHeader.clear();
    std::uint8_t b[4];
    // Only the low seven bits of the sort are written as the tag.
    PutLittleEndian(b, static_cast<std::uint32_t>(sort & 0x7F), 4);
    FHeader.insert(FHeader.end(), b, b + 4);
    PutLittleEndian(b, static_cast<std::uint32_t>(bytes.size()), 4);
    FHeader.insert(FHeader.end(), b, b + 4);
    FHeader.insert(FHeader.end(), bytes.begin(), bytes.end());
    if (tailCount > 0) {
        const auto* t = static_cast<const std::uint8_t*>(tail);
        FHeader.insert(FHeader.end(), t, t + tailCount);
    }
    // Tag, name and tail leave in a single write.
    WriteRaw(FHeader.data(), static_cast<std::int64_t>(FHeader.size()));
}

void TStreamPropertyBag::WriteRaw(const void* buffer, std::int64_t count)
{
    // Fills FPos from the stream if it is still unset, so the increment below starts from the real
    // position.
    Pos();
    FStream.WriteBuffer(buffer, count);
    FPos += count;
}

void TStreamPropertyBag::WriteText(const std::string& text)
{
    const std::string bytes = Utf8ToCp1252(text);
    FHeader.clear();
    std::uint8_t b[4];
    // The same length-prefixed form that ReadText reads back.
    PutLittleEndian(b, static_cast<std::uint32_t>(bytes.size()), 4);
    FHeader.insert(FHeader.end(), b, b + 4);
    FHeader.insert(FHeader.end(), bytes.begin(), bytes.end());
    WriteRaw(FHeader.data(), static_cast<std::int64_t>(FHeader.size()));
}

void TStreamPropertyBag::BeginBlockWrite(const std::string& name)
{
    // What no reader would take is not written.
    if (FContexts.size() >= static_cast<std::size_t>(MaxBlockDepth))
        throw EPropertyBagError(ErrorText("blocks nested more than " + std::to_string(MaxBlockDepth) + " deep",
                                          "TStreamPropertyBag.BeginBlockWrite"),
                                0);
    // The size is patched in when the block closes; until then it is 0.
    const std::uint8_t reserved[8] = {};
    WriteHeader(isBlock, name, reserved, 8);
    // After the header, FPos sits just past the eight reserved bytes, so FPos - 8 is where the
    // size field lies.
    FContexts.push_back({FPos - 8, 0, name});
}

void TStreamPropertyBag::EndBlockWrite()
{
    if (FContexts.empty()) {
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack",
                    "TStreamPropertyBag.EndBlockWrite");
        return;
    }
    const TSPBContext c = FContexts.back();
    FContexts.pop_back();
    const std::int64_t end = Pos();
    FStream.Seek(c.SizePosition, TSeekOrigin::soBeginning);
    std::uint8_t b[8];
    // Example: a size field at 100 and an end at 140 store 40, which ReadBlockHeader reads back as
    // a limit of 140.
    PutLittleEndian(b, static_cast<std::uint64_t>(end - c.SizePosition), 8);
    FStream.WriteBuffer(b, 8);
    // Returns to the end so later writes continue after the closed block.
    FPos = FStream.Seek(end, TSeekOrigin::soBeginning);
}

void TStreamPropertyBag::WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count)
{
    // Values of up to 64 bytes travel in the header write; larger ones get their own write so the
    // header buffer does not grow with them.
    if (count <= 64) {
        WriteHeader(isBinary, name, buffer, count);
        return;
    }
    WriteHeader(isBinary, name, nullptr, 0);
    WriteRaw(buffer, count);
}

void TStreamPropertyBag::WriteStringValue(const std::string& name, const std::string& text)
{
    WriteHeader(isString, name, nullptr, 0);
    WriteText(text);
}

} // namespace nocteva
