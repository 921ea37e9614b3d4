// The procedure check that runs on the script editor's thread after every pause in typing: a net
// of N positions, each bound to its own procedure of ten lines calling one helper, checked whole.
// The floor beside it is one normalising walk over the same lines: check / floor is the check's
// cost in walks over the text.
#include <benchmark/benchmark.h>

#include <string>

#include "model/Net.h"
#include "script/UnitLines.h"
#include "simulation/ProcedureCheck.h"

namespace {

using namespace kaldo;

std::string Header(int i) { return "Procedure CIRCLE" + std::to_string(i) + "OnChange(NameComponent:TComponent);"; }

UnitText MakeUnit(int count) {
  UnitText unit = {"Unit Bench;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                   "Procedure Helper(v:integer);"};
  for (int i = 1; i <= count; ++i) unit.push_back(Header(i));
  unit.insert(unit.end(), {"implementation", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{",
                           "CreateFishka_One := CIRCLE1;", "};", "Procedure Helper(v:integer);", "{",
                           "Install_Znak := v;", "};"});
  for (int i = 1; i <= count; ++i) {
    unit.insert(unit.end(), {Header(i), "{", "{", "  // procedure " + std::to_string(i), "  Helper(7);",
                             "  if NomerFishki > 1 then", "    Install_Size := big;", "  else",
                             "    Install_Size := small;", "  };", "  FileWrite;", "};"});
  }
  unit.push_back("end.");
  return unit;
}

void MakeNet(Net& net, int count) {
  for (int i = 1; i <= count; ++i) {
    TimageS* e = net.CreateElement(net.NextName(kCircle), 40 * i, 40, true, false);
    e->ProcNameOnChange = Header(i);
  }
}

void BM_CheckProcedures(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Net net;
  MakeNet(net, count);
  const UnitText unit = MakeUnit(count);
  if (!CheckProcedures(net, unit).empty()) state.SkipWithError("the generated model should give no warnings");
  for (auto _ : state) benchmark::DoNotOptimize(CheckProcedures(net, unit));
  state.counters["lines"] = static_cast<double>(unit.size());
  state.SetComplexityN(count);
}
BENCHMARK(BM_CheckProcedures)->RangeMultiplier(4)->Range(16, 4096)->Unit(benchmark::kMillisecond)->Complexity();

void BM_NormaliseFloor(benchmark::State& state) {
  const UnitText unit = MakeUnit(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(NormaliseLines(unit));
  state.counters["lines"] = static_cast<double>(unit.size());
}
BENCHMARK(BM_NormaliseFloor)->RangeMultiplier(4)->Range(16, 4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
