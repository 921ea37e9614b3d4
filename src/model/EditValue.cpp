/*
 * Reads the text in one pass from left to right: blanks, sign, base prefix, then digits, giving up
 * at the first character that does not fit.
 */
#include "model/EditValue.h"

#include <cstdint>

#include "model/TextHelpers.h"

namespace kaldo {

std::optional<int> EditValue(std::string_view text) {
  if (text.empty()) return kEmptyFieldValue;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // One past INT32_MAX may go on because the sign comes later: "-2147483648" reaches 2147483648
    // here. Leaving this early also keeps long digit strings from overflowing the 64 bits.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace kaldo
