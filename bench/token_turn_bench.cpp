// The cost of one token turn, measured on generated queue chains MARK -> OVAL -> PEREXOD ->
// CIRCLE -> PEREXOD (sink): the first transition's delay outlasts the run, so every mark adds a
// token to its queue each takt and every live token takes one turn per takt at that transition,
// which prepares its procedure and lets the token wait.
//  - empty_ns: the transitions have no procedure (an empty turn);
//  - procedure_ns: every waiting transition has the 8-line procedure below;
//  - ratio: procedure_ns / empty_ns, both measured in the same iteration.
// Chains of 20, 200, 2,000 and 20,000 hold 10^2 to 10^5 elements; an empty turn should cost
// the same at every size. The takts are timed from the end of set-up to the end of the last one.
// usage: build/bench_token_turn_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

// `mainLines` stand in Main (the tokens made at set-up).
UnitText Unit(bool withProcedure, const std::vector<std::string>& mainLines = {}) {
  UnitText unit = {"Unit chains;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"};
  if (withProcedure) unit.push_back(kWaitHeader);
  unit.insert(unit.end(), {"implementation", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{"});
  unit.insert(unit.end(), mainLines.begin(), mainLines.end());
  unit.push_back("};");
  if (withProcedure) unit.insert(unit.end(), kProcedure.begin(), kProcedure.end());
  unit.push_back("end.");
  return unit;
}

// `fed`: each mark feeds its queue; otherwise the marks stand alone (a run needs one).
std::unique_ptr<Net> BuildChains(int chains, int delay, bool withProcedure, bool fed = true) {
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
    if (fed) arc(mark, queue);
    arc(queue, wait);
    arc(wait, place);
    arc(place, sink);
  }
  return net;
}

// A view that shows nothing and notes when set-up ends and when the last takt ends.
class TimingView final : public NullRunView {
 public:
  void TaktDone(int takt) override {
    if (takt == 0) start = std::chrono::steady_clock::now();
    end = std::chrono::steady_clock::now();
  }
  std::chrono::steady_clock::time_point start, end;
};

// Seconds of the takts of a headless run of `takts` takts (set-up left out).
double Run(int chains, int takts, bool withProcedure) {
  auto net = BuildChains(chains, takts + 1, withProcedure);
  FixedUnitSource unit(Unit(withProcedure));
  TimingView view;
  RunRequest request;
  request.RunLength = takts;
  request.continuousAtStart = true;
  TRunHeard run(*net, unit, view, request);
  run.Execute();
  return std::chrono::duration<double>(view.end - view.start).count();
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

// Empty turns alone: the chains' marks feed nothing and Main puts four tokens on every queue,
// so each takt is nothing but waiting turns. All sizes run in each iteration, and each size's
// cost is given against the smallest net's (the floor measured beside it).
double WaitingTurns(int chains, int takts) {
  auto net = BuildChains(chains, takts + 1, false, false);
  std::vector<std::string> starts;
  for (int i = 1; i <= chains; ++i)
    for (int k = 0; k < 4; ++k) starts.push_back("CreateFishka_One := OVAL" + std::to_string(i) + ";");
  FixedUnitSource unit(Unit(false, starts));
  TimingView view;
  RunRequest request;
  request.RunLength = takts;
  request.continuousAtStart = true;
  TRunHeard run(*net, unit, view, request);
  run.Execute();
  const double turns = 4.0 * chains * takts;
  return std::chrono::duration<double>(view.end - view.start).count() * 1e9 / turns;
}

void BM_EmptyTurnBySize(benchmark::State& state) {
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  const int sizes[] = {20, 200, 2000, 20000};  // chains: 10^2 to 10^5 elements
  double ns[4] = {};
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) ns[i] += WaitingTurns(sizes[i], 20);
  }
  const char* names[] = {"ns_1e2", "ns_1e3", "ns_1e4", "ns_1e5"};
  for (int i = 0; i < 4; ++i) state.counters[names[i]] = ns[i] / state.iterations();
  state.counters["ratio_1e5"] = ns[3] / ns[0];
  SetClock(nullptr);
}
BENCHMARK(BM_EmptyTurnBySize)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TokenTurn)
    ->Args({20, 20})      // 10^2 elements
    ->Args({200, 20})     // 10^3
    ->Args({2000, 20})    // 10^4
    ->Args({20000, 20})   // 10^5
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
