#pragma once
// Application data: bytes appended to a program file, seen as a stream of
// their own. A finished screensaver is the player program with the project
// appended; a setup program is the installer with a screensaver file
// appended. The data is found again through the 16-byte trailer at the very
// end of the file: the offset of the first data byte (8 bytes,
// little-endian), then "APPDATA\0". The program part is never read or changed.

#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nocteva {

class EAppstreamError : public Exception {
public:
    using Exception::Exception;
};

class TApplicationDataStream : public TStream {
public:
    // Mode 0 reads and lets others read and write the file; 1 writes only,
    // 2 reads and writes, both denying others write access; any other value
    // reads. A file without trailer gets one at its end (its data is empty
    // and starts behind the program), except in the reading modes: there
    // the data is missing, and every size query or read fails with
    // EAppstreamError. A write-only stream cannot see an existing trailer
    // and starts new data at the end of the file.
    TApplicationDataStream(const std::string& fileName, int mode);
    ~TApplicationDataStream() override;
    TApplicationDataStream(const TApplicationDataStream&) = delete;
    TApplicationDataStream& operator=(const TApplicationDataStream&) = delete;

    // Reads stop at the end of the data; the trailer is never read as data.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // A write that reaches beyond the end of the data moves the trailer
    // behind the new end, so the file always ends with exactly one trailer.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    // From the end means from the end of the data (the file's end − 16).
    // A resulting position before the data fails with EAppstreamError
    // "TApplicationDataStream.Seek : Range error"; the position then stays
    // where it was.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    // Cuts or extends the data (with zeros) and writes the trailer at its new
    // end; the position stays.
    void SetSize(std::int64_t newSize) override;
    std::int64_t Size() override;
    // Bytes from another stream, moved by the system where both are files;
    // the trailer follows the new end as with Write.
    void CopyBytesFrom(TStream& source, std::int64_t count) override;
    // Lends from the file's read-ahead buffer, never beyond the data.
    bool Lends() const override { return true; }
    const std::uint8_t* Lend(std::int64_t& count, TFileStream& borrower) override;

    // Offset of the first data byte in the file (the program's length).
    // Writes everything written so far to the file: in the writing modes
    // data writes gather and reach the file here, on a size change and when
    // the stream goes (opening and SetSize reach it at once). Fails with
    // EWriteError; writers call it before they take the file as complete.
    void Flush() { FFile->Flush(); }

    std::int64_t DataStart() const { return FDataStart; }
    // False for a file opened for reading that carries no trailer.
    bool HasData() const { return FHasData; }
    const std::string& FileName() const { return FFile->FileName(); }

    static constexpr std::int64_t TrailerSize = 16;

private:
    [[noreturn]] static void RangeError();
    void WriteTrailerAt(std::int64_t filePosition);

    std::unique_ptr<TFileStream> FFile;
    std::int64_t FDataStart = 0;
    bool FHasData = false;
    // The stream alone moves its file, so the file's size and position are
    // kept here rather than asked of the system for every small write.
    std::int64_t FFileSize = 0;
    std::int64_t FFilePos = 0;
};

} // namespace nocteva
