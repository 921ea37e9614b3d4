// What the snapshots of a run cost against the takts they follow. Queue chains as in
// simulation_bench (every live token waits at its transition and takes one turn per takt) are
// run up to about 10,000 live tokens; then each further takt is timed, and so is the snapshot
// taken after it. The figure to watch is snapshot_percent: the snapshot's time as a share of the
// takt's (medians of the timed takts), measured in the same run. Most snapshots hold only the
// takt's changes and every so often one holds all tokens: snapshot_mean_percent is the mean
// snapshot, whole ones included, against the mean takt. Args: live tokens at the start of the timing, earlier takts
// the history keeps (5: a snapshot is let go after every takt), attributes per token.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "QueueChains.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunEngine.h"
#include "simulation/RunHeard.h"
#include "simulation/RunHistory.h"

namespace {

using namespace kaldo;
using kaldo::bench::BuildChains;
using Clock = std::chrono::steady_clock;

constexpr int kChains = 100;
constexpr int kTimedTakts = 32;  // two whole snapshots and their changes

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The machine is shared: a takt or a snapshot interrupted by another program would tip a mean,
// the median of many is steadier.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void BM_SnapshotAgainstTakt(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  const int kept = static_cast<int>(state.range(1));
  Settings = DefaultSettings();
  Settings.KolAtribFishki = static_cast<int>(state.range(2));
  SetClock(std::make_shared<FixedClock>(1000));
  FixedUnitSource unit(UnitTemplate());
  const int warmTakts = live / kChains;
  std::vector<double> taktSeconds;
  std::vector<double> snapshotSeconds;
  std::size_t bytes = 0;
  int liveAtEnd = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Net net;
    BuildChains(net, kChains, warmTakts + kTimedTakts + 10);
    NullRunView view;
    RunRequest request;
    request.RunLength = warmTakts + kTimedTakts;
    request.continuousAtStart = true;
    TRunHeard run(net, unit, view, request);
    RunHistory history(net, HistoryLimits{kept, kHistoryMemoryCap});
    RunEngine& engine = run.Engine();
    engine.tokens().SetChangesWatched(true);  // as a run that keeps its history does
    engine.SetUp();
    for (int takt = 1; takt <= warmTakts; ++takt) {
      engine.Takt(takt);
      history.Record(takt, engine.tokens());
    }
    state.ResumeTiming();
    for (int takt = warmTakts + 1; takt <= warmTakts + kTimedTakts; ++takt) {
      const auto taktStart = Clock::now();
      engine.Takt(takt);
      taktSeconds.push_back(Seconds(taktStart));
      const auto snapshotStart = Clock::now();
      history.Record(takt, engine.tokens());
      snapshotSeconds.push_back(Seconds(snapshotStart));
    }
    state.PauseTiming();
    liveAtEnd = engine.tokens().VisibleCount();
    bytes = history.Latest()->Bytes();
    state.ResumeTiming();
  }
  const double takt = Median(taktSeconds);
  const double snapshot = Median(snapshotSeconds);
  state.counters["live_tokens"] = liveAtEnd;
  state.counters["takt_ms"] = takt * 1e3;
  state.counters["snapshot_ms"] = snapshot * 1e3;
  state.counters["snapshot_percent"] = takt > 0 ? 100 * snapshot / takt : 0;
  const double meanTakt = Mean(taktSeconds);
  state.counters["snapshot_mean_percent"] = meanTakt > 0 ? 100 * Mean(snapshotSeconds) / meanTakt : 0;
  state.counters["snapshot_kB"] = static_cast<double>(bytes) / 1024;
  SetClock(nullptr);
}

BENCHMARK(BM_SnapshotAgainstTakt)
    ->Args({1'000, 1000, 0})
    ->Args({10'000, 1000, 0})   // the figure of record
    ->Args({10'000, 5, 0})      // a snapshot let go after every takt as well
    ->Args({10'000, 1000, 5})   // five attributes per token
    ->Args({40'000, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
