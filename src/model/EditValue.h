#pragma once
// The value of a digit field of the settings dialog.
#include <optional>
#include <string_view>

namespace kaldo {

// 2 for an empty field, otherwise the integer the text denotes (decimal, or hexadecimal after
// "$" or "0x", optional sign, leading blanks allowed). Empty optional when the text is no 32-bit
// integer; the caller reports "'%s' is not a valid integer value".
std::optional<int> EditValue(std::string_view text);

inline constexpr int kEmptyFieldValue = 2;

}  // namespace kaldo
