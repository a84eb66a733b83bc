/*
 * Implements a stream base whose helpers (size, exact reads and writes, copying) work through
 * virtual Read, Write and Seek, a stream over a byte vector, and a file stream over a POSIX
 * descriptor that keeps its own position and only uses positioned reads and writes. The file
 * stream buffers reads in a read-ahead block. It keeps writes as a list of pending pieces, each
 * either in its own write buffer or borrowed from another file stream's read-ahead buffer, and
 * writes them with pwritev on flush. A lender tracks its single borrower and makes it write its
 * pieces before the lent buffer is refilled or freed. Progress is reported as bytes reach or leave
 * a file.
 */
#include "core/platform/Streams.h"

#include "core/platform/Progress.h"

#include "core/platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace nocteva {

std::int64_t TStream::Size()
{
    // The position is saved and restored around the seek to the end, so asking the size does not
    // move the stream.
    const std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    // A negative count throws; zero succeeds without calling Read; a short read throws EReadError.
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        throw EWriteError();
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    // A count of zero means the whole source: it is rewound, all of it is copied, and that size is
    // returned.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    CopyBytesFrom(source, count);
    return count;
}

const std::uint8_t* TStream::Lend(std::int64_t& count, TFileStream&)
{
    // The base stream lends nothing; TFileStream overrides this with its read-ahead buffer.
    count = 0;
    return nullptr;
}

void TStream::CopyBytesFrom(TStream& source, std::int64_t count)
{
    // A watched copy moves in pieces small enough to report often.
    const std::int64_t CopyChunk = ProgressWatched() ? std::int64_t{16} << 20 : std::int64_t{1} << 30;
    if (count < 0)
        throw EReadError();
    // File to file: the system moves the bytes without copying them through
    // this process. Falls back to the buffer where it cannot.
    const int in = source.Handle();
    // TFileStream's Handle flushes pending pieces first, so the system copy sees every byte
    // written before it.
    const int out = Handle();
    while (count > 0 && in >= 0 && out >= 0) {
        // Offsets are passed explicitly, so the descriptors' own offsets play no part; both
        // streams' positions are moved by hand after each piece.
        loff_t inOffset = source.Position();
        loff_t outOffset = Position();
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset,
                                            static_cast<std::size_t>(std::min<std::int64_t>(count, CopyChunk)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero or an error other than an interruption ends the system copy, and whatever is left
        // goes through the buffer below.
        if (n <= 0)
            break;
        source.AdvanceAfterCopy(n);
        AdvanceAfterCopy(n);
        count -= n;
        ReportProgress(n, n);
    }
    if (count == 0)
        return;
    // The buffer takes the smaller of what is left and CopyBufferSize, so a small remainder
    // allocates only that.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, CopyBufferSize)));
    while (count > 0) {
        const std::int64_t n = std::min(count, CopyBufferSize);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
}

// ---------------------------------------------------------------- memory

TMemoryStream::TMemoryStream(const void* data, std::int64_t size)
    : FData(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size)
{
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t size = Size();
    // A read at or past the end returns 0.
    if (count <= 0 || FPosition >= size)
        return 0;
    const std::int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const std::int64_t end = FPosition + count;
    // Writing past the end grows the data, and the gap is zero-filled by resize: size 10, position
    // 20, 5 bytes written gives size 25 with bytes 10 to 19 zero.
    if (end > Size())
        FData.resize(static_cast<std::size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning: FPosition = offset; break;
    case TSeekOrigin::soCurrent: FPosition += offset; break;
    // No bounds are checked; a position beyond the end is allowed, and a later Write extends the
    // data to it.
    case TSeekOrigin::soEnd: FPosition = Size() + offset; break;
    }
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t newSize)
{
    FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)));
    // Shrinking pulls the position back to the new end.
    if (FPosition > newSize)
        FPosition = newSize;
}

void TMemoryStream::Clear()
{
    FData.clear();
    // shrink_to_fit gives the memory back, not just the size.
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    // The whole source is loaded from its start, wherever its position was.
    source.SetPosition(0);
    const std::int64_t size = source.Size();
    FData.resize(static_cast<std::size_t>(size));
    FPosition = 0;
    source.ReadBuffer(FData.data(), size);
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target)
{
    target.WriteBuffer(FData.data(), Size());
}

