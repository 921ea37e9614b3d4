#pragma once
// The statement passes: inlining the calls of the unit's own procedures (here) and resolving
// if statements (script/Conditions.h, included for the callers of both).
#include <cstddef>
#include <string>
#include <string_view>

#include "script/Conditions.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo {

// How the header of a called procedure begins: "procedure " + name + "(" + parameters + ");".
inline constexpr std::string_view kCallHeaderStart = "procedure ";

// Calls of procedures of `table` replaced by their bodies, taken from `editorLines` (the editor's
// current unit text), with the arguments in place of the parameters. One pass, never repeated.
// A run, which inlines many procedures, keeps one Inliner (script/UnitIndex.h) instead.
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

}  // namespace kaldo
