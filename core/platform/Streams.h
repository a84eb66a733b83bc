#pragma once
// Byte streams: the abstract stream, a memory stream and a file stream.
// Positions and sizes are 64-bit; a read or write that cannot move all bytes
// fails with "Stream read error" / "Stream write error" in the *Buffer forms.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TFileStream;

class TStream {
public:
    virtual ~TStream() = default;

    // Moves up to count bytes; returns how many were moved.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t newSize) = 0;
    virtual std::int64_t Size();

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    // All or nothing: EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);

    // Copies count bytes from source's position; count 0 copies the whole
    // source from its beginning. Between two files the system copies the
    // bytes itself; otherwise they move through one buffer of at most
    // CopyBufferSize bytes. Returns the number of bytes copied.
    virtual std::int64_t CopyFrom(TStream& source, std::int64_t count);
    // Copies exactly count bytes from source's position (none for 0).
    virtual void CopyBytesFrom(TStream& source, std::int64_t count);

    // The file behind the stream, for copies the system makes itself between
    // the stream's position and another file; -1 when there is none. The
    // file holds every byte written so far when this returns.
    virtual int Handle() { return -1; }
    // After such a copy moved count bytes at the position: the stream
    // advances past them.
    virtual void AdvanceAfterCopy(std::int64_t count) { Seek(count, TSeekOrigin::soCurrent); }

    // About count bytes will be written from the position on: a file takes
    // the disk space for them now (its size stays), which makes the writes
    // cheaper. Only advice; nothing happens where it cannot be had.
    virtual void Reserve(std::int64_t /*count*/) {}

    // Streams that read a file ahead into a buffer lend pieces of it to a
    // file stream copying from them (see TFileStream::SetCopyFromReadAhead).
    virtual bool Lends() const { return false; }
    // Up to count bytes at the position, read ahead where needed, and the
    // position moves past them; count becomes the number lent, 0 (and null)
    // at the end. The bytes stay valid until the borrower flushes: before
    // the buffer changes the borrower's pieces are written.
    virtual const std::uint8_t* Lend(std::int64_t& count, TFileStream& borrower);

    static constexpr std::int64_t CopyBufferSize = 61440;
};

// A stream over a growable block of memory it owns.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    TMemoryStream(const void* data, std::int64_t size);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    void Clear();
    const std::uint8_t* Memory() const { return FData.data(); }
    std::uint8_t* Memory() { return FData.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& target);
    void SaveToFile(const std::string& fileName);

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// File open modes. Sharing is advisory on this platform; the share flags are
// accepted for the callers' sake and otherwise ignored.
enum : std::uint32_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// An open file handle a TFileStream takes over (and closes).
struct TAdoptedHandle {
    int Handle;
};

// A stream over a file. fmCreate creates the file or empties an existing one.
// Fails with EFOpenError "Cannot open file \"NAME\". REASON" or EFCreateError
// "Cannot create file \"NAME\". REASON".
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, std::uint32_t mode);
    // Over a file the caller opened for reading and writing (one just made
    // under a unique name, say), at its beginning.
    TFileStream(const std::string& fileName, TAdoptedHandle handle);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    std::int64_t Size() override;
    void CopyBytesFrom(TStream& source, std::int64_t count) override;

    const std::string& FileName() const { return FFileName; }
    int Handle() override;
    void AdvanceAfterCopy(std::int64_t count) override;
    void Reserve(std::int64_t count) override;
    bool Lends() const override { return true; }
    const std::uint8_t* Lend(std::int64_t& count, TFileStream& borrower) override;

    // Writes of less than `size` bytes (and copies of up to half of it) then
    // gather in a buffer of that size and reach the file together; writes
    // that land inside what is gathered (a size field filled in afterwards,
    // a trailer written over) cost no system call. 0, the default, writes
    // every call through. The bytes reach the file on Flush, before any
    // read, size change or system copy, and when the stream goes; an error
    // there can no longer be reported, so writers of files that matter call
    // Flush before they close.
    void SetWriteBuffer(std::int64_t size);
    // Fails with EWriteError "Stream write error" when the gathered bytes
    // cannot be written (the disk is full, say); they are dropped then.
    void Flush();

    // Reads of less than `size` bytes fill a buffer of that size from the
    // position on and are served from it while they stay inside; larger
    // reads go straight to the file. Readers that walk a large file from
    // start to end (many small items and chunks of stored data) read far
    // ahead and so read the file in few large pieces.
    void SetReadAhead(std::int64_t size);

    // Copies of up to half the write buffer from a stream that lends (a file
    // stream holding the bytes read ahead) are not copied into this one's
    // buffer: they wait as pieces of the lender's buffer among the gathered
    // bytes and reach the file with them in one write, before the lender
    // reads on (or when this stream flushes). Needs a write buffer.
    void SetCopyFromReadAhead(bool enabled) { FCopyFromReadAhead = enabled; }

    static constexpr std::int64_t DefaultReadAhead = 8192;
    static constexpr std::int64_t DefaultWriteBuffer = 256 * 1024;
    static constexpr std::int64_t StreamingBuffer = 1024 * 1024;

private:
    // Room for count bytes at the position among the bytes waiting to be
    // written: behind them, or over bytes of ours among them (a size field
    // filled in afterwards, a trailer written over); otherwise what waits is
    // written and the room starts anew at the position.
    std::uint8_t* GatherAt(std::int64_t count);
    // The count bytes at the position were put where GatherAt said.
    void Gathered(std::int64_t count);
    // Copies count bytes from the lender's read-ahead buffer by reference.
    void CopyFromLender(TStream& lender, std::int64_t count);
    // Refills the read-ahead buffer from the position on.
    std::int64_t FillReadAhead();
    // Writes every waiting piece; FLender then lends no longer.
    void WritePending();
    // The stream holding pieces of our read-ahead buffer writes them now.
    void ReleaseBorrower();

    // Every access names its offset (pread/pwrite), so moving the position
    // costs nothing; small reads are served from a read-ahead buffer.
    std::int64_t FReadAhead = DefaultReadAhead;
    std::string FFileName;
    int FHandle = -1;
    std::int64_t FPosition = 0;
    // Both buffers are made when first needed and never cleared: filling a
    // megabyte with zeros before reading over it would cost as much as the
    // read.
    std::unique_ptr<std::uint8_t[]> FReadBuffer;
    std::int64_t FReadCapacity = 0;
    std::int64_t FReadLength = 0; // bytes held, from FReadStart on
    std::int64_t FReadStart = 0;  // file offset of FReadBuffer[0]
    std::unique_ptr<std::uint8_t[]> FWriteBuffer;
    std::int64_t FWriteCapacity = 0;
    // The bytes waiting to reach the file from FPendingStart on, in order:
    // pieces of FWriteBuffer (its first FOwnUsed bytes, in the same order)
    // and pieces of FLender's read-ahead buffer.
    struct TPiece {
        const std::uint8_t* Data;
        std::int64_t Count;
        bool Own;
    };
    std::vector<TPiece> FPending;
    std::int64_t FPendingStart = 0;
    std::int64_t FPendingLength = 0;
    std::int64_t FOwnUsed = 0;
    // The piece GatherAt's room lies in, or -1 for a new piece behind all.
    std::ptrdiff_t FGatherPiece = -1;
    bool FCopyFromReadAhead = false;
    TFileStream* FLender = nullptr;   // whose buffer our pieces point into
    TFileStream* FBorrower = nullptr; // the stream holding pieces of ours
    bool FWriteFailed = false;        // pieces were lost; reported once
    int FWriteFailedErrno = 0;        // and the system's reason, when known
};

} // namespace nocteva
