#pragma once
// The platform's format routine: "%s", "%d", "%u", "%x", "%f", "%g", "%e",
// "%%", with optional argument index ("%1:s"), "-" for left alignment, width
// and precision. An argument of the wrong sort, or too few arguments, fails
// with EConvertError "Format 'FMT' invalid or incompatible with argument".

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nocteva {

class TFormatArg {
public:
    TFormatArg(const char* s) : FValue(std::string(s)) {}
    TFormatArg(std::string s) : FValue(std::move(s)) {}
    TFormatArg(std::string_view s) : FValue(std::string(s)) {}
    TFormatArg(int v) : FValue(static_cast<std::int64_t>(v)) {}
    TFormatArg(long v) : FValue(static_cast<std::int64_t>(v)) {}
    TFormatArg(long long v) : FValue(static_cast<std::int64_t>(v)) {}
    TFormatArg(unsigned v) : FValue(static_cast<std::int64_t>(v)) {}
    TFormatArg(double v) : FValue(v) {}

    const std::variant<std::string, std::int64_t, double>& Value() const { return FValue; }

private:
    std::variant<std::string, std::int64_t, double> FValue;
};

std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args);

// Number texts in the invariant form (decimal point ".").
std::string IntToStr(std::int64_t v);
std::string FloatToStr(double v); // shortest text that reads back the same double
// Parse a whole text as a number; false when it holds none.
bool TryStrToInt64(std::string_view s, std::int64_t& v);
bool TryStrToFloat(std::string_view s, double& v);

} // namespace nocteva
