// The takt loop against its floor: examples/bank run headless for 10,000 takts (a customer
// arrives every takt), and a hand-written loop that makes the same arrivals, waits and services
// in the same order on plain structs. Both run in the same iteration; ratio = engine / hand, with
// the run measured as the desktop's runs are; ratio_unmeasured for a run that measures nothing,
// as a kaldo-cli run that asks for no summary or series.
// The hand-written loop reseeds the random generator at every transition visit as the run does
// (each reseed reads the clock, which moves every later random draw); moves_only_ms is the same
// loop without the reseeds. After each iteration the loop and the run are compared token by
// token, element by element and by the clock's readings, so the floor is known to do the same
// work.
// usage: build/bench_takt_loop_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/ModelOpening.h"
#include "script/RandomGenerator.h"
#include "simulation/RunHeard.h"

namespace {

using namespace kaldo;

// The bank: MARK1 -> PEREXOD3 (generator, delay 0) -> OVAL1 (queue) -> PEREXOD1 (teller,
// delay 2) -> CIRCLE1 (desk) -> PEREXOD2 (sink, delay 0).
struct HandToken {
  bool atDesk = false;  // otherwise in the queue
  bool visible = true;
  int zadergka = 0;
  int sumZader = 0;
  int znashenie = 0;
  int taktProc = 0;
};

struct HandBank {
  std::vector<HandToken> tokens;
  std::vector<int> live;  // numbers (from 0) of the visible tokens, ascending
  int tellerDelay = 2;
  int tellerKolFishek = 0;
  int deskKolFishek = 0, deskTaktProc = 0;
  bool deskTaken = false;
  int queueKolFishek = 0, queueTag = 0, queueTaktProc = 0;

  bool reseeds = true;

  void Takt(int t) {
    std::size_t kept = 0;
    const std::size_t n = live.size();
    for (std::size_t i = 0; i < n; ++i) {
      HandToken& token = tokens[static_cast<std::size_t>(live[i])];
      if (token.atDesk) {  // end of the path: the sink's delay is 0
        token.zadergka = 0;
        token.visible = false;
        deskTaken = false;
        continue;
      }
      live[kept++] = live[i];
      if (token.zadergka >= tellerDelay) ++tellerKolFishek;
      if (reseeds) ReseedRandomGenerator();
      if (token.zadergka < tellerDelay) {
        ++token.zadergka;
        ++token.sumZader;
        continue;
      }
      token.zadergka = 0;
      token.znashenie = -1;
      if (deskTaken || deskTaktProc == t) continue;
      ++deskKolFishek;
      token.atDesk = true;
      --queueTag;
      deskTaken = true;
      deskTaktProc = t;
      token.taktProc = t;
    }
    live.resize(kept);
    // The marking element: a new customer unless a token moved onto the queue in this takt.
    if (!tokens.empty() && queueTaktProc == t) return;
    tokens.push_back(HandToken{});
    live.push_back(static_cast<int>(tokens.size()) - 1);
    ++queueKolFishek;
    ++queueTag;
  }
};

constexpr int kTakts = 10000;

bool SameAsEngine(const HandBank& hand, const TRunHeard& run, const Net& net) {
  const TokenLayer& layer = run.Tokens();
  if (layer.TokenCount() != static_cast<int>(hand.tokens.size())) return false;
  for (int k = 1; k <= layer.TokenCount(); ++k) {
    const TFishkaImage& e = *layer.Token(k);
    const HandToken& h = hand.tokens[static_cast<std::size_t>(k - 1)];
    if (e.Visible != h.visible || e.Zadergka != h.zadergka || e.SumZader != h.sumZader ||
        e.Znashenie != h.znashenie || e.TaktProc != h.taktProc ||
        e.NamePosicii != (h.atDesk ? "CIRCLE1" : "OVAL1"))
      return false;
  }
  const TimageS* teller = FindElement(net, "PEREXOD1");
  const TimageS* desk = FindElement(net, "CIRCLE1");
  const TimageS* queue = FindElement(net, "OVAL1");
  return teller->KolFishek == hand.tellerKolFishek && desk->KolFishek == hand.deskKolFishek &&
         desk->TaktProc == hand.deskTaktProc && queue->KolFishek == hand.queueKolFishek &&
         queue->Tag == hand.queueTag;
}

// The bank run by the engine, timed, then compared with the hand-written loop's moves. False
// when the model did not open or the moves differ.
bool TimeEngine(bool measures, const HandBank& hand, double& seconds) {
  Net net;
  NoProgress progress;
  OpenedModel opened = OpenModelFiles(std::string(KALDO_EXAMPLES) + "/bank.ALF", net, progress);
  if (!opened.modelRead) return false;
  FixedUnitSource unit(opened.unit);
  NullRunView view;
  RunRequest request;
  request.RunLength = kTakts;
  request.continuousAtStart = true;
  request.measures = measures;
  TRunHeard run(net, unit, view, request);
  const auto start = std::chrono::steady_clock::now();
  run.Execute();
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return SameAsEngine(hand, run, net);
}

void BM_BankTaktLoop(benchmark::State& state) {
  Settings = DefaultSettings();
  auto clock = std::make_shared<FixedClock>(1000);
  SetClock(clock);
  double engine = 0, unmeasured = 0, floor = 0, movesOnly = 0;
  for (auto _ : state) {
    HandBank hand;
    HandBank moves;
    moves.reseeds = false;

    // The hand-written loop first, counting its clock readings, so that the engine's runs can
    // be checked against its moves.
    const std::int64_t before = clock->Readings();
    auto start = std::chrono::steady_clock::now();
    for (int t = 1; t <= kTakts; ++t) hand.Takt(t);
    benchmark::DoNotOptimize(hand.tokens.data());
    floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t handReadings = clock->Readings() - before;
    start = std::chrono::steady_clock::now();
    for (int t = 1; t <= kTakts; ++t) moves.Takt(t);
    benchmark::DoNotOptimize(moves.tokens.data());
    movesOnly += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // As the desktop and the experiments run it (their results need the measures), and as a
    // plain kaldo-cli run does (no summary or series asked for, nothing measured).
    for (const bool measures : {true, false}) {
      const std::int64_t engineBefore = clock->Readings();
      if (!TimeEngine(measures, hand, measures ? engine : unmeasured) ||
          clock->Readings() - engineBefore != handReadings) {
        state.SkipWithError("the hand-written loop did not make the engine's moves");
        return;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine * 1e3 / n;
  state.counters["unmeasured_ms"] = unmeasured * 1e3 / n;
  state.counters["hand_ms"] = floor * 1e3 / n;
  state.counters["moves_only_ms"] = movesOnly * 1e3 / n;
  state.counters["ratio"] = floor > 0 ? engine / floor : 0;
  state.counters["ratio_unmeasured"] = floor > 0 ? unmeasured / floor : 0;
  SetClock(nullptr);
}
BENCHMARK(BM_BankTaktLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
