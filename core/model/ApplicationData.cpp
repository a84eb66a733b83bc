/*
 * Presents the bytes between the end of a program and a 16-byte trailer as a stream whose
 * positions count from the first data byte. The constructor opens the file and finds the data
 * through FindApplicationData. When writing and no data is found, it starts empty data behind the
 * program with a new trailer. The file's size and position then live in FFileSize and FFilePos,
 * and each method updates them instead of asking the file. Read and Lend stop at Size, Write and
 * CopyBytesFrom move the trailer when they pass the data's end, and Seek and SetSize turn data
 * offsets into file offsets by adding FDataStart.
 */
#include "core/model/ApplicationData.h"

#include "core/persistence/StreamBagDump.h"

#include <algorithm>
#include <limits>

namespace nocteva {

namespace {

// WriteTrailerAt writes TrailerSize bytes of what ApplicationDataTrailer builds, so both lengths
// must agree.
static_assert(TApplicationDataStream::TrailerSize == ApplicationDataTrailerSize);

constexpr int ModeWrite = 1;
constexpr int ModeReadWrite = 2;

// The writing modes deny others write access, mode 0 lets them do anything, and an unknown mode
// opens read-only with compatibility sharing.
std::uint32_t FileMode(int mode)
{
    switch (mode) {
    case 0: return fmOpenRead | fmShareDenyNone;
    case ModeWrite: return fmOpenWrite | fmShareDenyWrite;
    case ModeReadWrite: return fmOpenReadWrite | fmShareDenyWrite;
    default: return fmOpenRead | fmShareCompat;
    }
}

} // namespace

TApplicationDataStream::TApplicationDataStream(const std::string& fileName, int mode)
    : FFile(std::make_unique<TFileStream>(fileName, FileMode(mode)))
{
    // Data goes in as many small items, each followed by the trailer that a
    // later item overwrites: gathered, they reach the file in large writes,
    // together with media chunks taken straight from the read-ahead buffer
    // of their working files.
    if (mode == ModeWrite || mode == ModeReadWrite) {
        FFile->SetWriteBuffer(TFileStream::StreamingBuffer);
        FFile->SetCopyFromReadAhead(true);
    } else
        FFile->SetReadAhead(TFileStream::StreamingBuffer);
    std::optional<TDataRegion> region;
    // A write-only file cannot be read: it is taken to carry no data.
    if (mode != ModeWrite) {
        try {
            region = FindApplicationData(*FFile);
        } catch (const EStreamDumpError& e) {
            // A damaged dump is reported as EAppstreamError, with the file's name.
            throw EAppstreamError("The application data of \"" + fileName + "\" is damaged: " + e.Reason());
        }
    }
    if (region) {
        FDataStart = region->Start;
        FHasData = true;
    } else {
        // With no data found, the data begins at the current end of the file, so the program bytes
        // stay untouched; in the reading modes FHasData stays false.
        FDataStart = FFile->Size();
        if (mode == ModeWrite || mode == ModeReadWrite) {
            // The new empty data gets its trailer at once and it reaches the file before any data
            // write.
            WriteTrailerAt(FDataStart);
            FFile->Flush();
            FHasData = true;
        }
    }
    FFileSize = FFile->Size();
    // The stream starts at data offset 0.
    FFilePos = FFile->Seek(FDataStart, TSeekOrigin::soBeginning);
}

TApplicationDataStream::~TApplicationDataStream() = default;

void TApplicationDataStream::RangeError()
{
    throw EAppstreamError("TApplicationDataStream.Seek : Range error");
}

void TApplicationDataStream::WriteTrailerAt(std::int64_t filePosition)
{
    const auto trailer = ApplicationDataTrailer(FDataStart);
    // No seek is needed when the trailer follows directly behind bytes just written.
    if (FFilePos != filePosition)
        FFile->Seek(filePosition, TSeekOrigin::soBeginning);
    FFile->WriteBuffer(trailer.data(), TrailerSize);
    FFilePos = filePosition + TrailerSize;
    FFileSize = std::max(FFileSize, FFilePos);
}

std::int64_t TApplicationDataStream::Size()
{
    // Without a trailer the size would come out as -16: such a file is
    // reported as unreadable rather than read from behind its end.
    const std::int64_t size = FFileSize - FDataStart - TrailerSize;
    // Example: a 1000-byte file with data from 600 has 1000 - 600 - 16 = 384 data bytes.
    if (!FHasData || size < 0)
        RangeError();
    return size;
}

std::int64_t TApplicationDataStream::Read(void* buffer, std::int64_t count)
{
    // With size 384 and the file position at 900 (data offset 300), 84 bytes remain, so a request
    // for 100 reads 84; at or past the end nothing is read.
    const std::int64_t available = Size() - (FFilePos - FDataStart);
    const std::int64_t n = std::min(count, available);
    const std::int64_t done = n > 0 ? FFile->Read(buffer, n) : 0;
    FFilePos += done;
    return done;
}

const std::uint8_t* TApplicationDataStream::Lend(std::int64_t& count, TFileStream& borrower)
{
    // count goes in as the wish and comes back as what was lent: 0 with nullptr at the data's end.
    count = std::min(count, Size() - (FFilePos - FDataStart));
    if (count <= 0) {
        count = 0;
        return nullptr;
    }
    const std::uint8_t* data = FFile->Lend(count, borrower);
    FFilePos += count;
    return data;
}

std::int64_t TApplicationDataStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Size and position are taken before the write, which may overwrite the trailer.
    const std::int64_t size = Size();
    const std::int64_t position = FFilePos - FDataStart;
    const std::int64_t written = FFile->Write(buffer, count);
    FFilePos += written;
    FFileSize = std::max(FFileSize, FFilePos);
    // A write ending past the old end has covered the trailer, so it is written again behind the
    // new end and the position goes back to that end. Example: size 384, data from 600, position
    // 380, 10 bytes: end = 990, trailer at 990 to 1005.
    if (written > 0 && position + written > size) {
        const std::int64_t end = FDataStart + position + written;
        WriteTrailerAt(end);
        FFilePos = FFile->Seek(end, TSeekOrigin::soBeginning);
    }
    return written;
}

