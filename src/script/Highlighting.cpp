/*
 * Cuts a line into coloured spans in one left-to-right scan. The comment is split off first, so
 * quotes and words inside it are not looked at, and its span is appended last, which keeps the
 * spans in order. Each step takes a quoted string, a whole run of identifier characters or one
 * other character and moves the index past it, so no character lands in two spans.
 */
#include "script/Highlighting.h"

#include "script/LanguageWords.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

constexpr std::string_view kCommentStart = "//";

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// A word's colour, or none.
bool WordCategory(std::string_view word, const ElementNames& elements, TextCategory& category) {
  // Element names are tried first, so an element named like a keyword gets the element's colour.
  if (elements.find(word) != elements.end()) {
    category = TextCategory::ElementName;
    return true;
  }
  const LanguageWord* known = FindLanguageWord(word);
  if (known == nullptr) return false;
  switch (known->kind) {
    case WordKind::Keyword:
      category = TextCategory::Keyword;
      return true;
    case WordKind::ValueName:
    case WordKind::Routine:
      category = TextCategory::Builtin;
      return true;
    case WordKind::Function:
      category = TextCategory::Function;
      return word == known->name;  // "Sin(" calls no function
    case WordKind::Operator:
      return false;
  }
  return false;
}

// A number: digits, optionally "." and more digits, from `at`; its length.
std::size_t NumberLength(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDecimalDigit(text[end])) ++end;
  // The point counts only with a digit after it: "12.5" gives 4, "12." gives 2.
  if (end + 1 < text.size() && text[end] == '.' && IsDecimalDigit(text[end + 1])) {
    ++end;
    while (end < text.size() && IsDecimalDigit(text[end])) ++end;
  }
  return end - at;
}

}  // namespace

std::vector<TextSpan> HighlightLine(std::string_view line, const ElementNames& elements) {
  std::vector<TextSpan> spans;
  const std::size_t commentAt = line.find(kCommentStart);
  const std::string_view code = line.substr(0, commentAt);
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (IsQuote(c)) {
      // Only the same quote character closes the string; an unclosed one runs to the end of the
      // code.
      const std::size_t close = code.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? code.size() : close + 1;
      spans.push_back({i, end - i, TextCategory::String});
      i = end;
    } else if (IsIdentifierChar(c)) {
      std::size_t end = i;
      while (end < code.size() && IsIdentifierChar(code[end])) ++end;
      const std::string_view word = code.substr(i, end - i);
      TextCategory category;
      if (IsDecimalDigit(c)) {
        // A run that starts with a digit is a number when it is digits only (with a fraction).
        const std::size_t length = NumberLength(code, i);
        // For "12ab" the number is 2 long but the run 4, so nothing is coloured and the whole run
        // is skipped.
        if (length >= end - i) {
          spans.push_back({i, length, TextCategory::Number});
          end = i + length;
        }
      } else if (WordCategory(word, elements, category)) {
        spans.push_back({i, word.size(), category});
      }
      i = end;
    } else {
      ++i;
    }
  }
  if (commentAt != std::string_view::npos)
    spans.push_back({commentAt, line.size() - commentAt, TextCategory::Comment});
  return spans;
}

}  // namespace kaldo
