#pragma once
// The script editor's rules for editing commands, on Windows-1251 lines: the word the caret
// touches (the reference's F1, completion), the bracket matching the one at the caret, and
// commenting lines out and in with "//".
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "script/LanguageWords.h"
#include "script/UnitText.h"

namespace kaldo {

struct TextPosition {
  int line = 0;    // from 0
  int column = 0;  // index in the line, from 0
  bool operator==(const TextPosition&) const = default;
};

// The identifier (identifier characters of the language) that the caret at `index` touches:
// the one it stands in or right after, else the one right before it; "" when none.
std::string_view WordAt(std::string_view line, std::size_t index);

// The word of the language the caret at `index` touches: the identifier there (WordAt) when it
// is one, else an operator character right after or before the caret outside a comment; null
// when none.
const LanguageWord* LanguageWordAt(std::string_view line, std::size_t index);

// Where the identifier that ends at `index` begins (index itself when the character before it
// is no identifier character): what completion completes is line[start, index).
std::size_t WordStartBefore(std::string_view line, std::size_t index);

// Reads the lines a bracket search walks through, one at a time.
struct LineReader {
  int count = 0;
  std::function<std::string(int)> line;
};

// The bracket the caret at `caret` stands next to: the one right before it, else the one right
// after it; "(", ")", "[", "]", "{", "}" outside comments.
std::optional<TextPosition> BracketAtCaret(const LineReader& lines, TextPosition caret);

// The bracket that matches the one at `bracket`, counting nested brackets of the same kind over
// the lines and skipping comments; none when it is unmatched or `bracket` is no bracket.
std::optional<TextPosition> MatchingBracket(const LineReader& lines, TextPosition bracket);

// Comments lines first..last out, or in when every one of them that holds anything but blanks
// and tabs is already a comment line (its text begins with "//" after blanks and tabs): out puts
// "//" in front of each such line, in takes the first "//" away. Lines of blanks are left as
// they are. Returns false when nothing changed.
bool ToggleLineComments(UnitText& lines, int first, int last);

}  // namespace kaldo
