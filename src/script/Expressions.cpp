// EvaluateFunctions: the expression pass over a statement list.
#include "script/Expressions.h"

#include <algorithm>

#include "script/ExpressionFailure.h"
#include "script/RandomGenerator.h"
#include "script/ScannedLines.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"

namespace kaldo {

using detail::ExpressionFailure;
using detail::Fail;

namespace {

constexpr std::size_t kResultDecimals = 4;
constexpr std::string_view kLargestResultText = "922337203685477";

// Where the backward walk of ExtractExpression stops ("f" ends the keyword "if").
bool EndsBackward(char c) {
  return c == ':' || c == ';' || c == '<' || c == '=' || c == '>' || c == '{' || c == 'f';
}
bool EndsForward(char c) { return c == ':' || c == ';' || c == '<' || c == '=' || c == '>' || c == '}'; }

// a > b for digit texts without leading zeros.
bool GreaterDigits(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() > b.size() : a > b;
}

// Adds one to a digit text.
std::string Increment(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// Step 4 on a plain decimal text: rounded to four decimals with ties to even, then truncated
// toward zero. Done on the digits themselves, so that a tie is a tie of the decimal text.
std::string RoundPlainDecimal(std::string_view text) {
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto point = text.find('.');
  std::string integer(text.substr(0, point));
  std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  const bool fractionNonZero = fraction.find_first_not_of('0') != std::string::npos;
  if (GreaterDigits(integer, kLargestResultText) || (integer == kLargestResultText && fractionNonZero))
    Fail("значение вне допустимых пределов");
  fraction.resize(std::max(fraction.size(), kResultDecimals + 1), '0');
  const std::string kept = fraction.substr(0, kResultDecimals);
  const std::string_view rest = std::string_view(fraction).substr(kResultDecimals);
  const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
  const bool tie = rest[0] == '5' && !aboveHalf;
  const bool roundUp = aboveHalf || (tie && (kept.back() - '0') % 2 == 1);
  if (roundUp && kept == "9999") integer = Increment(integer.empty() ? "0" : integer);
  if (integer.empty() || integer.find_first_not_of('0') == std::string::npos) return "0";
  return (negative ? "-" : "") + integer;
}

// Step 4: the value text, blanks around it aside, read as one plain decimal number and written
// back as an integer. An exponent is no part of that form: "-8/1e5" leaves "e5" behind the
// quotient, and reading the rest as a power of ten would give a wrong value without a word.
std::string IntegerResult(std::string_view value) {
  const std::string_view number = TrimBlanks(value);
  if (!IsPlainDecimal(number)) Fail("значение не является числом");
  return RoundPlainDecimal(number);
}

}  // namespace

// FindOperationLine: the first line holding the name anywhere, and the column of its first
// occurrence there.
std::optional<OperationPlace> FindOperationLine(const UnitText& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto at = FindNoCase(list[i], name);
    if (at != kNotFound) return OperationPlace{i, at + 1};
  }
  return std::nullopt;
}

// ExtractExpression: back from the column to the nearest of ": ; < = > { f", forward to the
// nearest of ": ; < = > }", the "i" of "if" or the column before "then"; blanks removed.
std::string ExtractExpression(const UnitText& list, std::size_t line, std::size_t column) {
  if (line >= list.size() || column == 0) return {};
  std::string backward;  // collected in reverse
  bool stopped = false;
  const std::string& own = list[line];
  for (std::size_t col = std::min(column, own.size()); col >= 1 && !stopped; --col) {
    const char c = own[col - 1];
    if (EndsBackward(c)) stopped = true;
    else backward += c;
  }
  for (std::size_t k = line; k > 0 && !stopped; --k) {
    const std::string& text = list[k - 1];
    for (std::size_t col = text.size(); col >= 1 && !stopped; --col) {
      const char c = text[col - 1];
      if (EndsBackward(c)) stopped = true;
      else backward += c;
    }
  }
  std::string expression(backward.rbegin(), backward.rend());

  // Walks one line forward from `from` (a column); false when the walk has ended.
  auto walkForward = [&expression](const std::string& text, std::size_t from) {
    const auto thenAt = FindNoCase(text, "then");
    // The column right before "then" is not taken; a "then" at column 1 stops nothing.
    const std::size_t stopColumn = (thenAt == kNotFound || thenAt == 0) ? 0 : thenAt;
    for (std::size_t col = from; col <= text.size(); ++col) {
      const char c = text[col - 1];
      if (col == stopColumn || EndsForward(c)) return false;
      if (c == 'i' && col < text.size() && text[col] == 'f') return false;
      expression += c;
    }
    return true;
  };
  if (walkForward(own, column + 1))
    for (std::size_t k = line + 1; k < list.size(); ++k)
      if (!walkForward(list[k], 1)) break;
  return WithoutBlanks(expression);
}

std::string IntegerOfValue(std::string_view expression, std::string_view value) {
  try {
    return IntegerResult(value);
  } catch (const ExpressionFailure& failure) {
    throw ExpressionError(std::string(expression), failure.reason);
  }
}

UnitText EvaluateFunctions(const UnitText& list) { return EvaluateFunctions(list, ProcessRandomGenerator()); }

UnitText EvaluateFunctions(const UnitText& list, RandomGenerator& random) {
  ScannedLines lines(list);
  EvaluateFunctions(lines, random);
  return lines.TakeLines();
}

void EvaluateFunctions(ScannedLines& list) { EvaluateFunctions(list, ProcessRandomGenerator()); }

// EvaluateFunctions: for each operation name in table order, the expression around its first
// occurrence is evaluated and every line where it stands as a word gets the integer instead.
// The glance of each line says where a name stands and which lines can hold the expression.
void EvaluateFunctions(ScannedLines& list, RandomGenerator& random) {
  for (std::size_t k = 0; k < OperationNames.size(); ++k) {
    const std::string_view name = OperationNames[k];
    const std::size_t line = list.NextHolding(static_cast<std::uint16_t>(1u << k));
    if (line == list.size()) continue;
    const std::size_t column = FindNoCase(list[line], name) + 1;
    const std::string expression = ExtractExpression(list.Lines(), line, column);
    const std::string integer = IntegerOfValue(expression, EvaluateExpression(expression, random));
    // ReplaceWord(list, expression, integer) on the lines that can hold the expression.
    const CharSet wanted = CharsOf(expression);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (MayHold(list.Glance(i).chars, wanted) && ReplaceWordInLine(list.Edit(i), expression, integer))
        list.Rescan(i);
    }
  }
}

}  // namespace kaldo
