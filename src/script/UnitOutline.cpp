/*
 * Builds the editor's procedure list in one pass and maps a line number back into it.
 * UnitProcedures passes over everything through the first line holding the implementation word,
 * then keeps each later line in which HeaderName finds a name. ProcedureAtLine takes that list and
 * depends on its ascending header lines.
 */
#include "script/UnitOutline.h"

#include "script/LanguageWords.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

// The header's name: the text after "Procedure" up to "(" or ";", blanks and tabs trimmed;
// "" when the line is no header.
std::string HeaderName(std::string_view line) {
  const std::string_view word = NameOf(Word::Procedure);
  const std::size_t start = line.find_first_not_of(" \t");
  // Refusing a line that ends with the word also keeps line[after] below within range.
  if (start == kNotFound || line.size() - start <= word.size()) return {};
  if (!SameNameAnyCase(line.substr(start, word.size()), word)) return {};
  const std::size_t after = start + word.size();
  if (IsIdentifierChar(line[after])) return {};  // "Procedures", "ProcedureX"
  std::string_view rest = line.substr(after);
  rest = rest.substr(0, rest.find_first_of("(;"));
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == kNotFound) return {};
  const std::size_t last = rest.find_last_not_of(" \t");
  return std::string(rest.substr(first, last - first + 1));
}

}  // namespace

std::vector<UnitProcedure> UnitProcedures(const UnitText& lines) {
  std::vector<UnitProcedure> procedures;
  bool pastImplementation = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (!pastImplementation) {
      pastImplementation = ContainsNoCase(line, kImplementationWord);
      continue;
    }
    if (std::string name = HeaderName(line); !name.empty()) procedures.push_back({std::move(name), i});
  }
  return procedures;
}

int ProcedureAtLine(const std::vector<UnitProcedure>& procedures, int line) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(procedures.size()); ++i) {
    if (procedures[static_cast<std::size_t>(i)].headerLine > line) break;
    found = i;
  }
  return found;
}

}  // namespace kaldo
