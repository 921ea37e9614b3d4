#pragma once
// Reading what a prepared procedure asks for: the values written after built-in names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/UnitText.h"

namespace kaldo {

class ScannedLines;

// IntArgumentOf's answer for an absent name or an unusable value.
inline constexpr std::int32_t kNoIntArgument = -1;
// StringArgumentOf's and ArgumentAt's answer for an absent name.
inline constexpr std::string_view kNoStringArgument = "-";

enum class ValueCharacters { DigitsOnly, All };

// The text after ':=' up to the next ";", starting at `column` (from 1) of line `line` and
// going on through the following lines when that line has no ";".
std::string ValueAfterAssign(const UnitText& list, std::size_t line, std::size_t column,
                             ValueCharacters characters);

// The digits written after `name` (matched anywhere) on the last line that holds it, as an
// integer 0..2147483647, or -1.
std::int32_t IntArgumentOf(std::string_view name, const UnitText& list);
std::int32_t IntArgumentOf(std::string_view name, const ScannedLines& list);

// The value written after `name` (matched as a word) on the last line that holds it; "" when
// written without ':=', "-" when absent.
std::string StringArgumentOf(std::string_view name, const UnitText& list);
std::string StringArgumentOf(std::string_view name, const ScannedLines& list);

// ValueAfterAssign from that place; "-" when the column is 0 or less.
std::string ArgumentAt(const UnitText& list, std::size_t line, std::ptrdiff_t column);

// A call line's argument list: lower-cased, trimmed of blanks and control characters, up to and
// including the first "(" removed, the first ")" and the character after it removed.
std::string ArgumentText(std::string_view line);

}  // namespace kaldo
