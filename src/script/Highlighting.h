#pragma once
// What the script editor colours in a line of the unit text, by the rules the passes read the
// line with: a comment runs from the first "//" to the end of the line (even inside quotes);
// keywords and built-in names are whole words in any case of Latin letters, as the passes find
// them; a function is coloured only when written in lower case, the only form an expression
// calls; an element's name only as the model writes it, since the run finds elements by their
// exact name.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kaldo {

enum class TextCategory { Keyword, Builtin, Function, ElementName, Number, String, Comment };

struct TextSpan {
  std::size_t start = 0;   // index in the line, from 0
  std::size_t length = 0;
  TextCategory category = TextCategory::Keyword;
  bool operator==(const TextSpan&) const = default;
};

// The names of the open model's elements, compared exactly.
using ElementNames = std::set<std::string, std::less<>>;

// The coloured spans of one Windows-1251 line, left to right, not overlapping.
std::vector<TextSpan> HighlightLine(std::string_view line, const ElementNames& elements);

}  // namespace kaldo
