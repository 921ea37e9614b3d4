#pragma once
// What the procedure check knows of a unit text before it looks at the net: each line without
// its comment, where the implementation section starts, the lines that head procedures there.
// The warnings that need nothing else (lines never reached, misspelt names) are found here too.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/TextRules.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"
#include "simulation/ProcedureCheck.h"

namespace kaldo::procedure_check {

struct UnitLayout {
  explicit UnitLayout(const UnitText& unit);

  const UnitText& lines;
  std::vector<std::string> code;              // each line cut at its first "//"
  std::optional<std::size_t> implementation;  // the first line holding "implementation"
  std::vector<std::size_t> headers;           // the lines after it that begin with "procedure"

  // The procedure name the header on that line writes ("P1OnChange" of
  // "Procedure P1OnChange(NameComponent:TComponent);").
  std::string NameAt(std::size_t header) const;
  // The header's text without its comment and the blanks and tabs around it.
  std::string HeaderText(std::size_t header) const;
  // The name of the procedure whose header is the nearest at or above the line; "" for none.
  std::string NameAbove(std::size_t line) const;
};

// Every maximal run of identifier characters of the text (the words ContainsWord sees), as the
// places it begins and ends at.
template <typename Visit>
void ForEachWord(std::string_view text, Visit visit) {
  for (std::size_t begin = 0; begin < text.size();) {
    if (!IsIdentifierChar(FoldLatin(text[begin]))) {
      ++begin;
      continue;
    }
    std::size_t end = begin;
    while (end < text.size() && IsIdentifierChar(FoldLatin(text[end]))) ++end;
    visit(begin, end);
    begin = end;
  }
}

// LocateProcedure for many keys over one text without a walk over every line for each: the
// lines past the implementation line indexed by the words they hold. Where a key stands as a
// word, separators stand on both sides of it, so the line holds every word of the key as a word
// too: only the lines of the key's rarest word need a look, in order. A key without words is
// looked for in every line. Answers exactly as LocateProcedure does.
class ProcedureFinder {
 public:
  explicit ProcedureFinder(const UnitLayout& layout);
  std::optional<ProcedureSpan> Locate(std::string_view key) const;

 private:
  const UnitLayout& layout_;
  std::unordered_map<std::string, std::vector<std::size_t>> linesOfWord_;  // folded word -> lines
};

// The name a header text writes: after the word "procedure", up to "(" or ";", trimmed; the
// trimmed text itself when that is empty.
std::string ProcedureNameOf(std::string_view header);

// The text with something besides blanks, tabs, braces and ";": a statement the run would read.
bool HoldsStatement(std::string_view code);

// A Russian text (UTF-8 in the source) in Windows-1251 with %1, %2, ... replaced by the
// arguments, which are Windows-1251 already.
std::string Fill(std::string_view utf8, std::initializer_list<std::string> arguments);

// The line number users see: from 1.
std::string Shown(std::size_t line);

// Lines after a procedure's closing line up to the next header, text on the closing line, and
// bodies that do not close before the next header or the end of the text.
void FindBodyEnds(const UnitLayout& layout, std::vector<ProcedureWarning>& warnings);

// Words one letter away from a name the run recognises, and Install_Atrib written for
// Install__Atrib.
void FindMisspeltNames(const UnitLayout& layout, std::vector<ProcedureWarning>& warnings);

}  // namespace kaldo::procedure_check
