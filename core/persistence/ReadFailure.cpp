/*
 * Turns an exception from reading or writing stored data into a short one-line message for the
 * user. It strips the bag's wrapper text, a leading "Class.Routine : " and a "damaged data at byte
 * offset N: " prefix from the error text. For bag errors it maps the code to a plain reason when
 * the message has the shape that code expects. The byte offset and the reading place go into a
 * head such as "cannot be read at byte N, in PLACE". FileReadFailureMessage puts the file's name
 * in front, BagWarningText serves error handlers that report without stopping, and lengths are
 * capped against MaxMessageLength.
 */
#include "core/persistence/ReadFailure.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <charconv>

namespace nocteva {

namespace {

// Names from the file within a reason.
constexpr std::size_t MaxNameLength = 64;
// The file's name within a message.
constexpr std::size_t MaxFileNameLength = 100;
// A reason keeps at least this much of the line, however long the place.
constexpr std::size_t MinReasonLength = 80;

// Cuts text that is already one line, at a character boundary and never
// inside an escape, and marks the cut.
std::string CutText(std::string text, std::size_t maxChars)
{
    // Text within the limit comes back unchanged, with no "..." mark.
    if (text.size() <= maxChars)
        return text;
    // Three bytes are reserved for "...". For example, maxChars 10 on a 20-byte ASCII text keeps 7
    // bytes and returns 10. A limit of 3 or less keeps only the dots.
    std::size_t end = maxChars > 3 ? maxChars - 3 : 0;
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls before a multi-byte
    // character and not inside it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // "\xNN" stays whole.
    const std::size_t escape = text.rfind('\\', end);
    // An escape is four bytes, so a backslash fewer than four bytes before the cut would be split.
    // For a backslash at 5 and a cut at 7, the cut moves to 5 and drops the whole escape.
    if (escape != std::string::npos && end - escape < 4)
        end = escape;
    text.resize(end);
    return text + "...";
}

std::string Quoted(std::string_view name)
{
    // Names taken from the data are made printable and limited to MaxNameLength before quoting.
    return "\"" + PrintableText(name, MaxNameLength) + "\"";
}

// The bag's text is "Error in procedure : ROUTINE, InstanceClass : CLASS,
// Message MESSAGE"; the message alone.
std::string_view BagMessage(std::string_view text)
{
    // Text not in the bag's shape is returned whole, so texts from other errors pass through
    // unchanged.
    if (!text.starts_with("Error in procedure : "))
        return text;
    const std::size_t cls = text.find(", InstanceClass : ");
    if (cls == std::string_view::npos)
        return text;
    const std::size_t message = text.find(", Message ", cls);
    if (message == std::string_view::npos)
        return text;
    // 10 is the length of ", Message ".
    return text.substr(message + 10);
}

bool IsIdentifier(std::string_view s)
{
    // Accepts only ASCII letters, digits and underscore, and rejects an empty part, so ". : " or
    // "a. : " is not taken for a routine.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Designed messages begin with the routine: "TPropertyBag.ReadStream : ".
std::string_view WithoutRoutine(std::string_view message)
{
    // Only the first " : " counts. If the part before it is not IDENT.IDENT, as in
    // "TPropertyBag.ReadStream", the message is kept whole, so ordinary prose containing " : " is
    // not cut.
    const std::size_t colon = message.find(" : ");
    if (colon == std::string_view::npos)
        return message;
    const std::string_view routine = message.substr(0, colon);
    const std::size_t dot = routine.find('.');
    if (dot == std::string_view::npos || !IsIdentifier(routine.substr(0, dot)) || !IsIdentifier(routine.substr(dot + 1)))
        return message;
    return message.substr(colon + 3);
}

// "damaged data at byte offset N: WHAT" gives N and WHAT.
std::string_view WithoutDamagePrefix(std::string_view message, std::int64_t* offset = nullptr)
{
    constexpr std::string_view head = "damaged data at byte offset ";
    if (!message.starts_with(head))
        return message;
    const std::size_t colon = message.find(": ", head.size());
    if (colon == std::string_view::npos)
        return message;
    std::int64_t n = -1;
    // The text between the head and ": " must parse entirely as a number. "damaged data at byte
    // offset 42: bad length" gives 42 and "bad length", while "42x: ..." leaves both the message
    // and *offset untouched.
    const auto result = std::from_chars(message.data() + head.size(), message.data() + colon, n);
    if (result.ec != std::errc() || result.ptr != message.data() + colon)
        return message;
    if (offset)
        *offset = n;
    return message.substr(colon + 2);
}

// What follows "PREFIX" in the message, or nothing.
bool After(std::string_view message, std::string_view prefix, std::string_view& rest)
{
    const std::size_t at = message.find(prefix);
    if (at == std::string_view::npos)
        return false;
    rest = message.substr(at + prefix.size());
    return true;
}

// A failed write says what the system said; anything else failed reading.
bool IsWriteFailure(const std::exception& e)
{
    return dynamic_cast<const EWriteError*>(&e) || dynamic_cast<const EFCreateError*>(&e);
}

} // namespace

std::string OneLineText(std::string_view text, std::size_t maxChars)
{
    return CutText(PrintableText(text), maxChars);
}

std::string BagErrorReason(std::uint8_t code, const std::string& text)
{
    // Each step only matches text at the start of what the previous step left, so the order is bag
    // wrapper, then routine, then damage prefix.
    const std::string_view message = WithoutDamagePrefix(WithoutRoutine(BagMessage(text)));
    std::string_view rest;
    switch (code) {
    case pbeDataTypeMismatch: return "the stored value is of another type than the property";
    case pbePropertyNotFound: return "the class has no property of this name";
    case pbeUnknownClass:
        if (After(message, "unkown class ", rest))
            return "the class " + Quoted(rest) + " is not known";
        break;
    case pbeClassNameMismatch:
        if (After(message, "classnames do not match : ", rest)) {
            // Splits at the last ", ": "classnames do not match : TFoo, TBar" gives a stored TFoo
            // where a TBar belongs.
            const std::size_t comma = rest.rfind(", ");
            if (comma != std::string_view::npos)
                return "a stored " + Quoted(rest.substr(0, comma)) + " stands where a " + Quoted(rest.substr(comma + 2)) +
                       " belongs";
        }
        break;
    case pbeCannotOpen: return "the object cannot be written here";
    case pbeUnsupportedDataType: return "a property of a type that is not stored";
    case pbeUnsupportedObjectClass:
        if (After(message, "unsupportet object property class : ", rest))
            return "a property holding a " + Quoted(rest) + ", which is not stored";
        break;
    case pbeStreamError:
        if (message == "Error while reading stream")
            return "the stored data's parts do not add up to its stated size";
        break;
    case pbeValueNameMismatch:
        if (After(message, "value name mismatch : ", rest))
            return "a value named " + Quoted(rest) + " stands where another value belongs";
        break;
    case pbeBlockNameMismatch:
        if (After(message, "block name mismatch : ", rest))
            return rest.empty() ? std::string("no block stands where one belongs")
                                : "a block named " + Quoted(rest) + " stands where another block belongs";
        break;
    case pbeWrongItemSort: return "an item of another kind stands where a value or block belongs";
    case pbeEmptyBlockStack: return "a block ends that was never begun";
    default: break;
    }
    // A code whose message lacks the expected shape, or an unknown code, falls back to the
    // stripped message itself.
    return message.empty() ? std::string("the data is damaged") : std::string(message);
}

std::string ReadFailureReason(const std::exception& e)
{
    const std::string text = e.what();
    if (const auto* bagError = dynamic_cast<const EPropertyBagError*>(&e))
        return BagErrorReason(bagError->Code(), text);
    if (dynamic_cast<const EStreamDumpError*>(&e))
        return std::string(WithoutDamagePrefix(text));
    if (const auto* streamError = dynamic_cast<const EStreamError*>(&e)) {
        if (!streamError->Cause().empty())
            return text + " (" + streamError->Cause() + ")";
        // Applies only when the text equals that of a default EReadError, so a specific read-error
        // text is kept as it is.
        if (dynamic_cast<const EReadError*>(&e) && text == EReadError().what())
            return "the data ends before the item does";
    }
    return text.empty() ? std::string("no reason given") : text;
}

std::string ReadFailureText(const std::exception& e, std::int64_t dataStart)
{
    // Texts for the wrong kind of file stand alone, without an offset or place.
    if (dynamic_cast<const EWrongFileKind*>(&e))
        return OneLineText(e.what());
    std::int64_t offset = -1;
    std::string place;
    if (const auto* error = dynamic_cast<const Exception*>(&e)) {
        offset = error->ReadingOffset();
        place = error->ReadingPlace();
    }
    // Later sources override earlier ones: the exception's own offset, then the bag's offset when
    // it knows one, then the dump's offset, then an offset written in the text.
    if (const auto* bagError = dynamic_cast<const EPropertyBagError*>(&e); bagError && bagError->Offset() >= 0)
        offset = bagError->Offset();
    if (const auto* dumpError = dynamic_cast<const EStreamDumpError*>(&e))
        offset = dumpError->Offset();
    // Damage found by the readers names its offset in the text.
    WithoutDamagePrefix(BagMessage(e.what()), &offset);

    std::string where;
    if (offset >= 0)
        where = "at byte " + std::to_string(offset + dataStart);
    if (!place.empty())
        where += (where.empty() ? "in " : ", in ") + place;
    // A write failure keeps only the place, since its reason is what the system said.
    std::string head = IsWriteFailure(e) ? where : "cannot be read" + (where.empty() ? std::string() : " " + where);
    // Leaves at least MinReasonLength of the line for the reason.
    head = OneLineText(head, MaxMessageLength - MinReasonLength);
    const std::string reason = ReadFailureReason(e);
    if (head.empty())
        return OneLineText(reason);
    // The 2 covers ": ". Since head is at most MaxMessageLength - MinReasonLength long, the
    // subtraction cannot go below zero.
    return head + ": " + OneLineText(reason, MaxMessageLength - head.size() - 2);
}

std::string FileReadFailureMessage(const std::string& fileName, const std::exception& e, std::int64_t dataStart)
{
    // A long file name is cut so that enough of the line is left for the reason.
    const std::string name = OneLineText(fileName, MaxFileNameLength);
    const std::string text = ReadFailureText(e, dataStart);
    // "FILE cannot be read ...", "FILE is not ..."; a failed write "FILE: ...".
    return name + (IsWriteFailure(e) ? ": " : " ") +
           CutText(text, std::max(MinReasonLength, MaxMessageLength - std::min(name.size() + 2, MaxMessageLength)));
}

std::string BagWarningText(const TPropertyBag& bag, std::uint8_t code, const std::string& text)
{
    // The place is empty when the bag stands outside any object; the reason then appears alone.
    const std::string place = bag.ReadingPlace();
    const std::string reason = BagErrorReason(code, text);
    return OneLineText(place.empty() ? reason : place + ": " + reason);
}

} // namespace nocteva
