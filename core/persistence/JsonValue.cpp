/*
 * Implements the JSON side of the bag's text form: a strict recursive-descent parser that builds
 * TJsonValue trees, plus the two writers AppendJsonString and JsonDoubleText. The parser walks one
 * shared text with a byte position and a line and column counter, moved only by Advance. Every
 * value therefore records where it starts, and every error reports where reading stopped. Errors
 * are thrown as EJsonBagError, whose message is prefixed with that line and column.
 */
#include "core/persistence/JsonValue.h"

#include "core/platform/TextCodec.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace nocteva {

EJsonBagError::EJsonBagError(const std::string& message, int line, int column)
    : EPropertyBagError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message, 0),
      FLine(line), FColumn(column)
{
}

// False and True share one name. The final empty string is reached only for a value outside the
// enum.
const char* JsonKindName(TJsonValue::TKind kind)
{
    switch (kind) {
    case TJsonValue::TKind::Null: return "null";
    case TJsonValue::TKind::False:
    case TJsonValue::TKind::True: return "a Boolean";
    case TJsonValue::TKind::Number: return "a number";
    case TJsonValue::TKind::String: return "a string";
    case TJsonValue::TKind::Array: return "an array";
    case TJsonValue::TKind::Object: return "an object";
    }
    return "";
}

namespace {

// A strict JSON reader (RFC 8259) that keeps the order and the duplicates of
// members and the exact tokens of numbers.
class TJsonParser {
public:
    // Holds a reference to the text, which must outlive the parser; ParseJsonText keeps it alive
    // for the whole parse.
    TJsonParser(const std::string& text, int maxDepth) : FText(text), FMaxDepth(maxDepth) {}

    TJsonValue Parse()
    {
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0)
            FPos = 3; // a byte-order mark some editors write
        // After the root value, only whitespace may follow.
        TJsonValue root = Value(0);
        Space();
        if (FPos < FText.size())
            Fail("unexpected text after the end of the document");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& message) { throw EJsonBagError(message, FLine, FColumn); }

    // Only '\n' starts a new line; '\r' counts as a column. The two bytes of "é" advance the
    // column once.
    void Advance()
    {
        const auto c = static_cast<unsigned char>(FText[FPos++]);
        if (c == '\n') {
            ++FLine;
            FColumn = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++FColumn; // columns count characters, not bytes
        }
    }

