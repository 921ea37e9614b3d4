// Any bytes as unit text lines: every script pass in the order a procedure is prepared
// (normalise, statements, extraction, inlining, the word operations, expressions, conditions,
// the lookups), with a fixed clock. Each pass must end, return a list of the expected shape and
// raise nothing but an expression error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "script/BuiltinLookup.h"
#include "script/Clock.h"
#include "script/Expressions.h"
#include "script/RandomGenerator.h"
#include "script/Statements.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace {

using namespace kaldo;

constexpr std::string_view kBuiltins[] = {"Install_Znak", "ShowMessage", "Install_Atrib",
                                          "CreateFishka_One", "Create_Fishka", "Stop_ped"};

void Lookups(const UnitText& list) {
  for (std::string_view name : kBuiltins) {
    const std::int32_t value = IntArgumentOf(name, list);
    fuzz::Check(value >= -1, "IntArgumentOf is -1 or a value that is not negative");
    (void)StringArgumentOf(name, list);
  }
  for (std::size_t i = 0; i < list.size() && i < 8; ++i) {
    (void)ArgumentAt(list, i, 1);
    (void)ArgumentAt(list, i, static_cast<std::ptrdiff_t>(list[i].size()) + 3);
    (void)ArgumentText(list[i]);
  }
}

UnitText ExpressionPass(const UnitText& list) {
  try {
    return EvaluateFunctions(list);
  } catch (const ExpressionError& error) {
    fuzz::Check(!error.Message().empty(), "an expression error names its reason");
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetClock(std::make_shared<FixedClock>(1000));
  SetRandomSeed(1);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const UnitText unit = SplitUnitLines(bytes);
  // The first line, when there is one, also serves as the key and word of the passes that take
  // one, so that the fuzzer can aim them at the text.
  const std::string key = unit.empty() ? std::string("main") : unit.front().substr(0, 40);

  const UnitText normalised = NormaliseLines(unit);
  fuzz::Check(normalised.size() <= unit.size(), "NormaliseLines never adds lines");
  (void)SplitStatements(normalised);

  const TArrayProcedur table = BuildProcedureTable(normalised);
  (void)FindDeclarations(key, unit);
  for (const std::string& header : {std::string("main"), key}) {
    const UnitText procedure = NormaliseLines(ExtractProcedure(header, unit));
    const UnitText inlined = InlineProcedures(procedure, table, unit);
    const UnitText replaced = ReplaceWord(inlined, "NameComponent", "CIRCLE1");
    fuzz::Check(replaced.size() == inlined.size(), "ReplaceWord keeps the number of lines");
    const UnitText evaluated = ExpressionPass(replaced);
    const UnitText resolved = EvaluateIfs(evaluated);
    fuzz::Check(resolved.size() == evaluated.size(), "EvaluateIfs keeps the number of lines");
    Lookups(resolved);
  }

  // The passes on the raw lines too, as kaldo-cli pass applies them one at a time.
  for (const std::string& line : unit) {
    (void)ContainsWord(key, line);
    try {
      (void)EvaluateExpression(line);
    } catch (const ExpressionError&) {
    }
    (void)EvaluateCondition(LowerLatin(line));
  }
  (void)ExpressionPass(unit);
  (void)EvaluateIfs(unit);
  Lookups(unit);
  return 0;
}
