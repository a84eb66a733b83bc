/*
 * Expands a format text in one pass, copying plain characters and replacing each specifier with
 * the next argument, converted by its type letter and padded to its width. An argument index
 * before ':' moves the running position, and later specifiers continue from there. The number
 * helpers print with std::to_string and std::to_chars and parse whole trimmed texts with
 * std::from_chars. They accept a leading '+' and, for integers, '$' or 0x hexadecimal.
 */
#include "core/platform/Format.h"

#include "core/platform/Exceptions.h"
#include "core/platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace nocteva {

namespace {

[[noreturn]] void FormatError(std::string_view fmt)
{
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

std::string Pad(std::string s, int width, bool left)
{
    if (width > 0 && static_cast<int>(s.size()) < width) {
        const std::string fill(static_cast<std::size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

} // namespace

std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args)
{
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        auto readNumber = [&](int& v) {
            bool any = false;
            v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = v * 10 + (fmt[i++] - '0');
                if (v > 100000)
                    FormatError(fmt);
                any = true;
            }
            return any;
        };
        const std::size_t fieldStart = i;
        int number = 0;
        // Digits count as an index only when ':' follows; otherwise i goes back so that they are
        // read again as the width, as in "%10s".
        if (readNumber(number) && i < fmt.size() && fmt[i] == ':') {
            next = static_cast<std::size_t>(number);
            ++i;
        } else {
            i = fieldStart;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            readNumber(precision);
        }
        if (i >= fmt.size() || next >= args.size())
            FormatError(fmt);
        // Setting bit 0x20 lowercases the type letter, so "%S" and "%D" act like "%s" and "%d".
        const char type = static_cast<char>(fmt[i++] | 0x20);
        const auto& v = args[next++].Value();
        std::string piece;
        switch (type) {
        case 's':
            if (!std::holds_alternative<std::string>(v))
                FormatError(fmt);
            piece = std::get<std::string>(v);
            // Precision cuts strings: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0 && static_cast<std::size_t>(precision) < piece.size())
                piece.resize(static_cast<std::size_t>(precision));
            break;
        case 'd':
        case 'u':
        case 'x': {
            if (!std::holds_alternative<std::int64_t>(v))
                FormatError(fmt);
            std::int64_t n = std::get<std::int64_t>(v);
            if (type == 'u' && n < 0)
                n = static_cast<std::int64_t>(static_cast<std::uint32_t>(n));
            char buf[40];
            if (type == 'x')
                std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(n));
            else
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
            piece = buf;
            // Precision pads the digits with zeros after the sign: "%.4d" of -7 gives "-0007".
            if (precision > 0) {
                const bool neg = !piece.empty() && piece[0] == '-';
                std::string digits = neg ? piece.substr(1) : piece;
                if (static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
                piece = (neg ? "-" : "") + digits;
            }
            break;
        }
        case 'f':
        case 'g':
        case 'e':
        case 'n': {
            double d = 0;
            // A double fits every float type, an integer is taken only by 'n', and a string fails.
            if (std::holds_alternative<double>(v))
                d = std::get<double>(v);
            else if (std::holds_alternative<std::int64_t>(v) && type != 'n')
                FormatError(fmt);
            else if (std::holds_alternative<std::int64_t>(v))
                d = static_cast<double>(std::get<std::int64_t>(v));
            else
                FormatError(fmt);
            char buf[400];
            // Without a precision, 'g' shows 15 significant digits and the others 2 decimals; a
            // given precision is capped at 60.
            const int prec = precision < 0 ? (type == 'g' ? 15 : 2) : std::min(precision, 60);
            // 'n' prints exactly as 'f'.
            const char conv = type == 'n' ? 'f' : type;
            const char pattern[] = {'%', '.', '*', conv, '\0'};
            std::snprintf(buf, sizeof buf, pattern, prec, d);
            piece = buf;
            break;
        }
        default:
            FormatError(fmt);
        }
        // Padding never truncates: a piece longer than the width stays whole.
        out += Pad(std::move(piece), width, left);
    }
    return out;
}

std::string IntToStr(std::int64_t v)
{
    return std::to_string(v);
}

std::string FloatToStr(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool TryStrToInt64(std::string_view s, std::int64_t& v)
{
    const std::string t = TrimText(s);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // A '+' is skipped before the prefix check; a '-' is left to from_chars, which accepts it only
    // on the decimal path.
    if (*b == '+')
        ++b;
    // The length test needs at least one digit after "0x"; "0x" alone goes to the decimal path and
    // fails.
    if (*b == '$' || (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X'))) {
        b += (*b == '$') ? 1 : 2;
        std::uint64_t u = 0;
        const auto r = std::from_chars(b, e, u, 16);
        if (r.ec != std::errc() || r.ptr != e)
            return false;
        // Values above the int64 range wrap: "$FFFFFFFFFFFFFFFF" gives -1.
        v = static_cast<std::int64_t>(u);
        return true;
    }
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

bool TryStrToFloat(std::string_view s, double& v)
{
    std::string t = TrimText(s);
    if (t.empty())
        return false;
    const char* b = t.data();
    if (*b == '+')
        ++b;
    const char* e = t.data() + t.size();
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

} // namespace nocteva
