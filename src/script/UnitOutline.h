#pragma once
// The procedures of a unit text as the editor lists them: each procedure header of the
// implementation section (a line whose text begins with the word "Procedure", in any case),
// with the name written there. The go-to-procedure list and completion read it.
#include <string>
#include <vector>

#include "script/UnitText.h"

namespace kaldo {

struct UnitProcedure {
  std::string name;    // as written in the header
  int headerLine = 0;  // from 0
  bool operator==(const UnitProcedure&) const = default;
};

// The headers after the first implementation line, in line order.
std::vector<UnitProcedure> UnitProcedures(const UnitText& lines);

// The procedure whose text the line belongs to: the last header at or above it; -1 when the
// line stands above every header.
int ProcedureAtLine(const std::vector<UnitProcedure>& procedures, int line);

}  // namespace kaldo
