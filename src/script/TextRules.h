#pragma once
// The character rules every pass of the script language shares: the identifier characters
// (digits, "_", Latin letters, Windows-1251 codes 224-255) and searching without regard to case.
// The Latin-only case folding itself lives with the core's other text helpers.
#include <cstddef>
#include <string>
#include <string_view>

#include "model/TextHelpers.h"

namespace kaldo {

inline constexpr std::size_t kNotFound = std::string_view::npos;

inline bool IsIdentifierChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return IsDecimalDigit(c) || c == '_' || IsLatinLetter(c) || code >= 224;
}

// Index (from 0) of the first occurrence of `what` in `text` at or after `from`, compared with
// Latin case folding; kNotFound when absent. An empty `what` is never found.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);

inline bool ContainsNoCase(std::string_view text, std::string_view what) {
  return FindNoCase(text, what) != kNotFound;
}

}  // namespace kaldo
