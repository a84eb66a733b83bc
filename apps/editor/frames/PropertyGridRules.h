#pragma once
// The property grid's arithmetic and texts as plain code: how typed numbers
// are read, the duration's range and the texts of colours, fonts and the
// grid's cells. The grid's widgets only show what these give them.

#include <cstdint>
#include <string>
#include <string_view>

namespace nocteva {

// A sequence lasts at most 24 hours.
inline constexpr std::int32_t MaxSequenceDuration = 86'400'000;
// A duration typed as something other than a whole number: 8 seconds.
inline constexpr std::int32_t DefaultDurationTenths = 80;

// The whole number a typed text holds: blanks around it, an optional sign
// and decimal digits, within 32 bits; DEFAULTVALUE for anything else.
std::int32_t IntegerOfText(std::string_view text, std::int32_t defaultValue);
// Whether TEXT is such a whole number; RESULT holds it then.
bool IsWholeNumberText(std::string_view text, std::int32_t& result);

// Milliseconds of a duration typed in tenths of a second; computed in 64
// bits, so a huge number reaches the clamp instead of wrapping around.
std::int64_t DurationOfText(std::string_view tenths);

// A 64-bit value held in [LOW, HIGH].
std::int32_t ClampedTo(std::int64_t value, std::int32_t low, std::int32_t high);

// A colour value (0x00BBGGRR) as the grid shows it: "#RRGGBB", upper case.
std::string ColorText(std::uint32_t color);

// A font as the grid shows it: "name, points".
std::string FontText(std::string_view name, std::int32_t points);

// Column 0 of a row: the caption's text, for a read-only row followed by
// " (" + text of dicReadonly + ")".
std::string PropertyCaptionText(std::string_view captionKey, bool readOnly);

// What a pick list shows while nothing is chosen: "< nothing selected >".
std::string NothingSelectedText();

} // namespace nocteva
