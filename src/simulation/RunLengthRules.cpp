/*
 * Turns the text of the run length field into a verdict. DecideRunLength has ReadRunLength parse
 * the text and then tests the outcomes in a fixed order, so a malformed number is reported before
 * missing marks, and missing marks before a value that is not positive. No state is kept between
 * calls.
 */
#include "simulation/RunLengthRules.h"

#include <limits>

#include "model/TextHelpers.h"

namespace kaldo {

bool AcceptsRunLengthChar(char32_t typed) {
  return (typed >= U'0' && typed <= U'9') || typed == kBackspaceChar;
}

namespace {

RunLengthNumber Failure(std::size_t zeroBasedIndex) {
  return RunLengthNumber{false, 0, static_cast<int>(zeroBasedIndex) + 1};
}

}  // namespace

// number -> blank* [sign] digit+   (32-bit signed range; the digit that leaves it is the error)
RunLengthNumber ReadRunLength(std::string_view text) {
  if (text.empty()) return Failure(0);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Nothing but blanks and a sign: " -" stops at index 2 and reports position 3.
  if (i >= text.size()) return Failure(i);
  // Accumulate towards the negative side, which holds one value more than the positive side.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDecimalDigit(text[i])) return Failure(i);
    magnitude = magnitude * 10 + (text[i] - '0');
    // Checking after every digit also keeps the 64-bit sum from overflowing. "2147483648" fails at
    // position 10, while "-2147483648" is accepted.
    if (magnitude > limit) return Failure(i);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return RunLengthNumber{true, static_cast<std::int32_t>(value), 0};
}

RunLengthDecision DecideRunLength(std::string_view text, int kolMark) {
  const RunLengthNumber number = ReadRunLength(text);
  if (!number.valid) return {RunLengthVerdict::BadNumber, 0, number.errorPosition};
  if (kolMark <= 0) return {RunLengthVerdict::NoMarks, 0, 0};
  if (number.value > 0) return {RunLengthVerdict::Start, number.value, 0};
  return {RunLengthVerdict::NotPositive, 0, 0};
}

}  // namespace kaldo