void TMemoryStream::SaveToFile(const std::string& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---------------------------------------------------------------- file

TFileStream::TFileStream(const std::string& fileName, std::uint32_t mode)
    : FFileName(fileName)
{
    // fmCreate is tested as a whole mask, so only all its bits together choose the create path.
    if ((mode & fmCreate) == fmCreate) {
        // An existing file is emptied only when it holds something: the file
        // system takes emptying a file as the start of replacing its contents
        // and then forces everything written to the disk when it is closed,
        // which a file just made (a working file, a file under a temporary
        // name) has no need of.
        FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct stat st {};
        // Only a file that holds something is truncated; when that fails, the descriptor is closed
        // and errno kept for the message.
        if (FHandle >= 0 && ::fstat(FHandle, &st) == 0 && st.st_size > 0 && ::ftruncate(FHandle, 0) != 0) {
            const int error = errno;
            ::close(FHandle);
            FHandle = -1;
            errno = error;
        }
        if (FHandle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
        return;
    }
    int flags = O_RDONLY;
    // The low two bits choose the access mode; any other value opens read-only.
    switch (mode & 0x3) {
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: break;
    }
    FHandle = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (FHandle >= 0) {
        struct stat st {};
        // Opening a directory read-only succeeds under POSIX, so it is refused here with EISDIR.
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            errno = EISDIR;
        }
    }
    if (FHandle < 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
}

TFileStream::TFileStream(const std::string& fileName, TAdoptedHandle handle)
    : FFileName(fileName), FHandle(handle.Handle)
{
    // A negative adopted handle is reported as EBADF.
    if (FHandle < 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EBADF));
}

TFileStream::~TFileStream()
{
    // Closing is never stopped half way.
    const TProgressPause pause;
    // Pieces of our buffer another stream holds reach its file now.
    ReleaseBorrower();
    // A flush error is swallowed, since a destructor must not throw; a caller who needs it flushes
    // before the stream goes.
    if (FHandle >= 0) {
        try {
            Flush();
        } catch (const EWriteError&) {
            // Reported only to those who flushed themselves.
        }
        ::close(FHandle);
    }
}

namespace {

// Repeats a partial read or write until all bytes moved, the end came or an
// error other than an interruption stopped it.
template <class TOperation>
std::int64_t TransferAll(std::int64_t count, TOperation operation)
{
    // Example: count 10, a first call that moves 6 bytes and a second that moves 4 returns 10; the
    // lambda gets the offset already done.
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = operation(done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file or nothing taken, and the count so far is returned.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Pending writes go out first, because pread reads the file and would miss them.
    Flush();
    auto* p = static_cast<std::uint8_t*>(buffer);
    // A read wholly inside the read-ahead data is served from memory, without a system call or a
    // progress report.
    if (FPosition >= FReadStart && FPosition + count <= FReadStart + FReadLength) {
        std::memcpy(p, FReadBuffer.get() + (FPosition - FReadStart), static_cast<std::size_t>(count));
        FPosition += count;
        return count;
    }
    // A read at least as large as the read-ahead goes straight into the caller's buffer.
    if (count >= FReadAhead) {
        const std::int64_t done = TransferAll(count, [&](std::int64_t at, std::size_t n) {
            return ::pread(FHandle, p + at, n, static_cast<off_t>(FPosition + at));
        });
        FPosition += done;
        ReportProgress(done, 0);
        return done;
    }
    // A small read fills the read-ahead buffer from the position on.
    const std::int64_t n = std::min(count, FillReadAhead());
    std::memcpy(p, FReadBuffer.get(), static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TFileStream::FillReadAhead()
{
    // Before the buffer is overwritten, the borrower writes its pieces, which still point into it.
    ReleaseBorrower();
    // The buffer is reallocated only when the read-ahead size changed since it was made.
    if (FReadCapacity != FReadAhead) {
        FReadBuffer.reset(new std::uint8_t[static_cast<std::size_t>(FReadAhead)]);
        FReadCapacity = FReadAhead;
    }
    // FReadLength becomes the bytes actually read, 0 at the end of the file.
    FReadLength = TransferAll(FReadAhead, [&](std::int64_t at, std::size_t n) {
        return ::pread(FHandle, FReadBuffer.get() + at, n, static_cast<off_t>(FPosition + at));
    });
    FReadStart = FPosition;
    ReportProgress(FReadLength, 0);
    return FReadLength;
}

const std::uint8_t* TFileStream::Lend(std::int64_t& count, TFileStream& borrower)
{
    // This stream's own pending writes go out first, so the bytes lent match the file.
    Flush();
    // A borrower holds pieces of one stream's buffer at a time.
    if (borrower.FLender && borrower.FLender != this)
        borrower.WritePending();
    // A position outside the buffered range refills it; a refill of 0 bytes means the end of the
    // file, and nothing is lent.
    if (FPosition < FReadStart || FPosition >= FReadStart + FReadLength) {
        if (FillReadAhead() == 0) {
            count = 0;
            return nullptr;
        }
    }
    // The count is cut to what the buffer holds from the position, so fewer bytes than asked may
    // be lent.
    count = std::min(count, FReadStart + FReadLength - FPosition);
    const std::uint8_t* data = FReadBuffer.get() + (FPosition - FReadStart);
    FPosition += count;
    // A new borrower makes the previous one write its pieces, since only one borrower is tracked.
    if (FBorrower != &borrower) {
        ReleaseBorrower();
        FBorrower = &borrower;
    }
    borrower.FLender = this;
    return data;
}

void TFileStream::ReleaseBorrower()
{
    if (!FBorrower)
        return;
    TFileStream* borrower = FBorrower;
    try {
        // WritePending may throw; the failure is stored on the borrower and thrown by its next
        // Flush, so releasing never throws EWriteError.
        borrower->WritePending();
    } catch (const EWriteError& e) {
        // The borrower reports it when it next flushes.
        borrower->FWriteFailed = true;
        borrower->FWriteFailedErrno = e.CauseNumber();
    }
    FBorrower = nullptr;
}

namespace {

// pwritev takes at most this many pieces at once.
constexpr std::size_t MaxPieces = 1024;

} // namespace

void TFileStream::CopyFromLender(TStream& lender, std::int64_t count)
{
    // This stream is being written, so its own read-ahead data is dropped.
    FReadLength = 0;
    while (count > 0) {
        if (!FPending.empty()) {
            const std::int64_t end = FPendingStart + FPendingLength;
            TPiece& last = FPending.back();
            // A copy over the end of our last piece (a trailer written ahead
            // of more data) cuts it where the copy starts.
            if (last.Own && FPosition < end && FPosition >= end - last.Count && FPosition + count >= end) {
                const std::int64_t cut = end - FPosition;
                last.Count -= cut;
                FOwnUsed -= cut;
                FPendingLength -= cut;
                if (last.Count == 0)
                    FPending.pop_back();
            }
            // A copy that does not continue the pending run, or a full piece list, flushes first.
            if (FPosition != FPendingStart + FPendingLength || FPending.size() >= MaxPieces)
                Flush();
        }
        std::int64_t n = count;
        // Lending may refill the lender's buffer, which writes ours first.
        const std::uint8_t* data = lender.Lend(n, *this);
        // A lender that runs out before count bytes gives EReadError.
        if (n == 0)
            throw EReadError();
        if (FPending.empty())
            FPendingStart = FPosition;
        // Lends that follow on in the lender's buffer grow the previous borrowed piece instead of
        // adding one.
        if (!FPending.empty() && !FPending.back().Own && FPending.back().Data + FPending.back().Count == data)
            FPending.back().Count += n;
        else
            FPending.push_back({data, n, false});
        FPendingLength += n;
        FPosition += n;
        count -= n;
    }
}

void TFileStream::WritePending()
{
    if (FPending.empty())
        return;
    std::vector<iovec> pieces;
    pieces.reserve(FPending.size());
    for (const TPiece& piece : FPending)
        pieces.push_back({const_cast<std::uint8_t*>(piece.Data), static_cast<std::size_t>(piece.Count)});
    const std::int64_t start = FPendingStart;
    const std::int64_t total = FPendingLength;
    // The pending state is cleared before writing, so after a failure nothing is left pending.
    FPending.clear();
    FPendingLength = 0;
    FOwnUsed = 0;
    // No piece now points into the lender's buffer, so the link to it is dropped on both sides.
    if (FLender && FLender->FBorrower == this)
        FLender->FBorrower = nullptr;
    FLender = nullptr;
    std::int64_t done = 0;
    std::size_t first = 0;
    while (done < total) {
        // Each call takes at most MaxPieces pieces, from the first one not fully written.
        const ssize_t n = ::pwritev(FHandle, pieces.data() + first,
                                    static_cast<int>(std::min(pieces.size() - first, MaxPieces)),
                                    static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            EWriteError error;
            // A write that takes no bytes is reported as ENOSPC.
            error.SetCause(n < 0 ? errno : ENOSPC); // nothing taken: the device is full
            throw error;
        }
        done += n;
        ReportProgress(0, n);
        // A partial write: go on from the first byte not written.
        std::size_t left = static_cast<std::size_t>(n);
        // Example: pieces of 100 and 50 bytes, 120 written: the first is done and the second moves
        // on by 20, keeping 30.
        while (left > 0 && first < pieces.size()) {
            const std::size_t take = std::min(left, pieces[first].iov_len);
            pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + take;
            pieces[first].iov_len -= take;
            left -= take;
            if (pieces[first].iov_len == 0)
                ++first;
        }
    }
}

void TFileStream::SetReadAhead(std::int64_t size)
{
    // The read-ahead size is at least 1; buffered data is dropped so the next read refills at the
    // new size.
    FReadAhead = std::max<std::int64_t>(size, 1);
    FReadLength = 0;
}

void TFileStream::SetWriteBuffer(std::int64_t size)
{
    // Flushed first, because own pieces point into the buffer being freed; GatherAt makes the new
    // one when it is next needed.
    Flush();
    FWriteCapacity = std::max<std::int64_t>(size, 0);
    FWriteBuffer.reset();
}

void TFileStream::Flush()
{
    if (FWriteFailed) {
        FWriteFailed = false;
        EWriteError error;
        if (FWriteFailedErrno != 0)
            error.SetCause(FWriteFailedErrno);
        throw error;
    }
    WritePending();
}

// GatherAt and Gathered are used as a pair: GatherAt returns where count bytes go and sets
// FGatherPiece, and Gathered records them from it.
std::uint8_t* TFileStream::GatherAt(std::int64_t count)
{
    FReadLength = 0;
    if (!FWriteBuffer)
        FWriteBuffer.reset(new std::uint8_t[static_cast<std::size_t>(FWriteCapacity)]);
    const std::int64_t end = FPendingStart + FPendingLength;
    // The buffer is reused only when the position lies within or right after the pending run and
    // the piece list has room.
    if (!FPending.empty() && FPosition >= FPendingStart && FPosition <= end && FPending.size() < MaxPieces) {
        if (FPosition == end) {
            // Behind everything: more of our last piece, or a new piece.
            if (FOwnUsed + count <= FWriteCapacity) {
                // The last piece, when it is our own, grows; otherwise -1 makes Gathered add a new
                // piece.
                FGatherPiece = FPending.back().Own ? static_cast<std::ptrdiff_t>(FPending.size() - 1) : -1;
                return FWriteBuffer.get() + FOwnUsed;
            }
        } else {
            // Inside: over a piece of ours, which may grow when it is the
            // last (our bytes lie in the buffer in order, so the last piece
            // of ours ends where the buffer's used part does).
            std::int64_t pieceEnd = end;
            // Walks back from the end to find the piece holding the position.
            for (std::size_t k = FPending.size(); k-- > 0;) {
                const TPiece& piece = FPending[k];
                const std::int64_t pieceStart = pieceEnd - piece.Count;
                if (FPosition >= pieceStart) {
                    const std::int64_t beyond = FPosition + count - pieceEnd;
                    // Writing inside an own piece, or past the end of the last own piece while
                    // capacity allows; a borrowed piece lies in another stream's buffer and cannot
                    // be written over, so it leads to a flush.
                    if (piece.Own && (beyond <= 0 || (k + 1 == FPending.size() && FOwnUsed + beyond <= FWriteCapacity))) {
                        FGatherPiece = static_cast<std::ptrdiff_t>(k);
                        return const_cast<std::uint8_t*>(piece.Data) + (FPosition - pieceStart);
                    }
                    break;
                }
                pieceEnd = pieceStart;
            }
        }
    }
    // Otherwise everything pending goes out and a new run starts at the position, at the start of
    // the now empty buffer.
    Flush();
    FPendingStart = FPosition;
    FGatherPiece = -1;
    return FWriteBuffer.get();
}

void TFileStream::Gathered(std::int64_t count)
{
    if (FGatherPiece < 0) {
        // A new own piece starts where the used part of the buffer ends.
        FPending.push_back({FWriteBuffer.get() + FOwnUsed, count, true});
        FOwnUsed += count;
        FPendingLength += count;
    } else {
        // Only the last piece grows, by what lies behind everything.
        const std::int64_t beyond = FPosition + count - (FPendingStart + FPendingLength);
        // Example: a run of 100 to 150, with 10 bytes gathered at 145: beyond is 5, so the last
        // piece grows by 5 and the run ends at 155.
        if (beyond > 0) {
            FPending.back().Count += beyond;
            FOwnUsed += beyond;
            FPendingLength += beyond;
        }
    }
    FPosition += count;
}

int TFileStream::Handle()
{
    // Callers using the descriptor directly see every pending byte in the file.
    Flush();
    return FHandle;
}

void TFileStream::CopyBytesFrom(TStream& source, std::int64_t count)
{
    // Copies of up to half the write buffer join the piece list: borrowing from a lender's
    // read-ahead saves a copy, and otherwise the source reads straight into the write buffer. A
    // stream never borrows from itself.
    if (count > 0 && count <= FWriteCapacity / 2) {
        if (FCopyFromReadAhead && &source != this && source.Lends()) {
            CopyFromLender(source, count);
            return;
        }
        source.ReadBuffer(GatherAt(count), count);
        Gathered(count);
        return;
    }
    TStream::CopyBytesFrom(source, count);
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Writes smaller than the buffer are gathered; larger ones flush and go straight to the file.
    if (count < FWriteCapacity) {
        std::memcpy(GatherAt(count), buffer, static_cast<std::size_t>(count));
        Gathered(count);
        return count;
    }
    Flush();
    FReadLength = 0;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    const std::int64_t done = TransferAll(count, [&](std::int64_t at, std::size_t n) {
        return ::pwrite(FHandle, p + at, n, static_cast<off_t>(FPosition + at));
    });
    FPosition += done;
    ReportProgress(0, done);
    return done;
}

void TFileStream::Reserve(std::int64_t count)
{
    // FALLOC_FL_KEEP_SIZE reserves blocks without changing the file size; the result is ignored,
    // so a failed reservation changes nothing.
    if (count > 0)
        (void)::fallocate(FHandle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(FPosition), static_cast<off_t>(count));
}

void TFileStream::AdvanceAfterCopy(std::int64_t count)
{
    // The bytes may have been written here: what was read ahead is stale.
    FReadLength = 0;
    FPosition += count;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (origin == TSeekOrigin::soEnd)
        base = Size();
    // A target before the start returns -1 and leaves the position as it was.
    if (base + offset < 0)
        return -1;
    FPosition = base + offset;
    return FPosition;
}

void TFileStream::SetSize(std::int64_t newSize)
{
    Flush();
    // Read-ahead data is dropped, since the file's bytes change; the position is not moved.
    FReadLength = 0;
    if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0) {
        EWriteError error;
        error.SetCause(errno);
        throw error;
    }
}

std::int64_t TFileStream::Size()
{
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        return -1;
    // What waits to be written counts as written.
    return std::max(static_cast<std::int64_t>(st.st_size), FPendingLength > 0 ? FPendingStart + FPendingLength : 0);
}

} // namespace nocteva
