#pragma once
// A failed read of a file in words, for the one line every program and the
// tool show: the file, the place (byte offset, the property or inner data
// being read) and what is wrong. The bag's own error texts carry routine and
// class names for its handlers; here they become words, texts from the file
// are escaped, and the line is cut to a readable length.

#include "core/platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace nocteva {

class TPropertyBag;

// A file that is not of the kind being read. The message completes the file's
// name: "is not a Nocteva project".
class EWrongFileKind : public Exception {
public:
    using Exception::Exception;
};

// Messages are cut to about this many characters.
inline constexpr std::size_t MaxMessageLength = 240;

// Text fit for one line: control characters and bytes that are not UTF-8
// escaped (a U+0000 in a name does not end the message), cut to at most
// maxChars characters of output, "..." included.
std::string OneLineText(std::string_view text, std::size_t maxChars = MaxMessageLength);

// What is wrong, in words, without the place: "a value named "X" stands where
// another value belongs", "the data ends before the item does".
std::string ReadFailureReason(const std::exception& e);

// A bag error reported to a forgiving handler, in words: the code and the
// bag's text.
std::string BagErrorReason(std::uint8_t code, const std::string& text);

// "cannot be read at byte N, in property "X" of a TClass: REASON" (offsets
// plus dataStart, for data that starts inside a file), a failed write as
// "at byte N: REASON", a file of another kind as its own message.
std::string ReadFailureText(const std::exception& e, std::int64_t dataStart = 0);

// The whole line: "FILE cannot be read at byte N, in ...: REASON", "FILE is
// not a Nocteva project"; at most about MaxMessageLength characters.
std::string FileReadFailureMessage(const std::string& fileName, const std::exception& e,
                                   std::int64_t dataStart = 0);

// A forgiving read's warning (a part of another version skipped): where, and
// what, in words.
std::string BagWarningText(const TPropertyBag& bag, std::uint8_t code, const std::string& text);

} // namespace nocteva
