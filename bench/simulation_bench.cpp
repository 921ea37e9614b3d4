// Headless runs of generated queue networks: N chains MARK -> OVAL -> PEREXOD -> CIRCLE ->
// PEREXOD (sink). The first transition's delay outlasts the run, so every mark adds a token to
// its queue each takt and the live tokens grow to chains x takts; every live token takes one
// turn (a transition visit that waits) per takt.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "QueueChains.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"

namespace {

using namespace kaldo;
using kaldo::bench::BuildChains;

void BM_QueueChains(benchmark::State& state) {
  const int chains = static_cast<int>(state.range(0));
  const int takts = static_cast<int>(state.range(1));
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  FixedUnitSource unit(UnitTemplate());
  long long turns = 0;
  double seconds = 0;
  int liveAtEnd = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto net = std::make_unique<Net>();
    BuildChains(*net, chains, takts + 1);
    NullRunView view;
    RunRequest request;
    request.RunLength = takts;
    request.continuousAtStart = true;
    TRunHeard run(*net, unit, view, request);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    run.Execute();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    liveAtEnd = run.Tokens().VisibleCount();
    // Token k is created at the end of takt ceil(k / chains) and turns in every later takt.
    turns += static_cast<long long>(chains) * takts * (takts - 1) / 2;
    state.ResumeTiming();
  }
  state.counters["live_tokens"] = liveAtEnd;
  state.counters["takts_per_s"] =
      benchmark::Counter(static_cast<double>(takts) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["ns_per_turn"] = turns > 0 ? seconds * 1e9 / static_cast<double>(turns) : 0;
  SetClock(nullptr);
}

BENCHMARK(BM_QueueChains)
    ->Args({10, 20})     // 200 live tokens
    ->Args({10, 100})    // 1,000
    ->Args({100, 20})    // 2,000
    ->Args({100, 100})   // 10,000
    ->Args({1000, 20})   // 20,000
    ->Args({1000, 40})   // 40,000
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
