// The speed of continuous running: when each takt starts, seen on a pace clock that jumps to
// every deadline the run waits for, so nothing here waits in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ManualPaceClock.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// A mark feeding a position that a sink empties: every takt does a little work.
struct PacedRun : RunFixture {
  PacedRun() {
    auto& mark = build.Add(kMark);
    auto& place = build.Add(kCircle);
    auto& sink = build.Add(kPerexod);
    build.Arc(mark, place);
    build.Arc(place, sink);
    pace = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Jumping);
    paceClock = pace;
    view.onProgress = [this] { starts.push_back(pace->Elapsed()); };
  }
  std::shared_ptr<ManualPaceClock> pace;
  std::vector<nanoseconds> starts;  // when each takt began
};

std::vector<nanoseconds> Every(nanoseconds step, int count) {
  std::vector<nanoseconds> times;
  for (int i = 0; i < count; ++i) times.push_back(step * i);
  return times;
}

TEST(RunSpeed, TaktsStartOneIntervalApartUnlessATaktTakesLonger) {
  const struct {
    int speed;
    nanoseconds work;  // how long each takt takes on the clock
    std::vector<nanoseconds> starts;
  } cases[] = {
      {0, 0ns, Every(0ns, 5)},                 // no limit: no waiting at all
      {0, 40ms, Every(40ms, 5)},
      {4, 0ns, Every(250ms, 5)},
      {3, 0ns, Every(333'333'333ns, 5)},       // a third of a second, to the nanosecond
      {1000, 0ns, Every(1ms, 5)},
      {10, 30ms, Every(100ms, 5)},             // the wait makes up the rest of the interval
      {10, 150ms, Every(150ms, 5)},            // a takt longer than the interval: no wait
      {1, 999ms, Every(1s, 5)},
  };
  for (const auto& c : cases) {
    PacedRun r;
    r.taktsPerSecond = c.speed;
    r.view.onTakt = [&](int takt) {
      if (takt > 0) r.pace->Advance(c.work);
    };
    r.Run(MakeUnit({}), 5);
    EXPECT_EQ(r.view.end, RunEnd::Completed);
    EXPECT_EQ(r.starts, c.starts) << "speed " << c.speed << ", work " << c.work.count() << " ns";
  }
}

TEST(RunSpeed, ANewSpeedCountsFromTheStartOfTheTaktUnderWay) {
  PacedRun r;
  r.taktsPerSecond = 10;
  r.view.onTakt = [&](int takt) {
    if (takt == 2) r.run->SetTaktsPerSecond(2);   // slower: 500 ms
    if (takt == 4) r.run->SetTaktsPerSecond(0);   // no limit
  };
  r.Run(MakeUnit({}), 6);
  const std::vector<nanoseconds> expected = {0ms, 100ms, 600ms, 1100ms, 1100ms, 1100ms};
  EXPECT_EQ(r.starts, expected);
  EXPECT_EQ(r.run->TaktsPerSecond(), 0);
}

TEST(RunSpeed, SteppingTaktByTaktIsNeverSlowedDown) {
  // With ContinuousRun off every takt waits for a resume; the speed only limits running on.
  PacedRun r;
  r.taktsPerSecond = 1;
  r.Run(MakeUnit({}), 4, /*continuous=*/false);
  EXPECT_EQ(r.starts, Every(0ns, 4));
  EXPECT_EQ(r.view.CallsStarting("paused").size(), 4u);
}

TEST(RunSpeed, TheFirstTaktAfterAPauseStartsAtOnce) {
  // F3 switches continuous running off during takt 2: the run pauses before takt 3; the resume
  // starts takt 3 at once, and the pace counts from there.
  PacedRun r;
  r.taktsPerSecond = 2;
  r.view.onTakt = [&](int takt) {
    if (takt == 2) r.run->SetContinuousRun(false);
  };
  int pauses = 0;
  r.view.onPaused = [&](int) {
    ++pauses;
    r.pace->Advance(3s);  // the user looks for a while
    r.run->SetContinuousRun(true);
    r.run->Resume();
  };
  r.Run(MakeUnit({}), 5);
  ASSERT_EQ(r.view.end, RunEnd::Completed);
  EXPECT_EQ(pauses, 1);
  const std::vector<nanoseconds> expected = {0ms, 500ms, 3500ms, 4000ms, 4500ms};
  EXPECT_EQ(r.starts, expected);
}

}  // namespace
}  // namespace kaldo::test
