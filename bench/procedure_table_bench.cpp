// The procedure table and the unit text looked up by name:
//  - FirstTurn/P: a run's first takt on a net of P transitions that each have a procedure of
//    their own (and call one shared helper), a token waiting before each, so that the takt
//    prepares P procedures for the first time; the same net without procedures is the floor.
//    The cost should grow linearly with P (P = 1,000 to 10,000).
//  - PassInline/L: the work of `kaldo-cli pass inline FILE` on L lines of input that call the
//    procedures of a unit file of L lines (L = 10,000 and 100,000).
// usage: build/bench_procedure_table_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/Statements.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"

namespace {

using namespace kaldo;

std::string EventHeader(const std::string& name) {
  return "Procedure " + name + "OnChange(NameComponent:TComponent);";
}

// P chains CIRCLE -> PEREXOD (its delay outlasts the run) -> CIRCLE; Main puts a token on each
// first CIRCLE, so the first takt visits every transition once.
struct Chains {
  std::unique_ptr<Net> net = std::make_unique<Net>();
  UnitText unit;
};

Chains MakeChains(int count, bool withProcedures) {
  Chains chains;
  Net& net = *chains.net;
  auto add = [&](std::string_view kind, int x, int y, int parametr) {
    const std::string name = net.NextName(kind);
    TimageS* e = net.CreateElement(name, x, y, true, false);
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    return e;
  };
  std::vector<std::string> transitions, starts;
  for (int i = 0; i < count; ++i) {
    const int y = 40 * (i % 500), x = 200 * (i / 500);
    TimageS* from = add(kCircle, x, y, 0);
    TimageS* t = add(kPerexod, x + 60, y, 1000);
    TimageS* to = add(kCircle, x + 120, y, 0);
    if (i == 0) add(kMark, x + 180, y, 0);  // a run needs a marking element; this one points nowhere
    net.CreateArc(net.NextName(kArrow), {from->Name, t->Name}, 0, 0, true, 2);
    net.CreateArc(net.NextName(kArrow), {t->Name, to->Name}, 0, 0, true, 2);
    if (withProcedures) t->ProcNameOnChange = EventHeader(t->Name);
    transitions.push_back(t->Name);
    starts.push_back(from->Name);
  }
  UnitText& unit = chains.unit;
  unit = {"Unit chains;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
          "Procedure Count(v:integer);"};
  if (withProcedures)
    for (const auto& t : transitions) unit.push_back(EventHeader(t));
  unit.insert(unit.end(), {"implementation", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{"});
  for (const auto& s : starts) unit.push_back("CreateFishka_One := " + s + ";");
  unit.insert(unit.end(), {"};", "Procedure Count(v:integer);", "{", "Install_Parametr := v;", "};"});
  if (withProcedures) {
    for (const auto& t : transitions) {
      unit.insert(unit.end(), {EventHeader(t), "{", "Install_Znak := 1;", "Count(5);",
                               "Install_Size := NomerFishki;", "};"});
    }
  }
  unit.push_back("end.");
  return chains;
}

double FirstTakt(Chains& chains) {
  FixedUnitSource source(chains.unit);
  NullRunView view;
  RunRequest request;
  request.RunLength = 1;
  request.continuousAtStart = true;
  TRunHeard run(*chains.net, source, view, request);
  const auto start = std::chrono::steady_clock::now();
  run.Execute();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The takt with procedures and its floor, the same net without them, in the same iteration.
void BM_FirstTurn(benchmark::State& state) {
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  const int count = static_cast<int>(state.range(0));
  double withProcedures = 0, floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Chains plain = MakeChains(count, false);
    Chains own = MakeChains(count, true);
    state.ResumeTiming();
    floor += FirstTakt(plain);
    withProcedures += FirstTakt(own);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["takt_s"] = withProcedures / n;
  state.counters["floor_s"] = floor / n;
  state.counters["ratio_to_floor"] = floor > 0 ? withProcedures / floor : 0;
  SetClock(nullptr);
}
BENCHMARK(BM_FirstTurn)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A unit file of `lines` lines: procedures of eight lines each; the input calls every one of
// them once, among ordinary statements, and is as long as the unit.
struct InlineCase {
  UnitText unit;
  UnitText input;
};

InlineCase MakeInlineCase(int lines) {
  InlineCase c;
  const int procedures = lines / 8;
  c.unit = {"Unit big;", "interface"};
  for (int i = 0; i < procedures; ++i) c.unit.push_back("Procedure Step" + std::to_string(i) + "(a:integer;b:integer);");
  c.unit.push_back("implementation");
  for (int i = 0; i < procedures; ++i) {
    c.unit.insert(c.unit.end(), {"Procedure Step" + std::to_string(i) + "(a:integer;b:integer);", "{",
                                 "Install__Atrib[0] := a;", "Install__Atrib[1] := b;", "Install_Znak := 1;",
                                 "};"});
  }
  c.unit.push_back("end.");
  for (int i = 0; i < procedures; ++i) {
    c.input.insert(c.input.end(), {"Install_Size := " + std::to_string(i) + ";", "Step" + std::to_string(i) + "(1, 2);",
                                   "Install_Parametr := 3;", "x := 4;", "y := 5;", "z := 6;", "w := 7;",
                                   "v := 8;"});
  }
  return c;
}

void BM_PassInline(benchmark::State& state) {
  const InlineCase c = MakeInlineCase(static_cast<int>(state.range(0)));
  const std::string unitBytes = JoinUnitLines(c.unit);
  std::size_t outputLines = 0;
  for (auto _ : state) {
    // What the pass does after reading its input: the unit file's lines, its table, the pass.
    const UnitText unit = SplitUnitLines(unitBytes);
    const TArrayProcedur table = BuildProcedureTable(NormaliseLines(unit));
    const UnitText output = InlineProcedures(c.input, table, unit);
    outputLines = output.size();
    benchmark::DoNotOptimize(output);
  }
  state.counters["output_lines"] = static_cast<double>(outputLines);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PassInline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
