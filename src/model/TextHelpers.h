#pragma once
// The small text rules every layer of the core shares, on Windows-1251 bytes: case folding of
// the Latin letters only (Cyrillic and every other byte stay as they are, so comparisons
// "without regard to case" fold A-Z alone), names equal under that folding, decimal digits and
// blanks (code 32).
#include <cstddef>
#include <string>
#include <string_view>

namespace kaldo {

inline char FoldLatin(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperLatin(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string LowerLatin(std::string_view text);

// Equal texts once A-Z are folded.
inline bool SameNameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldLatin(a[i]) != FoldLatin(b[i])) return false;
  return true;
}

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
inline int HexDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every occurrence of `what` removed in one walk from the left (exact bytes); what a removal
// joins together is not searched again. An empty `what` removes nothing.
std::string RemoveEvery(std::string_view text, std::string_view what);

// The text with every blank removed.
std::string WithoutBlanks(std::string_view text);

// The text without leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

}  // namespace kaldo
