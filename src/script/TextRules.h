#pragma once
// The character rules every pass of the script language shares: Latin-only case folding and the
// identifier characters (digits, "_", Latin letters, Windows-1251 codes 224-255).
#include <cstddef>
#include <string>
#include <string_view>

namespace kaldo {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// Folds only A-Z to a-z; every other byte, Cyrillic included, stays as it is.
inline char FoldLatin(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperLatin(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string LowerLatin(std::string_view text);

inline bool IsIdentifierChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         code >= 224;
}

// Index (from 0) of the first occurrence of `what` in `text` at or after `from`, compared with
// Latin case folding; kNotFound when absent. An empty `what` is never found.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);

inline bool ContainsNoCase(std::string_view text, std::string_view what) {
  return FindNoCase(text, what) != kNotFound;
}

// The text without leading and trailing blanks (code 32 only).
std::string_view TrimBlanks(std::string_view text);

}  // namespace kaldo
