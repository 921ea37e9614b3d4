// A run given a clock of its own draws from its own generator: several such runs at once, each
// on its own thread and net, give what each gives alone on the process-wide clock, and leave the
// process generator alone. Built under ThreadSanitizer by scripts/sanitizers.sh.
#include <gtest/gtest.h>

#include <thread>

#include "TestRunView.h"
#include "script/RandomGenerator.h"
#include "simulation/MeasuresFiles.h"

namespace kaldo::test {
namespace {

// A generator whose delay is drawn by rnd, feeding a queue whose transition sends each client
// to one of three desks at random; each desk's sink waits a delay of its own.
UnitText BuildRandomNet(Net& net) {
  NetBuilder build(net);
  auto& mark = build.Add(kMark);
  auto& generator = build.Add(kPerexod, 0, Header("GEN"));
  auto& queue = build.Add(kOval);
  auto& split = build.Add(kPerexod, 1);
  build.Arc(mark, generator);
  build.Chain({&generator, &queue, &split});
  for (int desk = 0; desk < 3; ++desk) {
    auto& c = build.Add(kCircle);
    auto& sink = build.Add(kPerexod, desk + 1);
    build.Chain({&split, &c, &sink});
  }
  return MakeUnit({}, {{Header("GEN"), {"Install_Parametr := rnd(3);"}}});
}

struct OwnClockRun {
  explicit OwnClockRun(std::int64_t start) : clock(std::make_shared<FixedClock>(start)) {
    unit = BuildRandomNet(net);
    source = std::make_unique<FixedUnitSource>(unit);
  }
  // Runs on the calling thread; `own` gives the run its clock, else the process clock is set.
  std::string Run(bool own) {
    RunRequest request;
    request.RunLength = 200;
    request.modelName = "clock";
    request.continuousAtStart = true;
    if (own) request.clock = clock;
    else SetClock(clock);
    TRunHeard run(net, *source, view, request);
    view.run = &run;
    run.Execute();
    if (!own) SetClock(nullptr);
    return MeasuresJson(run.Results());
  }

  Net net;
  UnitText unit;
  std::unique_ptr<FixedUnitSource> source;
  TestRunView view;
  std::shared_ptr<FixedClock> clock;
};

TEST(RunClock, RunsOnTheirOwnClocksAtOnceGiveWhatEachGivesAlone) {
  Settings = DefaultSettings();
  const std::vector<std::int64_t> starts = {1000, 5000, 86399990, 4294967290};
  std::vector<std::string> alone;
  std::vector<std::int64_t> readings;
  for (const std::int64_t start : starts) {
    OwnClockRun run(start);
    alone.push_back(run.Run(false));
    readings.push_back(run.clock->Readings());
  }
  // The clocks differ, so the runs must too: otherwise the test shows nothing.
  EXPECT_NE(alone[0], alone[1]);

  SetRandomSeed(4242);
  std::vector<std::unique_ptr<OwnClockRun>> runs;
  for (const std::int64_t start : starts) runs.push_back(std::make_unique<OwnClockRun>(start));
  std::vector<std::string> together(starts.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] { together[i] = runs[i]->Run(true); });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(together[i], alone[i]) << "clock " << starts[i];
    EXPECT_EQ(runs[i]->clock->Readings(), readings[i]) << "clock " << starts[i];
  }
  EXPECT_EQ(RandomSeed(), 4242u);
}

}  // namespace
}  // namespace kaldo::test
