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

// Case-insensitive comparison of ASCII letters (names in the byte format,
// class names, property names, translation keys).
int CompareTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(std::string_view a, std::string_view b);
std::string UpperCaseAscii(std::string_view s);

// Case-insensitive comparison of UTF-8 text (letters of every language).
bool SameTextUtf8(std::string_view a, std::string_view b);

// Trims blanks and control characters from both ends.
std::string TrimText(std::string_view s);

} // namespace nocteva
