#pragma once
// Procedure calls and if statements: inlining the unit's own procedures and blanking the
// branches of if statements that are not taken.
#include <cstddef>
#include <string>
#include <string_view>

#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo {

// Calls of procedures of `table` replaced by their bodies, taken from `editorLines` (the editor's
// current unit text), with the arguments in place of the parameters. One pass, never repeated.
UnitText InlineProcedures(const UnitText& list, const TArrayProcedur& table,
                          const UnitText& editorLines);

// The line trimmed, from its first "(" up to (not including) its last character removed.
std::string StripCallArguments(std::string_view line);

// True when some row's name followed by ";" equals `text` (Latin case folded).
bool IsOwnProcedureCall(std::string_view text, const TArrayProcedur& table);

// The last such row, or null.
const ProcedureRow* FindProcedure(std::string_view text, const TArrayProcedur& table);

// The parameter names of `parameters` replaced, in order, by the arguments of `arguments`.
UnitText SubstituteParameters(UnitText body, std::string_view parameters,
                              std::string_view arguments);

// Same number of lines, the untaken branch of every if statement blanked to " ".
UnitText EvaluateIfs(const UnitText& list);

enum class TakenBranch { Then, Else };

// Blanks the untaken branch of the if statement whose then-line is `thenLine`.
UnitText BlankBranch(const UnitText& list, std::size_t thenLine, TakenBranch taken);

// The truth text of a lower-cased condition: the condition holds when it contains "0".
std::string EvaluateCondition(std::string_view condition);

inline bool ConditionHolds(std::string_view truthText) {
  return truthText.find('0') != std::string_view::npos;
}

}  // namespace kaldo
