// Reading and writing model files of 1,000, 10,000 and 100,000 objects (half elements, half
// arcs): the cost should grow linearly with the number of objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/ModelFile.h"
#include "model/Settings.h"

namespace {

using namespace kaldo;

// A chain of elements of every kind joined by arcs, a few of them deleted.
std::unique_ptr<Net> GenerateNet(int objects) {
  auto net = std::make_unique<Net>();
  const std::string_view kinds[] = {kKvad, kCircle, kOval, kMark, kPerexod};
  // An odd count gives the extra object to the arcs. At least one element is needed for the arcs,
  // whose ends are taken modulo the number of elements.
  const int elements = objects / 2;
  std::vector<TimageS*> created;
  created.reserve(static_cast<std::size_t>(elements));
  for (int i = 0; i < elements; ++i) {
    const std::string_view kind = kinds[i % 5];
    const std::string name = net->NextName(kind);
    // Positions are computed, not random, so each run builds the same net: element 60 stands at x
    // = 2220 % 2000 = 220.
    TimageS* element = net->CreateElement(name, (i * 37) % 2000, (i * 53) % 2000, true, false);
    net->LoadPicture(kind, name);
    element->Parametr = i % 17;
    element->ProcNameOnChange = "Procedure " + name + "OnChange(NameComponent:TComponent);";
    created.push_back(element);
  }
  for (int i = 0; i < objects - elements; ++i) {
    // The modulo closes the chain into a ring: with 500 elements, arc 499 leads from element 499
    // back to element 0.
    const TimageS* tail = created[static_cast<std::size_t>(i) % created.size()];
    const TimageS* head = created[static_cast<std::size_t>(i + 1) % created.size()];
    TLinia* arc = net->CreateArc(net->NextName(kArrow), {tail->Name, head->Name}, 255, 0, true, 2);
    if (i % 50 == 0) net->HideArc(*arc);
  }
  // Runs after the arcs are made, so no arc is created to an element already hidden. Of 500
  // elements it hides six: 0, 97, 194, 291, 388 and 485.
  for (std::size_t i = 0; i < created.size(); i += 97) net->HideElement(*created[i]);
  return net;
}

// The net is built once, outside the timed loop; only the encoding into a string is measured.
void WriteModel(benchmark::State& state) {
  auto net = GenerateNet(static_cast<int>(state.range(0)));
  NoProgress progress;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string file = ModelFileBytes(*net, {0, 0}, progress);
    bytes = file.size();
    benchmark::DoNotOptimize(file);
  }
  state.SetComplexityN(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void ReadModel(benchmark::State& state) {
  Settings = DefaultSettings();
  auto source = GenerateNet(static_cast<int>(state.range(0)));
  NoProgress progress;
  const std::string file = ModelFileBytes(*source, {0, 0}, progress);
  for (auto _ : state) {
    // A fresh net for each reading, so its construction and destruction count in the time.
    auto net = std::make_unique<Net>();
    LoadResult result = LoadModelBytes(file, "bench.ALF", *net, progress);
    if (!result.Ok()) state.SkipWithError("model did not read back");
    benchmark::DoNotOptimize(net);
  }
  state.SetComplexityN(state.range(0));
}

// Complexity() without an argument fits the curve itself from the three sizes, so linear growth is
// a result and not an assumption.
BENCHMARK(WriteModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ReadModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
