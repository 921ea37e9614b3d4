// The script passes on a generated unit text of many procedures of ten lines each: extracting one
// procedure, and a whole preparation chain (extract, normalise, inline, special words,
// expressions, if statements, lookups) for one procedure, per call.
#include <benchmark/benchmark.h>

#include <string>

#include "script/BuiltinLookup.h"
#include "script/Clock.h"
#include "script/Expressions.h"
#include "script/Statements.h"
#include "script/UnitLines.h"

namespace {

using namespace kaldo;

std::string Header(int i) { return "Procedure P" + std::to_string(i) + "OnChange(NameComponent:TComponent);"; }

// A unit text of `count` procedures, each of ten lines, and one callable helper.
UnitText MakeUnit(int count) {
  UnitText unit = {"Unit Bench;", "interface", "Procedure Helper(v:integer);"};
  for (int i = 0; i < count; ++i) unit.push_back(Header(i));
  unit.push_back("implementation");
  unit.insert(unit.end(), {"Procedure Helper(v:integer);", "{", "Install_Parametr := v;", "};"});
  for (int i = 0; i < count; ++i) {
    // The call stands before the if: a procedure's body ends at the first line that closes a
    // block, so a call after the if's "};" would not be part of it.
    unit.insert(unit.end(), {Header(i), "{", "  // procedure " + std::to_string(i), "  Helper(7);",
                             "  Install_Znak := 2*3;", "  if NomerFishki > 1 then",
                             "    Install_Position := CIRCLE1;", "  else",
                             "    Install_Position := CIRCLE2;", "  };", "};"});
  }
  unit.push_back("end.");
  return unit;
}

void BM_ExtractProcedure(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const UnitText unit = MakeUnit(count);
  const std::string key = Header(count / 2);
  for (auto _ : state) benchmark::DoNotOptimize(ExtractProcedure(key, unit));
  state.SetComplexityN(count);
}
BENCHMARK(BM_ExtractProcedure)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);

void BM_PrepareProcedure(benchmark::State& state) {
  SetClock(std::make_shared<FixedClock>(0));
  const int count = static_cast<int>(state.range(0));
  const UnitText unit = MakeUnit(count);
  const TArrayProcedur table = BuildProcedureTable(NormaliseLines(unit));
  const std::string key = Header(count / 2);
  auto prepare = [&] {
    UnitText list = NormaliseLines(ExtractProcedure(key, unit));
    list = InlineProcedures(list, table, unit);
    list = ReplaceWord(list, "NomerFishki", "3");
    list = EvaluateFunctions(list);
    return EvaluateIfs(list);
  };
  // The helper's body must have been inlined, or the chain measures less than it claims.
  if (IntArgumentOf("Install_Parametr", prepare()) != 7) {
    state.SkipWithError("the helper call was not inlined");
    return;
  }
  for (auto _ : state) {
    const UnitText list = prepare();
    benchmark::DoNotOptimize(IntArgumentOf("Install_Znak", list));
    benchmark::DoNotOptimize(StringArgumentOf("Install_Position", list));
    benchmark::DoNotOptimize(IntArgumentOf("Install_Parametr", list));
  }
  state.SetComplexityN(count);
  SetClock(nullptr);
}
BENCHMARK(BM_PrepareProcedure)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);

void BM_BuildProcedureTable(benchmark::State& state) {
  const UnitText unit = NormaliseLines(MakeUnit(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(BuildProcedureTable(unit));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildProcedureTable)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
