// What writing a trace costs: the bank example's chain (repeated) run headless without a trace,
// and with the trace in either form written to a file, timed in the same process one after
// the other in every iteration; the ratios to the run without a trace and the trace's bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "model/FileWrite.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"
#include "simulation/RunTrace.h"

namespace {

using namespace kaldo;

// The bank example n times: MARK -> generator PEREXOD (0) -> OVAL -> teller PEREXOD (2) ->
// CIRCLE -> sink PEREXOD (0).
void BuildBanks(Net& net, int banks) {
  for (int i = 0; i < banks; ++i) {
    std::string previous;
    int x = 0;
    for (const auto& [kind, parametr] : {std::pair{kMark, 0}, std::pair{kPerexod, 0}, std::pair{kOval, 0},
                                         std::pair{kPerexod, 2}, std::pair{kCircle, 0}, std::pair{kPerexod, 0}}) {
      const std::string name = net.NextName(kind);
      TimageS* e = net.CreateElement(name, x += 50, 40 * i, true, false);
      net.LoadPicture(kind, name);
      e->Parametr = parametr;
      if (!previous.empty()) net.CreateArc(net.NextName(kArrow), {previous, name}, 0, 0, true, 2);
      previous = name;
    }
  }
}

// A headless view that writes the trace, as kaldo-cli's does.
class TraceView final : public NullRunView {
 public:
  TraceView(const Net& net, RunTrace* trace) : net_(net), trace_(trace) {}
  TRunHeard* run = nullptr;
  bool WatchesTokenChanges() const override { return trace_ != nullptr; }
  void TaktDone(int takt) override {
    if (trace_ != nullptr) trace_->Takt(takt, run->Tokens(), net_);
  }
  void RunFinished(RunEnd end, int takt, const std::string&) override {
    if (trace_ != nullptr) trace_->End(RunEndWord(end, RunFailureKind::None), takt);
  }

 private:
  const Net& net_;
  RunTrace* trace_;
};

struct Timed {
  double seconds = 0;
  double bytes = 0;
};

// One run; with a form, its trace goes to a file that is removed afterwards.
Timed RunOnce(int banks, int takts, std::optional<TraceFormat> form) {
  Net net;
  BuildBanks(net, banks);
  const std::string path = (std::filesystem::temp_directory_path() / ("kaldo_trace_bench_" + std::to_string(::getpid()))).string();
  OutputFile file;
  std::unique_ptr<RunTrace> trace;
  if (form) {
    file.Open(path, Devices::Refused);
    trace = std::make_unique<RunTrace>(file, *form);
  }
  FixedUnitSource unit(UnitTemplate());
  TraceView view(net, trace.get());
  RunRequest request;
  request.RunLength = takts;
  request.continuousAtStart = true;
  TRunHeard run(net, unit, view, request);
  view.run = &run;
  const auto start = std::chrono::steady_clock::now();
  if (trace) trace->Header("bank.ALF", takts, Settings);
  run.Execute();
  if (form) file.Commit();
  Timed timed;
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (form) {
    timed.bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
  }
  run.EndRunView();
  return timed;
}

void Compare(benchmark::State& state, TraceFormat format) {
  const int banks = static_cast<int>(state.range(0));
  const int takts = static_cast<int>(state.range(1));
  Settings = DefaultSettings();
  SetClock(std::make_shared<FixedClock>(1000));
  double without = 0, with = 0, bytes = 0;
  for (auto _ : state) {
    without += RunOnce(banks, takts, std::nullopt).seconds;
    const Timed traced = RunOnce(banks, takts, format);
    with += traced.seconds;
    bytes = traced.bytes;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["untraced_ms"] = without * 1e3 / n;
  state.counters["traced_ms"] = with * 1e3 / n;
  state.counters["traced_over_untraced"] = without > 0 ? with / without : 0;
  state.counters["trace_MB"] = bytes / 1e6;
  state.counters["trace_MB_per_s"] = with > without ? bytes / 1e6 / ((with - without) / n) : 0;
  SetClock(nullptr);
}

void BM_ChangesTrace(benchmark::State& state) { Compare(state, TraceFormat::Changes); }
void BM_FullTrace(benchmark::State& state) { Compare(state, TraceFormat::Full); }

BENCHMARK(BM_ChangesTrace)->Args({1, 100000})->Args({100, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTrace)->Args({1, 2000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
