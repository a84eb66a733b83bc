#pragma once
// The abstract property bag: named blocks that nest, holding named text and
// binary values. On these few primitives it lays out whole objects (class
// info, published properties, inner data), nested objects and bulk stream
// data, and reports errors through one exit, ReportError.

#include "core/persistence/ReflectionObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TStream;

class EPropertyBagError : public EReflectivePersistentError {
public:
    EPropertyBagError(const std::string& text, std::uint8_t code, std::int64_t offset = -1)
        : EReflectivePersistentError(text), FCode(code), FOffset(offset)
    {
    }
    // The error code of the table below; 0 for damaged data that stops reading.
    std::uint8_t Code() const { return FCode; }
    // The byte offset where reading failed, when the bag can tell; else -1.
    std::int64_t Offset() const { return FOffset; }

private:
    std::uint8_t FCode;
    std::int64_t FOffset;
};

// Blocks nest at most this deep (a top-level block is at depth 1) in every
// reader and writer of the byte format and of its JSON form: deeper data is
// damage everywhere, and nothing deeper is ever written.
inline constexpr int MaxBlockDepth = 128;

// Error codes. There is no code 9.
enum : std::uint8_t {
    pbeDataTypeMismatch = 1,
    pbePropertyNotFound = 2,
    pbeUnknownClass = 3,
    pbeClassNameMismatch = 4,
    pbeCannotOpen = 5,
    pbeUnsupportedDataType = 6,
    pbeUnsupportedObjectClass = 7,
    pbeStreamError = 8,
    pbeValueNameMismatch = 10,
    pbeBlockNameMismatch = 11,
    pbeWrongItemSort = 12,
    pbeEmptyBlockStack = 13,
};

class TPropertyBag {
public:
    TPropertyBag() = default;
    virtual ~TPropertyBag() = default;
    TPropertyBag(const TPropertyBag&) = delete;
    TPropertyBag& operator=(const TPropertyBag&) = delete;

    // ---- the medium's primitives
    // True when the bag can be read from (or written to) at its current place.
    virtual bool Open(bool forWriting) = 0;
    virtual void Close() = 0;
    // Enters the next block, whatever its name, and gives its name.
    virtual std::string ReadNextBlock() = 0;
    virtual void BeginBlockRead(const std::string& name);
    // Leaves the current block, skipping what was not read of it.
    virtual void EndBlockRead();
    virtual void BeginBlockWrite(const std::string& name);
    virtual void EndBlockWrite();
    // Reads exactly count bytes of the named value. On an error the buffer
    // keeps its content; the result tells whether the value was read.
    virtual bool ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count) = 0;
    virtual void WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count) = 0;
    virtual bool ReadStringValue(const std::string& name, std::string& text) = 0;
    // Before a reader allocates a buffer for a value whose length the data
    // itself states: fails when that many bytes cannot be there.
    virtual void CheckValueLength(std::int64_t count);
    virtual void WriteStringValue(const std::string& name, const std::string& text) = 0;
    // A binary value whose bytes come from or go to a stream; the medium may
    // move them without a buffer of its own.
    virtual bool ReadBinaryValueTo(const std::string& name, TStream& target, std::int64_t count);
    virtual void WriteBinaryValueFrom(const std::string& name, TStream& source, std::int64_t count);

    // ---- typed values (little-endian): 4-byte integers, 8-byte doubles and
    // 8-byte integers. Booleans travel as integers 0 and 1.
    bool ReadIntegerValue(const std::string& name, std::int32_t& value);
    void WriteIntegerValue(const std::string& name, std::int32_t value);
    bool ReadFloatValue(const std::string& name, double& value);
    void WriteFloatValue(const std::string& name, double value);
    bool ReadInt64Value(const std::string& name, std::int64_t& value);
    void WriteInt64Value(const std::string& name, std::int64_t value);
    bool ReadBooleanValue(const std::string& name, bool& value);
    void WriteBooleanValue(const std::string& name, bool value);

    // ---- objects
    // Reads one object at the current place: into the object obj holds, or,
    // when it holds none, into a new object of the stored class that obj then
    // owns. False, with nothing read, when the bag cannot be opened.
    bool ReadObject(std::unique_ptr<TReflectivePersistent>& obj, const TPropertyBagErrorEvent& onError);
    bool ReadObject(TReflectivePersistent& obj, const TPropertyBagErrorEvent& onError);
    // Writes one object, or the mark of an absent object for none.
    void WriteObject(const TReflectivePersistent* obj, const TPropertyBagErrorEvent& onError);
    // The same inside a block of the given name, with the bag's handler.
    void ReadObjectValue(const std::string& name, std::unique_ptr<TReflectivePersistent>& obj);
    void ReadObjectValue(const std::string& name, TReflectivePersistent& obj);
    void WriteObjectValue(const std::string& name, const TReflectivePersistent* obj);

    // ---- bulk data: the stream's bytes in chunks of at most 64 KiB.
    void ReadStream(const std::string& name, TStream& target);
    // Writes from the source's current position; its whole size is the amount.
    void WriteStream(const std::string& name, TStream& source);
    static constexpr std::int32_t StreamChunkSize = 65536;

    // The single exit of every error: "Error in procedure : ROUTINE,
    // InstanceClass : CLASS, Message MESSAGE". Raises EPropertyBagError
    // without a handler; with one, calls it and returns.
    void ReportError(std::uint8_t code, const std::string& message, const char* routine);

    const TReflectivePersistent* CurrentObject() const { return FCurrentObject; }
    const TPropertyBagErrorEvent& OnError() const { return FOnError; }

    // Leaves a block on an error path; never throws.
    void EndBlockReadQuietly() noexcept;

    // What was being read when reading stopped, in words: "property "Text" of
    // a TScrollTextSequence", "the inner data of a TMediaItem", "an object of
    // class TFoo"; empty outside any object. Kept after a failure, since the
    // members it reads are not reset on the way out of a failed read.
    std::string ReadingPlace() const;

