#pragma once
// Numbers as the script language writes and reads them: decimal text with "." as the point,
// independent of the process locale.
#include <optional>
#include <string>
#include <string_view>

namespace kaldo {

// The longest prefix of the form [blanks][sign]digits[.digits]; 0 when it holds no digit.
// A prefix beyond the range of long double reads as an infinity of its sign.
long double ReadNumber(std::string_view text);

// Ten decimals (ties to even), a leading "0" below 1, "-" only when the rounded value is below
// zero. The value must be finite.
std::string FormatNumber(long double value);

// A plain decimal: [sign] then digits[.[digits]] or .digits, nothing before or after; no
// exponent. The form the expression pass writes back.
bool IsPlainDecimal(std::string_view text);

// A complete number: [sign]digits[.digits][e[sign]digits], nothing before or after.
bool IsCompleteNumber(std::string_view text);

// The value of a complete number; nothing when the text is not one.
std::optional<long double> ReadCompleteNumber(std::string_view text);

}  // namespace kaldo
