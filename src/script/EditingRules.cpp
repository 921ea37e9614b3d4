/*
 * Answers questions about the text around a caret and toggles line comments, keeping no state
 * between calls. Operator and bracket lookups accept a character only before the first "//" of its
 * line. BracketAtCaret yields a position that MatchingBracket can take as its start, and both
 * fetch text through the caller's LineReader.
 */
#include "script/EditingRules.h"

#include <algorithm>

#include "script/TextRules.h"

namespace kaldo {

namespace {

constexpr std::string_view kCommentStart = "//";
// Brackets pair by index with kClosing, so both strings must keep the same order.
constexpr std::string_view kOpening = "([{";
constexpr std::string_view kClosing = ")]}";

bool IsBracket(char c) { return kOpening.find(c) != kNotFound || kClosing.find(c) != kNotFound; }

// Brackets after "//" belong to the comment.
bool InCode(std::string_view line, std::size_t index) {
  const std::size_t comment = line.find(kCommentStart);
  return comment == kNotFound || index < comment;
}

std::size_t FirstNonBlank(std::string_view line) { return line.find_first_not_of(" \t"); }

bool IsCommentLine(std::string_view line) {
  const std::size_t text = FirstNonBlank(line);
  return text != kNotFound && line.substr(text, kCommentStart.size()) == kCommentStart;
}

}  // namespace

std::string_view WordAt(std::string_view line, std::size_t index) {
  // A caret past the end counts as standing at the end.
  index = std::min(index, line.size());
  // Growing both ways from the caret covers either side: in "ab+cd", index 2 gives "ab" and index
  // 3 gives "cd".
  std::size_t start = index;
  while (start > 0 && IsIdentifierChar(line[start - 1])) --start;
  std::size_t end = index;
  while (end < line.size() && IsIdentifierChar(line[end])) ++end;
  return line.substr(start, end - start);
}

const LanguageWord* LanguageWordAt(std::string_view line, std::size_t index) {
  index = std::min(index, line.size());
  if (const LanguageWord* word = FindLanguageWord(WordAt(line, index)); word != nullptr) return word;
  // An identifier that is no language word still falls through to here. The wrapped index is
  // dropped by the bounds test below.
  for (std::size_t at : {index, index - 1}) {  // after the caret first; index - 1 wraps at 0
    if (at >= line.size() || !InCode(line, at)) continue;
    const LanguageWord* found = FindLanguageWord(line.substr(at, 1));
    if (found != nullptr && found->kind == WordKind::Operator) return found;
  }
  return nullptr;
}

std::size_t WordStartBefore(std::string_view line, std::size_t index) {
  index = std::min(index, line.size());
  while (index > 0 && IsIdentifierChar(line[index - 1])) --index;
  return index;
}

std::optional<TextPosition> BracketAtCaret(const LineReader& lines, TextPosition caret) {
  if (caret.line < 0 || caret.line >= lines.count) return std::nullopt;
  const std::string text = lines.line(caret.line);
  // Between ")" and "(" the left one wins, as its column is tried first.
  for (int column : {caret.column - 1, caret.column}) {
    if (column < 0 || column >= static_cast<int>(text.size())) continue;
    const auto at = static_cast<std::size_t>(column);
    if (IsBracket(text[at]) && InCode(text, at)) return TextPosition{caret.line, column};
  }
  return std::nullopt;
}

std::optional<TextPosition> MatchingBracket(const LineReader& lines, TextPosition bracket) {
  if (bracket.line < 0 || bracket.line >= lines.count) return std::nullopt;
  std::string text = lines.line(bracket.line);
  if (bracket.column < 0 || bracket.column >= static_cast<int>(text.size())) return std::nullopt;
  const char own = text[static_cast<std::size_t>(bracket.column)];
  const std::size_t opening = kOpening.find(own);
  const std::size_t closing = kClosing.find(own);
  if (opening == kNotFound && closing == kNotFound) return std::nullopt;
  if (!InCode(text, static_cast<std::size_t>(bracket.column))) return std::nullopt;
  const bool forward = opening != kNotFound;
  const char other = forward ? kClosing[opening] : kOpening[closing];

  // The walk starts on the bracket itself, which raises depth to 1 before a partner can lower it.
  // In "(a(b))" from column 0 depth runs 1, 2, 1, 0 and the match is column 5.
  int depth = 0;
  int line = bracket.line;
  long column = bracket.column;
  for (;;) {
    // Without a comment find gives the largest value, so min picks the line length.
    const long end = static_cast<long>(std::min(text.size(), text.find(kCommentStart)));
    for (; forward ? column < end : column >= 0; column += forward ? 1 : -1) {
      if (column >= end) continue;  // walking back from a comment's end
      const char c = text[static_cast<std::size_t>(column)];
      if (c == own) {
        ++depth;
      } else if (c == other && --depth == 0) {
        return TextPosition{line, static_cast<int>(column)};
      }
    }
    line += forward ? 1 : -1;
    if (line < 0 || line >= lines.count) return std::nullopt;
    text = lines.line(line);
    // Going back into an empty line gives -1, which skips the inner loop.
    column = forward ? 0 : static_cast<long>(text.size()) - 1;
  }
}

bool ToggleLineComments(UnitText& lines, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  if (first > last) return false;
  // The whole range is judged before any edit, so a mixed range is commented throughout: "a" and
  // "//b" become "//a" and "////b", and the next toggle restores them.
  bool allComments = true;
  bool anyText = false;
  for (int i = first; i <= last; ++i) {
    if (FirstNonBlank(lines[i]) == kNotFound) continue;
    anyText = true;
    allComments = allComments && IsCommentLine(lines[i]);
  }
  if (!anyText) return false;
  for (int i = first; i <= last; ++i) {
    std::string& line = lines[i];
    const std::size_t text = FirstNonBlank(line);
    if (text == kNotFound) continue;
    // Removal happens after the indentation, insertion at column 0, so "  //x" toggled twice ends
    // as "//  x".
    if (allComments)
      line.erase(text, kCommentStart.size());
    else
      line.insert(0, kCommentStart);
  }
  return true;
}

}  // namespace kaldo
