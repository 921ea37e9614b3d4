// What measuring a run costs: the same headless runs with the measures on and off, timed in the
// same process, one after the other in every iteration, and their ratio. Two nets: banks (the
// bank example's chain, repeated: every token moves, waits in a queue and leaves, so the
// measures see an event at nearly every turn) and the queue chains of simulation_bench (every
// token waits out a delay, so the turns cost most and the measures see few events).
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

struct Builder {
  Net& net;
  std::string Add(std::string_view kind, int x, int y, int parametr) {
    const std::string name = net.NextName(kind);
    TimageS* e = net.CreateElement(name, x, y, true, false);
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    return name;
  }
  void Chain(std::initializer_list<std::string> names) {
    const std::string* previous = nullptr;
    for (const std::string& name : names) {
      if (previous != nullptr) net.CreateArc(net.NextName(kArrow), {*previous, name}, 0, 0, true, 2);
      previous = &name;
    }
  }
};

// The bank example n times: MARK -> generator PEREXOD (0) -> OVAL -> teller PEREXOD (2) ->
// CIRCLE -> sink PEREXOD (0).
void BuildBanks(Net& net, int banks) {
  Builder b{net};
  for (int i = 0; i < banks; ++i) {
    const int y = 40 * i;
    b.Chain({b.Add(kMark, 0, y, 0), b.Add(kPerexod, 50, y, 0), b.Add(kOval, 100, y, 0), b.Add(kPerexod, 150, y, 2),
             b.Add(kCircle, 200, y, 0), b.Add(kPerexod, 250, y, 0)});
  }
}

// MARK -> OVAL -> PEREXOD (a delay beyond the run) -> CIRCLE -> PEREXOD.
void BuildQueueChains(Net& net, int chains, int delay) {
  Builder b{net};
  for (int i = 0; i < chains; ++i) {
    const int y = 40 * i;
    b.Chain({b.Add(kMark, 0, y, 0), b.Add(kOval, 50, y, 0), b.Add(kPerexod, 100, y, delay), b.Add(kCircle, 150, y, 0),
             b.Add(kPerexod, 200, y, 0)});
  }
}

double RunSeconds(Net& net, int takts, bool measures) {
  FixedUnitSource unit(UnitTemplate());
  NullRunView view;
  RunRequest request;
  request.RunLength = takts;
  request.continuousAtStart = true;
  request.measures = measures;
  TRunHeard run(net, unit, view, request);
  const auto start = std::chrono::steady_clock::now();
  run.Execute();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.EndRunView();
  return seconds;
}

template <typename Build>
void Compare(benchmark::State& state, Build build, int takts) {
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  double off = 0, on = 0;
  for (auto _ : state) {
    // Alternating, so that both see the same state of the machine.
    for (const bool measures : {false, true}) {
      auto net = std::make_unique<Net>();
      build(*net);
      (measures ? on : off) += RunSeconds(*net, takts, measures);
    }
  }
  state.counters["off_ms"] = off * 1e3 / static_cast<double>(state.iterations());
  state.counters["on_ms"] = on * 1e3 / static_cast<double>(state.iterations());
  state.counters["on_over_off"] = off > 0 ? on / off : 0;
  SetClock(nullptr);
}

void BM_MeasuresOnBanks(benchmark::State& state) {
  const int banks = static_cast<int>(state.range(0));
  Compare(state, [&](Net& net) { BuildBanks(net, banks); }, static_cast<int>(state.range(1)));
}

void BM_MeasuresOnQueueChains(benchmark::State& state) {
  const int chains = static_cast<int>(state.range(0));
  const int takts = static_cast<int>(state.range(1));
  Compare(state, [&](Net& net) { BuildQueueChains(net, chains, takts + 1); }, takts);
}

BENCHMARK(BM_MeasuresOnBanks)->Args({1, 100000})->Args({100, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasuresOnQueueChains)->Args({100, 100})->Args({1000, 40})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