void TApplicationDataStream::CopyBytesFrom(TStream& source, std::int64_t count)
{
    if (count <= 0)
        return;
    const std::int64_t size = Size();
    const std::int64_t position = FFilePos - FDataStart;
    FFile->CopyBytesFrom(source, count);
    // The position advances by the full count, and the trailer then moves as in Write.
    FFilePos += count;
    FFileSize = std::max(FFileSize, FFilePos);
    if (position + count > size) {
        const std::int64_t end = FDataStart + position + count;
        WriteTrailerAt(end);
        FFilePos = FFile->Seek(end, TSeekOrigin::soBeginning);
    }
}

std::int64_t TApplicationDataStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = FDataStart; break;
    case TSeekOrigin::soCurrent: base = FFilePos; break;
    // From the end means from the trailer's start, which is the data's end.
    case TSeekOrigin::soEnd: base = FFileSize - TrailerSize; break;
    }
    std::int64_t target = 0;
    // Only an overflowing sum or a target before the data is refused; a target past the data's end
    // passes.
    if (__builtin_add_overflow(base, offset, &target) || target < FDataStart)
        RangeError();
    if (target != FFilePos) {
        // If the file cannot reach the target, it goes back to the old position so that FFilePos
        // still matches it.
        if (FFile->Seek(target, TSeekOrigin::soBeginning) != target) {
            FFile->Seek(FFilePos, TSeekOrigin::soBeginning);
            RangeError();
        }
        FFilePos = target;
    }
    return target - FDataStart;
}

void TApplicationDataStream::SetSize(std::int64_t newSize)
{
    // The upper bound keeps FDataStart + newSize + TrailerSize from overflowing.
    if (newSize < 0 || newSize > std::numeric_limits<std::int64_t>::max() - FDataStart - TrailerSize)
        RangeError();
    const std::int64_t position = FFilePos;
    // Growing data reads as zeros, not as the bytes of the old trailer.
    if (FHasData && newSize > Size())
        FFile->SetSize(FDataStart + Size());
    // The data is cut to its old end first, then the file is set to the new length and the trailer
    // is written behind it.
    FFile->SetSize(FDataStart + newSize);
    FFileSize = FDataStart + newSize;
    WriteTrailerAt(FDataStart + newSize);
    FFile->Flush();
    FFileSize = FDataStart + newSize + TrailerSize;
    // The same file offset is restored; after shrinking it may lie beyond the data.
    FFilePos = FFile->Seek(position, TSeekOrigin::soBeginning);
}

} // namespace nocteva
