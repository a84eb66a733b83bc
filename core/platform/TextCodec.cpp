/*
 * Converts between the byte format's single-byte code page text and UTF-8, and compares, trims and
 * escapes UTF-8 text. The converters, SameTextUtf8 and PrintableText all decode through
 * NextCodePoint. On any byte it cannot decode, NextCodePoint still moves by one byte, so every
 * loop over text advances. Bytes 0x80..0x9F map through a 32-entry table and all other bytes map
 * to themselves; the reverse mapping searches the same table. The Ascii functions fold only a..z,
 * while SameTextUtf8 folds a fixed set of scripts.
 */
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace nocteva {

namespace {

// Code points of the bytes 0x80..0x9F; the rest equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ByteToCodePoint(unsigned char b)
{
    return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char32_t>(b);
}

// Code points below 0x80 and 0xA0..0xFF map to themselves; the others are found by a linear search
// of the table, and anything absent gives -1, which Utf8ToCp1252 writes as '?'.
int CodePointToByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

// The encoded length follows from the range, e.g. U+00E9 takes two bytes, 0xC0|(0xE9>>6) = 0xC3
// and 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp)
{
    // Requires i < s.size(); s[i] is read unchecked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (b0 < 0x80) { cp = b0; i += 1; return true; }
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else { i += 1; return false; }
    if (i + len > s.size()) { i += 1; return false; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { i += 1; return false; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The table is indexed by length and rejects overlong forms: C0 80 decodes to 0, which is
    // below 0x80, so it fails.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { i += 1; return false; }
    i += len;
    return true;
}

namespace {

// Upper case of the letters that names and texts of this product use:
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t UpperCodePoint(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In these two ranges capitals sit at odd code points and small letters at even ones, the
        // reverse of the rest of the block: 0x13A gives 0x139, while 0x101 gives 0x100.
        if (oddPairs) return (c % 2 == 0) ? c - 1 : c;
        // These have no partner in the block and are returned unchanged.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    // Maps 0x450..0x45F onto 0x400..0x40F, 0x50 lower, unlike the 0x20 step above.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    // Names and most texts are plain ASCII, the same bytes in both.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    // Every input byte yields at least one output byte.
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        // NextCodePoint has already stepped over the bad byte, so each bad byte becomes one '?'.
        if (!NextCodePoint(text, i, cp)) {
            out += '?';
            continue;
        }
        const int b = CodePointToByte(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

int CompareTextAscii(std::string_view a, std::string_view b)
{
    // Compares the common prefix after upper-casing, then the shorter string sorts first: "ab"
    // against "ABC" gives -1.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

std::string UpperCaseAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

bool SameTextUtf8(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = 0, cb = 0;
        const bool va = NextCodePoint(a, i, ca);
        const bool vb = NextCodePoint(b, j, cb);
        // When either side fails to decode, the last byte each side consumed is compared exactly,
        // without case folding.
        if (!va || !vb) {
            if (a[i - 1] != b[j - 1])
                return false;
            continue;
        }
        if (UpperCodePoint(ca) != UpperCodePoint(cb))
            return false;
    }
    // Both strings must be used up, so a prefix never counts as a match.
    return i == a.size() && j == b.size();
}

std::string TrimText(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    // <= ' ' covers space and every C0 control; bytes from 0x7F up are kept.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string PrintableText(std::string_view text, std::size_t maxChars)
{
    std::string out;
    out.reserve(text.size());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Checked before the next character is decoded, so "..." is added only when text remains:
        // text of exactly maxChars characters comes back unchanged.
        if (maxChars != 0 && chars == maxChars) {
            out += "...";
            break;
        }
        ++chars;
        const std::size_t start = i;
        char32_t cp = 0;
        if (!NextCodePoint(text, i, cp)) {
            // A value above every valid code point, which forces the hex branch below.
            cp = 0xFFFFFFFF; // a byte that is not UTF-8
        }
        switch (cp) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFFFFFF) {
            // Every byte of the sequence is escaped, e.g. U+0085 (C2 85) becomes \xC2\x85.
            for (std::size_t k = start; k < i; ++k) {
                static constexpr char digits[] = "0123456789ABCDEF";
                const auto b = static_cast<unsigned char>(text[k]);
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 15];
            }
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

} // namespace nocteva