    // Skips exactly the four JSON whitespace bytes.
    void Space()
    {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            Advance();
        }
    }

    // Returns '\0' at the end of the text. No token matches it, so reaching the end falls through
    // to an error.
    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void Expect(char c, const char* what)
    {
        if (FPos >= FText.size() || FText[FPos] != c)
            Fail(FPos >= FText.size() ? std::string("the text ends where ") + what + " is expected"
                                      : std::string("expected ") + what);
        Advance();
    }

    // Depth is checked before anything is consumed. With maxDepth 1, "[1]" reads, but "[[1]]"
    // fails at the 1, whose depth is 2. Line and Column are taken after the whitespace, at the
    // value's first byte.
    TJsonValue Value(int depth)
    {
        Space();
        if (depth > FMaxDepth)
            Fail("values nested more than " + std::to_string(FMaxDepth) + " deep");
        TJsonValue v;
        v.Line = FLine;
        v.Column = FColumn;
        if (FPos >= FText.size())
            Fail("the text ends where a value is expected");
        const char c = FText[FPos];
        if (c == '{') {
            v.Kind = TJsonValue::TKind::Object;
            Advance();
            Space();
            if (Peek() == '}') {
                Advance();
                return v;
            }
            // Members are appended in text order. Duplicate names stay as separate children.
            for (;;) {
                Space();
                if (Peek() != '"')
                    Fail("expected a member name in double quotes");
                std::string key = String();
                Space();
                Expect(':', "':' after the member name");
                TJsonValue member = Value(depth + 1);
                member.Key = std::move(key);
                v.Children.push_back(std::move(member));
                Space();
                if (Peek() == ',') {
                    Advance();
                    continue;
                }
                Expect('}', "',' or '}'");
                return v;
            }
        }
        if (c == '[') {
            v.Kind = TJsonValue::TKind::Array;
            Advance();
            Space();
            if (Peek() == ']') {
                Advance();
                return v;
            }
            for (;;) {
                v.Children.push_back(Value(depth + 1));
                Space();
                if (Peek() == ',') {
                    Advance();
                    continue;
                }
                Expect(']', "',' or ']'");
                return v;
            }
        }
        if (c == '"') {
            v.Kind = TJsonValue::TKind::String;
            v.Text = String();
            return v;
        }
        // The number's token is kept verbatim; no conversion happens here.
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.Kind = TJsonValue::TKind::Number;
            Number(v);
            return v;
        }
        // Keywords are matched by prefix. Trailing letters, as in "nullx", are left for the caller
        // to reject.
        for (const auto& [word, kind] : {std::pair{"null", TJsonValue::TKind::Null},
                                         std::pair{"true", TJsonValue::TKind::True},
                                         std::pair{"false", TJsonValue::TKind::False}}) {
            if (FText.compare(FPos, std::strlen(word), word) == 0) {
                for (std::size_t k = 0; k < std::strlen(word); ++k)
                    Advance();
                v.Kind = kind;
                return v;
            }
        }
        Fail("expected a value");
    }

    // At least one digit is required.
    void Digits()
    {
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail("expected a digit");
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            Advance();
    }

    // Fraction is set for a '.' or an exponent, so "1e3" counts as fractional even though its
    // value is whole. A lone "0" and "-0" are accepted; "012" is refused.
    void Number(TJsonValue& v)
    {
        const std::size_t start = FPos;
        if (Peek() == '-')
            Advance();
        if (Peek() == '0') {
            Advance();
            if (std::isdigit(static_cast<unsigned char>(Peek())))
                Fail("a number does not begin with 0");
        } else {
            Digits();
        }
        if (Peek() == '.') {
            v.Fraction = true;
            Advance();
            Digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            v.Fraction = true;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            Digits();
        }
        v.Text = FText.substr(start, FPos - start);
    }

    // Accepts digits of either case, most significant first.
    unsigned Hex4()
    {
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = Peek();
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                Fail("expected four hexadecimal digits after \\u");
            u = u * 16 + static_cast<unsigned>(d);
            Advance();
        }
        return u;
    }

    // One UTF-8 character, checked: no overlong forms, no surrogates.
    void Utf8Character(std::string& s)
    {
        // NextCodePoint moves next past one validated code point. The bytes are copied verbatim,
        // then Advance moves over them so the column counts the character once.
        std::size_t next = FPos;
        char32_t c;
        if (!NextCodePoint(FText, next, c))
            Fail("malformed UTF-8");
        s.append(FText, FPos, next - FPos);
        while (FPos < next)
            Advance();
    }

    // Bytes below 0x20 must be escaped. Bytes from 0x80 up are checked as UTF-8. Escapes are
    // decoded into UTF-8.
    std::string String()
    {
        Expect('"', "'\"'");
        std::string s;
        for (;;) {
            if (FPos >= FText.size())
                Fail("the text ends inside a string");
            const auto c = static_cast<unsigned char>(FText[FPos]);
            if (c == '"') {
                Advance();
                return s;
            }
            if (c < 0x20)
                Fail("a control character inside a string must be escaped");
            if (c >= 0x80) {
                Utf8Character(s);
                continue;
            }
            if (c != '\\') {
                s += static_cast<char>(c);
                Advance();
                continue;
            }
            Advance();
            const char e = Peek();
            if (FPos >= FText.size())
                Fail("the text ends inside a string");
            Advance();
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                unsigned u = Hex4();
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (Peek() != '\\')
                        Fail("a lone surrogate in a \\u escape");
                    Advance();
                    if (Peek() != 'u')
                        Fail("a lone surrogate in a \\u escape");
                    Advance();
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a lone surrogate in a \\u escape");
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    Fail("a lone surrogate in a \\u escape");
                }
                AppendUtf8(s, u);
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    const std::string& FText;
    int FMaxDepth;
    std::size_t FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};

} // namespace

// Creates a fresh parser, so the position and the line counts always start at the beginning of the
// text.
TJsonValue ParseJsonText(const std::string& text, int maxDepth)
{
    return TJsonParser(text, maxDepth).Parse();
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", b);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

// to_chars picks the shortest text that reads back the same. 2.0 prints as "2", which becomes
// "2.0"; 1e20 prints as "1e+20" and is kept as it is.
std::string JsonDoubleText(double d)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, d);
    std::string s(text, result.ptr);
    // A double always shows that it is one, so that it reads back as 8 bytes.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

} // namespace nocteva
