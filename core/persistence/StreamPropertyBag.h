#pragma once
// The stream property bag: blocks and values laid out on a byte stream. This
// is the format of project files, of the data appended to screensaver and
// setup programs, and of wave-configuration files.
//
// Items (little-endian): a 4-byte tag (0 block, 1 string, 2 binary); texts
// are a 4-byte length and that many bytes of code page 1252; a block is tag,
// name, an 8-byte size counted from the size field to the block's last byte,
// and its contents; a binary value stores no length.
//
// Reading never trusts the data: every item must lie inside the block that
// holds it and inside the stream, a tag's low byte is 0, 1 or 2 (its upper
// bytes are not looked at, as in every reader), blocks nest at most
// MaxBlockDepth deep, and nothing is allocated beyond what the data holds. A
// stream that ends inside an item fails with "Stream read error"; any other
// damage stops reading with an EPropertyBagError naming the byte offset.

#include "core/persistence/PropertyBag.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nocteva {

class TStream;

class TStreamPropertyBag : public TPropertyBag {
public:
    // The stream is not owned.
    explicit TStreamPropertyBag(TStream& stream);

    bool Open(bool forWriting) override;
    void Close() override;
    std::string ReadNextBlock() override;
    void BeginBlockRead(const std::string& name) override;
    void EndBlockRead() override;
    void BeginBlockWrite(const std::string& name) override;
    void EndBlockWrite() override;
    bool ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count) override;
    void WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count) override;
    bool ReadStringValue(const std::string& name, std::string& text) override;
    void WriteStringValue(const std::string& name, const std::string& text) override;
    void CheckValueLength(std::int64_t count) override;
    bool ReadBinaryValueTo(const std::string& name, TStream& target, std::int64_t count) override;
    void WriteBinaryValueFrom(const std::string& name, TStream& source, std::int64_t count) override;

protected:
    std::int64_t ErrorOffset() const override { return FItemOffset; }
    std::int64_t BytesLeftInBlock() override { return Limit() - Pos(); }

private:
    struct TSPBContext {
        std::int64_t SizePosition; // where the block's size field is
        std::int64_t Size;         // the stored size (reading)
        std::string Name;
    };

    enum TItemSort : std::uint8_t { isBlock = 0, isString = 1, isBinary = 2 };

    // Reading, confined to the innermost block and the stream.
    std::int64_t Limit();
    void CheckReadable(std::int64_t count, const char* routine);
    // Past the innermost block's end: inside a block that lies whole in the
    // stream this is damage of the structure (or data an older version did
    // not write), not a stream that ends early.
    [[noreturn]] void PastBlockEnd(std::int64_t pos, const std::string& what, const char* routine);
    void ReadRaw(void* buffer, std::int64_t count, const char* routine);
    std::uint8_t ReadTag(const char* routine);
    bool ReadValueHeader(const std::string& name, std::uint8_t sort, const char* routine, const char* mismatch);
    std::string ReadText(const char* routine);
    bool ReadBlockHeader(std::string& name, const char* routine);
    [[noreturn]] void Damaged(const std::string& what, const char* routine);
    [[noreturn]] void StopAfterReportedError(std::uint8_t code, const std::string& message, const char* routine);

    std::int64_t Pos();
    void WriteHeader(TItemSort sort, const std::string& name, const void* tail, std::int64_t tailCount);
    void WriteRaw(const void* buffer, std::int64_t count);
    void WriteText(const std::string& text);

    TStream& FStream;
    std::vector<TSPBContext> FContexts;
    std::int64_t FStreamSize = -1;
    std::int64_t FItemOffset = -1;
    std::int64_t FPos = -1; // the stream's position, kept by the bag
    std::vector<std::uint8_t> FHeader;
};

} // namespace nocteva
