#pragma once
// Line and word operations on the unit text and statement lists, and the procedure table.
// Every operation takes its inputs by value and returns a new list. Line indexes count from 0,
// columns within a line from 1.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/UnitText.h"

namespace kaldo {

// Comments ("//" to the end of the line) removed, lines left empty dropped; nothing trimmed.
UnitText NormaliseLines(const UnitText& lines);

// One statement per line ending in ";", braces on lines of their own ("  {", "  };").
UnitText SplitStatements(const UnitText& lines);

// The header line of the implementation section that holds `key` as a word, the body lines from
// the opening "{" on, and "};" in place of the closing line. Empty when no header is found.
UnitText ExtractProcedure(std::string_view key, const UnitText& lines);
// The same for the header standing at line `header` (from 0, within the lines).
UnitText ExtractProcedureAt(const UnitText& lines, std::size_t header);

// Where ExtractProcedure finds a procedure in the lines: the index of its header line and of the
// line that closes its body (none when the lines end first). The closing line's own text is not
// part of the procedure: "};" stands in its place.
struct ProcedureSpan {
  std::size_t header = 0;
  std::optional<std::size_t> closing;
  bool operator==(const ProcedureSpan&) const = default;
};

// The span of the procedure whose header holds `key` as a word; none when no header is found.
std::optional<ProcedureSpan> LocateProcedure(std::string_view key, const UnitText& lines);

// The line that closes the body of a procedure whose header is line `header`: depth counted by
// lines from the next line on until it returns to 0; none when the lines end first.
std::optional<std::size_t> ClosingLineOf(const UnitText& lines, std::size_t header);

// True when the first occurrence of `name` in `line` (Latin case folded) stands as a whole word.
bool ContainsWord(std::string_view name, std::string_view line);

// In every line where ContainsWord holds, the first occurrence of `name` becomes `value`.
UnitText ReplaceWord(const UnitText& lines, std::string_view name, std::string_view value);
// The same for one line, in place; true when its text changed.
bool ReplaceWordInLine(std::string& line, std::string_view name, std::string_view value);

// The declaration texts of the interface section that contain `word`, in line order.
std::vector<std::string> FindDeclarations(std::string_view word, const UnitText& lines);

// The procedures the inspector offers for an event: FindDeclarations of `eventText` with every
// event parameter list "(NameComponent:TComponent);" taken out of it.
std::vector<std::string> DeclarationsFor(std::string_view eventText, const UnitText& lines);

// The declaration around column `column` of line `line`, reaching back no further than line
// `firstLine` (the first line of the interface section).
std::string DeclarationText(const UnitText& lines, std::size_t line, std::size_t column,
                            std::size_t firstLine);

// One row per procedure declaration: name and parameter text lower-cased with blanks removed,
// and an empty third text.
struct ProcedureRow {
  std::string name;
  std::string parameters;
  std::string third;
  bool operator==(const ProcedureRow&) const = default;
};
using TArrayProcedur = std::vector<ProcedureRow>;

// The procedure table of a run, from the run's copy of the unit text after NormaliseLines.
TArrayProcedur BuildProcedureTable(const UnitText& unitCopy);

}  // namespace kaldo
