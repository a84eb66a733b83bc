#pragma once
// The byte format stores 8-bit text in Windows code page 1252; inside the
// program text is UTF-8. These convert at the byte boundary.

#include <string>
#include <string_view>

namespace nocteva {

// Every byte maps to one character. The five bytes the code page leaves
// undefined map to the control characters of the same number, so any byte
// string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters outside the code page (and malformed UTF-8) become "?".
std::string Utf8ToCp1252(std::string_view text);

// One code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the UTF-8 sequence at i and moves i behind it. A malformed one
// (cut short, overlong, a surrogate, beyond U+10FFFF) gives false and moves
// i by one byte.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp);

// Case-insensitive comparison of ASCII letters (names in the byte format,
// class names, property names, translation keys).
int CompareTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(std::string_view a, std::string_view b);
std::string UpperCaseAscii(std::string_view s);

// Case-insensitive comparison of UTF-8 text (letters of every language).
bool SameTextUtf8(std::string_view a, std::string_view b);

// Trims blanks and control characters from both ends.
std::string TrimText(std::string_view s);

// UTF-8 text fit for a terminal line: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 become \xNN (\n, \r and \t as such), so text
// from a file can neither move the cursor nor fake output. With maxChars,
// longer text is cut after that many characters and ends in "...".
std::string PrintableText(std::string_view text, std::size_t maxChars = 0);

} // namespace nocteva
