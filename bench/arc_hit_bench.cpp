// The arc hit test of a click, for segments from a few pixels long up to one between elements
// two thousand million pixels apart (a model file may place them there): the cost should stay
// the same whatever the segment's length.
#include <benchmark/benchmark.h>

#include "model/ArcGeometry.h"

namespace {

using namespace kaldo;

void BM_ArcHitMiss(benchmark::State& state) {
  const ArcCentres segment{0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 3)};
  for (auto _ : state) benchmark::DoNotOptimize(ArcHit(50, 200, 2, segment));
}
BENCHMARK(BM_ArcHitMiss)->Arg(100)->Arg(10000)->Arg(2000000000);

void BM_ArcHitOnTheLine(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const ArcCentres segment{0, 0, length, 0};
  for (auto _ : state) benchmark::DoNotOptimize(ArcHit(length - 5, 1, 2, segment));
}
BENCHMARK(BM_ArcHitOnTheLine)->Arg(100)->Arg(10000)->Arg(2000000000);

}  // namespace

BENCHMARK_MAIN();
