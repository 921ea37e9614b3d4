#include "script/BuiltinLookup.h"

#include "script/ScannedLines.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"

namespace kaldo {

namespace {

constexpr std::int64_t kLargestIntArgument = 2147483647;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::int32_t ReadDigits(std::string_view digits) {
  if (digits.empty()) return kNoIntArgument;
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > kLargestIntArgument) return kNoIntArgument;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

// ValueAfterAssign: from the column on, each line starts not collecting; a ":=" starts
// collecting, the first ";" ends the whole walk.
std::string ValueAfterAssign(const UnitText& list, std::size_t line, std::size_t column,
                             ValueCharacters characters) {
  std::string text;
  if (column == 0) column = 1;
  for (std::size_t k = line; k < list.size(); ++k) {
    const std::string& current = list[k];
    bool collecting = false;
    for (std::size_t i = column - 1; i < current.size(); ++i) {
      const char c = current[i];
      if (c == ';') return text;
      // The "=" of ":=" is never taken, even when an earlier ":=" already started collecting.
      if (c == '=' && i > 0 && current[i - 1] == ':') {
        collecting = true;
        continue;
      }
      if (collecting && (characters == ValueCharacters::All || IsDecimalDigit(c))) text += c;
    }
  }
  return text;
}

namespace {

// IntArgumentOf: the name anywhere in a line; the last line that holds it decides. Every such
// line overwrites the result, so only the last one is read: a value without ";" reads on to the
// end of the list, and reading every line's would be quadratic.
template <typename MayHoldName>
std::int32_t IntArgument(std::string_view name, const UnitText& list, MayHoldName mayHold) {
  for (std::size_t i = list.size(); i-- > 0;) {
    if (!mayHold(i)) continue;
    const auto at = FindNoCase(list[i], name);
    if (at != kNotFound) return ReadDigits(ValueAfterAssign(list, i, at + 1, ValueCharacters::DigitsOnly));
  }
  return kNoIntArgument;
}

// StringArgumentOf: the name as a word; the last line that holds it decides.
template <typename MayHoldName>
std::string StringArgument(std::string_view name, const UnitText& list, MayHoldName mayHold) {
  for (std::size_t i = list.size(); i-- > 0;) {
    if (mayHold(i) && ContainsWord(name, list[i]))
      return ValueAfterAssign(list, i, FindNoCase(list[i], name) + 1, ValueCharacters::All);
  }
  return std::string(kNoStringArgument);
}

}  // namespace

std::int32_t IntArgumentOf(std::string_view name, const UnitText& list) {
  return IntArgument(name, list, [](std::size_t) { return true; });
}

std::int32_t IntArgumentOf(std::string_view name, const ScannedLines& list) {
  if (list.empty()) return kNoIntArgument;
  const CharSet wanted = CharsOf(name);
  return IntArgument(name, list.Lines(), [&](std::size_t i) { return MayHold(list.Glance(i).chars, wanted); });
}

std::string StringArgumentOf(std::string_view name, const UnitText& list) {
  return StringArgument(name, list, [](std::size_t) { return true; });
}

std::string StringArgumentOf(std::string_view name, const ScannedLines& list) {
  if (list.empty()) return std::string(kNoStringArgument);
  const CharSet wanted = CharsOf(name);
  return StringArgument(name, list.Lines(), [&](std::size_t i) { return MayHold(list.Glance(i).chars, wanted); });
}

std::string ArgumentAt(const UnitText& list, std::size_t line, std::ptrdiff_t column) {
  if (column <= 0) return std::string(kNoStringArgument);
  return ValueAfterAssign(list, line, static_cast<std::size_t>(column), ValueCharacters::All);
}

// ArgumentText: lower-cased and trimmed; up to the first "(" removed, then the first ")" with
// the character after it.
std::string ArgumentText(std::string_view line) {
  std::string t = LowerLatin(line);
  std::size_t begin = 0;
  while (begin < t.size() && IsBlankOrControl(t[begin])) ++begin;
  std::size_t end = t.size();
  while (end > begin && IsBlankOrControl(t[end - 1])) --end;
  t = t.substr(begin, end - begin);
  if (const auto open = t.find('('); open != std::string::npos) t.erase(0, open + 1);
  if (const auto close = t.find(')'); close != std::string::npos) t.erase(close, 2);
  return t;
}

}  // namespace kaldo
