#include "simulation/BuiltinTable.h"

#include "script/BuiltinLookup.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"

namespace kaldo {

BuiltinReadings ReadingsOf(ElementRole role) {
  for (const RoleReadings& row : kRoleReadings)
    if (row.role == role) return row.readings;
  return 0;
}

// Main goes through extraction, normalising and statement splitting only; each statement that
// holds CreateFishka_One as a word gives the value after its ":=".
std::vector<std::string> StartingTokenValues(const UnitText& editorLines) {
  const UnitText statements = SplitStatements(NormaliseLines(ExtractProcedure(kMainProcedureKey, editorLines)));
  std::vector<std::string> values;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (!ContainsWord(kCreateFishkaOne, statements[i])) continue;
    const std::size_t column = FindNoCase(statements[i], kCreateFishkaOne) + 1;
    std::string value = ArgumentAt(statements, i, static_cast<std::ptrdiff_t>(column));
    if (value != kNoStringArgument) values.push_back(std::move(value));
  }
  return values;
}

}  // namespace kaldo
