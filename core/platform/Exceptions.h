#pragma once
// The one exception base every failure of the system derives from, and the
// platform's own failures (streams, files, conversions, lists).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace nocteva {

// Base of all exceptions; carries the message text shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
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
