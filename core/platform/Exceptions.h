#pragma once
// The one exception base every failure of the system derives from, and the
// platform's own failures (streams, files, conversions, lists).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace nocteva {

// Base of all exceptions; carries the message text shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }

    // Where in a file's data a read failed, in words ("property "Text" of a
    // TScrollTextSequence"), and the byte offset of the item being read (-1
    // when unknown). Readers add them on the way out, so that a program can
    // name the place next to the message; the message stays as it is.
    const std::string& ReadingPlace() const noexcept { return FReadingPlace; }
    std::int64_t ReadingOffset() const noexcept { return FReadingOffset; }
    void SetReadingPlace(std::string place, std::int64_t offset)
    {
        FReadingPlace = std::move(place);
        FReadingOffset = offset;
    }

private:
    std::string FReadingPlace;
    std::int64_t FReadingOffset = -1;
};

// A value that cannot be converted (assignment between classes, property
// element names, numbers in texts).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Stream failures. A read or write that cannot move all requested bytes.
class EStreamError : public Exception {
public:
    using Exception::Exception;
    // The system's reason ("no space left on device"), when the system gave
    // one; the message stays the designed one.
    const std::string& Cause() const noexcept { return FCause; }
    int CauseNumber() const noexcept { return FCauseNumber; } // errno; 0 when none
    void SetCause(int errorNumber);

private:
    std::string FCause;
    int FCauseNumber = 0;
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Index out of range of a list.
class EListError : public Exception {
public:
    using Exception::Exception;
    static EListError IndexOutOfBounds(std::int64_t index);
};

} // namespace nocteva
