// The cost of one token turn, measured on generated queue chains MARK -> OVAL -> PEREXOD ->
// CIRCLE -> PEREXOD (sink): the first transition's delay outlasts the run, so every mark adds a
// token to its queue each takt and every live token takes one turn per takt at that transition,
// which prepares its procedure and lets the token wait.
//  - empty_ns: the transitions have no procedure (an empty turn);
//  - procedure_ns: every waiting transition has the 8-line procedure below;
//  - ratio: procedure_ns / empty_ns, both measured in the same iteration.
// Chains of 20, 200, 2,000 and 20,000 hold 10^2 to 10^5 elements; an empty turn should cost
// the same at every size.
// usage: build/bench_token_turn_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"

namespace {

using namespace kaldo;

constexpr const char* kWaitHeader = "Procedure Wait(NameComponent:TComponent);";

// The benchmark's procedure: eight lines from its header to the last line before the "};"
// that closes it (the if's own "};").
const UnitText kProcedure = {
    kWaitHeader,
    "{",
    "Install_Znak := NomerFishki*2;",
    "Install_Size := Return_Size;",
    "if KolFishekPos > 3 then",
    "Install_Position := 2;",
    "else",
    "Install_Position := 1;",
    "};",
};

UnitText Unit(bool withProcedure) {
  UnitText unit = {"Unit chains;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"};
  if (withProcedure) unit.push_back(kWaitHeader);
  unit.insert(unit.end(), {"implementation", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{", "};"});
  if (withProcedure) unit.insert(unit.end(), kProcedure.begin(), kProcedure.end());
  unit.push_back("end.");
  return unit;
}

std::unique_ptr<Net> BuildChains(int chains, int delay, bool withProcedure) {
  auto net = std::make_unique<Net>();
  auto add = [&](std::string_view kind, int x, int y, int parametr) {
    const std::string name = net->NextName(kind);
    TimageS* e = net->CreateElement(name, x, y, true, false);
    net->LoadPicture(kind, name);
    e->Parametr = parametr;
    return e;
  };
  auto arc = [&](const TimageS* a, const TimageS* b) {
    net->CreateArc(net->NextName(kArrow), {a->Name, b->Name}, 0, 0, true, 2);
  };
  for (int i = 0; i < chains; ++i) {
    const int y = 40 * (i % 700), x = 260 * (i / 700);
    TimageS* mark = add(kMark, x, y, 0);
    TimageS* queue = add(kOval, x + 50, y, 0);
    TimageS* wait = add(kPerexod, x + 100, y, delay);
    TimageS* place = add(kCircle, x + 150, y, 0);
    TimageS* sink = add(kPerexod, x + 200, y, 0);
    if (withProcedure) wait->ProcNameOnChange = kWaitHeader;
    arc(mark, queue);
    arc(queue, wait);
    arc(wait, place);
    arc(place, sink);
  }
  return net;
}

// Seconds of a headless run of `takts` takts.
double Run(int chains, int takts, bool withProcedure) {
  auto net = BuildChains(chains, takts + 1, withProcedure);
  FixedUnitSource unit(Unit(withProcedure));
  NullRunView view;
  RunRequest request;
  request.RunLength = takts;
  request.continuousAtStart = true;
  TRunHeard run(*net, unit, view, request);
  const auto start = std::chrono::steady_clock::now();
  run.Execute();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TokenTurn(benchmark::State& state) {
  const int chains = static_cast<int>(state.range(0));
  const int takts = static_cast<int>(state.range(1));
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  double empty = 0, procedure = 0;
  for (auto _ : state) {
    empty += Run(chains, takts, false);
    procedure += Run(chains, takts, true);
  }
  // Token k is created at the end of takt ceil(k / chains) and turns in every later takt.
  const double turns = static_cast<double>(chains) * takts * (takts - 1) / 2 * state.iterations();
  state.counters["elements"] = 5.0 * chains;
  state.counters["empty_ns"] = empty * 1e9 / turns;
  state.counters["procedure_ns"] = procedure * 1e9 / turns;
  state.counters["ratio"] = empty > 0 ? procedure / empty : 0;
  SetClock(nullptr);
}

BENCHMARK(BM_TokenTurn)
    ->Args({20, 20})      // 10^2 elements
    ->Args({200, 20})     // 10^3
    ->Args({2000, 20})    // 10^4
    ->Args({20000, 20})   // 10^5
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
