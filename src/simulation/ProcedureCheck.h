#pragma once
// Warnings about procedures that will not run as written: what the run would silently pass over
// in a model's unit text, found without running it. The rules are the run's own (where it finds
// a procedure, what it inlines, which built-ins each reading looks up), so a model free of
// warnings has every line of every procedure read by some reading of the run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Net.h"
#include "script/UnitText.h"

namespace kaldo {

enum class ProcedureWarningKind : std::uint8_t {
  MissingProcedure,  // an element's procedure, or a called one, has no header in the implementation
  NeverCarriedOut,   // bound to a resolution position or a marking element
  UnusedProcedure,   // neither Main, nor bound to an element, nor called where calls are inlined
  UnreadBuiltin,     // a built-in that none of the readings the procedure gets looks up
  UnreachableLines,  // after the line that closes the body, or text on that closing line
  UnclosedBody,      // a body that runs on into the next procedure or to the end of the text
  MisspeltBuiltin,   // a word one letter away from a name the run recognises
};

struct ProcedureWarning {
  ProcedureWarningKind kind;
  std::string procedure;            // its name as its header writes it; "" for none
  std::optional<std::size_t> line;  // the first unit text line it is about (from 0); none: the model
  std::size_t lastLine = 0;         // the last line it covers (== *line for one line)
  std::string text;                 // what the user is told, in Russian
  bool operator==(const ProcedureWarning&) const = default;
};

// Every warning for the net's bindings and the unit text, ordered by line (those about the
// model first). The texts and names are Windows-1251, as the unit text is.
std::vector<ProcedureWarning> CheckProcedures(const Net& net, const UnitText& unit);

// For each of `lineCount` unit text lines, the indexes into `warnings` of those that cover it,
// for marks beside the lines.
std::vector<std::vector<std::size_t>> WarningsByLine(const std::vector<ProcedureWarning>& warnings,
                                                     std::size_t lineCount);

}  // namespace kaldo
