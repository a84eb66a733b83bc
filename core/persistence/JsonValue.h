#pragma once
// A small JSON reader and the writing primitives of the JSON form: values
// keep the order and the duplicates of members, the exact tokens of numbers
// and where they stood in the text.
//
// Free of Qt: also built alone for fuzzing.

#include "core/persistence/PropertyBag.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {

// A JSON text that cannot be read, or one that does not describe items the
// byte format can hold. The message names the line and column.
class EJsonBagError : public EPropertyBagError {
public:
    EJsonBagError(const std::string& message, int line, int column);
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    int FLine;
    int FColumn;
};

struct TJsonValue {
    enum class TKind : std::uint8_t { Null, False, True, Number, String, Array, Object };
    TKind Kind = TKind::Null;
    bool Fraction = false;   // a number with a fraction or an exponent
    std::string Text;        // a number's token or a string's text
    std::string Key;         // the member's name, inside an object
    int Line = 0, Column = 0;
    std::vector<TJsonValue> Children;
};

// "null", "a Boolean", "a number", ... for messages.
const char* JsonKindName(TJsonValue::TKind kind);

// Parses a whole text strictly (RFC 8259; a leading byte-order mark is
// skipped). Values nested deeper than maxDepth are refused before the stack
// is at risk. Errors are EJsonBagError.
TJsonValue ParseJsonText(const std::string& text, int maxDepth);

// Appends text as a JSON string: quotes, escapes, control characters as \u.
void AppendJsonString(std::string& out, std::string_view text);
// A double as the shortest text that reads back the same, always with a
// fraction or an exponent, so that it reads back as a double.
std::string JsonDoubleText(double d);

} // namespace nocteva