protected:
    std::string ErrorText(const std::string& message, const char* routine) const;
    // Where reading stands, for error texts; -1 when the medium cannot tell.
    virtual std::int64_t ErrorOffset() const { return -1; }
    // The bytes the innermost block being read still holds; -1 when the
    // medium cannot tell.
    virtual std::int64_t BytesLeftInBlock() { return -1; }

private:
    bool DoReadObject(TReflectivePersistent* given, std::unique_ptr<TReflectivePersistent>* created,
                      const TPropertyBagErrorEvent& onError);
    void ReadObjectValueBlock(const std::string& name, TReflectivePersistent* given,
                              std::unique_ptr<TReflectivePersistent>* created);
    bool ReadLittleEndian(const std::string& name, std::uint64_t& bits, int size);
    void WriteLittleEndian(const std::string& name, std::uint64_t bits, int size);
    void ReadProperty(TReflectivePersistent& obj);
    void ReadPropertyValue(TReflectivePersistent& obj, int index);
    void WriteProperty(const TReflectivePersistent& obj, int index);
    void WritePropertyValue(const TReflectivePersistent& obj, int index);
    void PopBlockName(const char* routine);

    // Where reading stands, for ReadingPlace: restored on normal return only.
    struct TReadingPlace {
        std::string ClassName;
        std::string Property;
        bool Inner = false;
    };
    // Adds the reading place to a failure leaving a public read.
    bool AnnotatedRead(TReflectivePersistent* given, std::unique_ptr<TReflectivePersistent>* created,
                       const TPropertyBagErrorEvent& onError);

    const TReflectivePersistent* FCurrentObject = nullptr;
    TReadingPlace FReadingPlace;
    TPropertyBagErrorEvent FOnError;
    std::vector<std::string> FBlockNames;
    std::vector<std::uint8_t> FChunkBuffer;
};

// Leaves an entered block when the scope is left by an error; Close leaves
// it on the normal path (where errors must propagate).
class TBlockReadGuard {
public:
    explicit TBlockReadGuard(TPropertyBag& bag) : FBag(&bag) {}
    ~TBlockReadGuard()
    {
        if (FBag)
            FBag->EndBlockReadQuietly();
    }
    TBlockReadGuard(const TBlockReadGuard&) = delete;
    TBlockReadGuard& operator=(const TBlockReadGuard&) = delete;
    void Close()
    {
        TPropertyBag* bag = FBag;
        FBag = nullptr;
        bag->EndBlockRead();
    }

private:
    TPropertyBag* FBag;
};

} // namespace nocteva
