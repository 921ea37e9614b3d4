// The script editor's rebuilding passes on large unit texts: giving one more element its event
// procedure, the skeleton under the caret, and the header search that precedes both.
#include <benchmark/benchmark.h>

#include <string>

#include "script/ScriptEditorRules.h"
#include "script/UnitText.h"

namespace {

using kaldo::UnitLineList;

std::string Header(int n) { return "Procedure P" + std::to_string(n) + "OnChange(NameComponent:TComponent);"; }

// The template with `procedures` event procedures already inserted (about 10 lines each).
UnitLineList UnitWith(int procedures) {
  UnitLineList lines = kaldo::UnitTemplate();
  for (int n = 1; n <= procedures; ++n) {
    std::string bound;
    kaldo::CreateEventProcedure(lines, Header(n), bound, "OnChange");
  }
  return lines;
}

void BM_CreateEventProcedure(benchmark::State& state) {
  const UnitLineList unit = UnitWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    UnitLineList lines = unit;
    std::string bound;
    kaldo::CreateEventProcedure(lines, Header(-1), bound, "OnChange");
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(unit.size());
}
BENCHMARK(BM_CreateEventProcedure)->Arg(10)->Arg(100)->Arg(1000);

void BM_CreateProcedureAtCaret(benchmark::State& state) {
  const UnitLineList unit = UnitWith(static_cast<int>(state.range(0)));
  int declaration = 0;
  while (!kaldo::ContainsNoCase(unit[declaration], "Procedure Main")) ++declaration;
  for (auto _ : state) {
    UnitLineList lines = unit;
    kaldo::CreateProcedureAtCaret(lines, declaration);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(unit.size());
}
BENCHMARK(BM_CreateProcedureAtCaret)->Arg(10)->Arg(100)->Arg(1000);

void BM_AnyLineContainsMissing(benchmark::State& state) {
  const UnitLineList unit = UnitWith(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kaldo::AnyLineContains(unit, Header(-1), 0));
  state.counters["lines"] = static_cast<double>(unit.size());
}
BENCHMARK(BM_AnyLineContainsMissing)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
