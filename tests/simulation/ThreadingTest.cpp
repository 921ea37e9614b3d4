// The run on its own thread with the view's thread acting at awkward moments: stop during a
// ShowMessage, close while paused, resume spam, F3 toggles, the run object dropped while the
// thread waits. Built under ThreadSanitizer by scripts/sanitizers.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ManualPaceClock.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

using namespace std::chrono_literals;

// Long enough for any wait that must end; a hang fails the test instead of stalling it.
constexpr auto kPatience = 20s;

// A view whose calls arrive on the run's thread. It records what it sees under a lock, lets
// the test wait for a given call, and can hold a ShowMessage open until the test releases it,
// as a message box does until the user presses OK.
class ThreadedView final : public RunView {
 public:
  void ShowWarning(const std::string&) override { Note([&] { ++warnings; }); }
  void ShowMessage(const std::string&) override {
    std::unique_lock lock(mutex_);
    ++messages;
    changed_.notify_all();
    if (holdMessages) changed_.wait(lock, [&] { return released_ > messages - 1 || !holdMessages; });
  }
  void CreateQueueCounter(const std::string&, TPoint, int) override {}
  void ShowQueueCount(const std::string&, int) override {}
  void ShowProgress(const std::string&, const std::string&) override {}
  void TokensChanged() override {}
  void Paused(int takt) override {
    Note([&] {
      ++pauses;
      pausedAt = takt;
    });
    if (onPaused) onPaused(takt);
  }
  void TaktDone(int takt) override { Note([&] { lastTakt = takt; }); }
  void RunFinished(RunEnd end, int takt, const std::string& text) override {
    Note([&] {
      ++finished;
      this->end = end;
      endTakt = takt;
      errorText = text;
    });
  }

  // Waits until `condition` (read under the lock) holds; false after kPatience.
  template <typename Condition>
  bool WaitFor(Condition condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return condition(); });
  }
  // Lets the oldest held ShowMessage return.
  void ReleaseOneMessage() {
    std::unique_lock lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  template <typename Read>
  auto Get(Read read) {
    std::unique_lock lock(mutex_);
    return read();
  }

  // Written before the run starts, read on the run's thread.
  bool holdMessages = false;
  std::function<void(int)> onPaused;

  // Guarded by mutex_.
  int warnings = 0, messages = 0, pauses = 0, pausedAt = 0, lastTakt = -1, finished = 0;
  int endTakt = -1;
  RunEnd end = RunEnd::Completed;
  std::string errorText;

 private:
  template <typename Change>
  void Note(Change change) {
    std::unique_lock lock(mutex_);
    change();
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int released_ = 0;
};

// A chain with a message on CIRCLE2, one starting token, and a mark feeding CIRCLE1.
struct ThreadedRun {
  explicit ThreadedRun(bool messageOnArrival = false) {
    Settings = DefaultSettings();
    SetClock(std::make_shared<FixedClock>(1000));
    auto& mark = build.Add(kMark);
    auto& c1 = build.Add(kCircle);
    auto& p1 = build.Add(kPerexod);
    auto& c2 = build.Add(kCircle, 0, Header("C2"));
    auto& p2 = build.Add(kPerexod);
    build.Arc(mark, c1);
    build.Chain({&c1, &p1, &c2, &p2});
    std::vector<Procedure> procedures;
    if (messageOnArrival) procedures.push_back({Header("C2"), {"ShowMessage := arrived;"}});
    unit = MakeUnit({"CreateFishka_One := CIRCLE1;"}, procedures);
  }
  ~ThreadedRun() { SetClock(nullptr); }

  void Start(int takts, bool continuous) {
    source = std::make_unique<FixedUnitSource>(unit);
    RunRequest request;
    request.RunLength = takts;
    request.modelName = "threads";
    request.continuousAtStart = continuous;
    request.taktsPerSecond = taktsPerSecond;
    request.paceClock = pace;
    request.history = history;
    run = std::make_unique<TRunHeard>(net, *source, view, request);
    run->Start();
  }
  // What the view does after RunFinished: join the thread, then release the run's data.
  void Close() {
    ASSERT_TRUE(view.WaitFor([&] { return view.finished > 0; })) << "the run never finished";
    run->Join();
    (void)run->EndRunView();
    EXPECT_EQ(run->Tokens().TokenCount(), 0);
    EXPECT_EQ(view.Get([&] { return view.finished; }), 1);
  }

  Net net;
  NetBuilder build{net};
  UnitText unit;
  ThreadedView view;
  std::unique_ptr<FixedUnitSource> source;
  std::unique_ptr<TRunHeard> run;
  int taktsPerSecond = 0;
  std::shared_ptr<PaceClock> pace;
  std::optional<HistoryLimits> history;
};

// A view's thread reads the snapshots (the latest, earlier ones, every token of them) while the
// run records a snapshot after every takt and lets the earliest go.
TEST(RunThreads, SnapshotsAreReadWhileTheRunRecordsThem) {
  ThreadedRun r;
  r.history = HistoryLimits{3, kHistoryMemoryCap};
  constexpr int kTakts = 300;
  r.Start(kTakts, /*continuous=*/true);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  // Reads for as long as the run lasts, and once more after it on a loaded machine, where the
  // run may be over before this thread is first scheduled.
  std::thread reader([&] {
    do {
      const RunHistory* history = r.run->History();
      const auto latest = history->Latest();
      if (!latest) continue;
      for (const TokenFields& token : latest->Tokens()) EXPECT_FALSE(token.NamePosicii.empty());
      if (const auto earlier = history->At(latest->Takt() - 2)) {
        EXPECT_EQ(earlier->Takt(), latest->Takt() - 2);
      }
      ++reads;
    } while (!done.load() || reads.load() == 0);
  });
  const bool finished = r.view.WaitFor([&] { return r.view.finished > 0; });
  done = true;
  reader.join();
  ASSERT_TRUE(finished);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(r.run->History()->Latest()->Takt(), kTakts);
  EXPECT_EQ(r.run->History()->Count(), 4u);
  r.Close();
}

// At one takt a second, on a clock that only the test moves, the run waits before takt 2 for
// its time. Each key must act on that wait at once, the clock standing still.
TEST(RunThreads, KeysAnswerAtOnceWhileTheRunWaitsForItsPace) {
  enum class Key { Esc, F3, Space, Faster };
  for (const Key key : {Key::Esc, Key::F3, Key::Space, Key::Faster}) {
    ThreadedRun r;
    auto clock = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Held);
    r.pace = clock;
    r.taktsPerSecond = 1;
    r.Start(5, /*continuous=*/true);
    ASSERT_TRUE(clock->AwaitWait(1));
    EXPECT_EQ(clock->Deadline(), 1s);
    EXPECT_EQ(r.view.Get([&] { return r.view.lastTakt; }), 1);
    switch (key) {
      case Key::Esc:
        r.run->Stop();
        r.Close();
        EXPECT_EQ(r.view.end, RunEnd::Stopped);
        EXPECT_EQ(r.view.endTakt, 1);
        break;
      case Key::F3:
        r.run->ToggleContinuousRun();
        ASSERT_TRUE(r.view.WaitFor([&] { return r.view.pausedAt == 2; }));
        EXPECT_EQ(r.view.lastTakt, 1);
        r.run->Stop();
        r.Close();
        break;
      case Key::Space:
        // The next takt starts now; before takt 3 the run waits one interval from that start.
        r.run->Resume();
        ASSERT_TRUE(clock->AwaitWait(2));
        EXPECT_EQ(r.view.Get([&] { return r.view.lastTakt; }), 2);
        EXPECT_EQ(clock->Deadline(), 1s);
        r.run->Stop();
        r.Close();
        break;
      case Key::Faster:
        // The wait under way takes the new interval from the same start.
        r.run->SetTaktsPerSecond(4);
        ASSERT_TRUE(clock->AwaitWait(2));
        EXPECT_EQ(clock->Deadline(), 250ms);
        clock->Advance(250ms);
        ASSERT_TRUE(clock->AwaitWait(3));
        EXPECT_EQ(r.view.Get([&] { return r.view.lastTakt; }), 2);
        EXPECT_EQ(clock->Deadline(), 500ms);
        r.run->Stop();
        r.Close();
        break;
    }
    EXPECT_EQ(clock->Elapsed(), key == Key::Faster ? 250ms : 0ns) << int(key);
  }
}

TEST(RunThreads, StopDuringAShowMessageEndsTheRunAtTheNextTaktStart) {
  ThreadedRun r(/*messageOnArrival=*/true);
  r.view.holdMessages = true;
  r.Start(50, /*continuous=*/true);
  ASSERT_TRUE(r.view.WaitFor([&] { return r.view.messages == 1; }));
  const int taktOfMessage = r.run->CurrentTakt();
  r.run->Stop();  // Esc while the box is open
  EXPECT_FALSE(r.run->Ended());
  r.view.ReleaseOneMessage();  // the user presses OK
  r.Close();
  EXPECT_EQ(r.view.end, RunEnd::Stopped);
  // The takt of the message is finished, and no other is begun.
  EXPECT_EQ(r.view.endTakt, taktOfMessage);
  EXPECT_EQ(r.view.lastTakt, taktOfMessage);
}

TEST(RunThreads, TheTokensAreReadWhileAMessageOfTheTaktIsOpen) {
  // The run holds the token layer through its takt; a box it waits for lets go of it.
  ThreadedRun r(/*messageOnArrival=*/true);
  r.view.holdMessages = true;
  r.Start(50, /*continuous=*/true);
  ASSERT_TRUE(r.view.WaitFor([&] { return r.view.messages == 1; }));
  {
    auto lock = r.run->Tokens().TryLockForReading(kPatience);
    EXPECT_TRUE(lock.owns_lock()) << "the run kept the tokens while its message was open";
    EXPECT_GT(r.run->Tokens().VisibleCount(), 0);
  }
  r.run->Stop();
  r.view.ReleaseOneMessage();
  r.Close();
  EXPECT_EQ(r.view.end, RunEnd::Stopped);
}

TEST(RunThreads, CloseWhilePausedEndsWithoutAnotherTakt) {
  for (const int pausedBefore : {1, 2, 5}) {
    ThreadedRun r;
    std::atomic<int> resumes{0};
    // Resume from the view's thread until the run waits before `pausedBefore`, then stay.
    r.view.onPaused = [&](int takt) {
      if (takt < pausedBefore) {
        ++resumes;
        r.run->Resume();
      }
    };
    r.Start(10, /*continuous=*/false);
    ASSERT_TRUE(r.view.WaitFor([&] { return r.view.pausedAt == pausedBefore; }));
    r.run->Stop();
    r.Close();
    EXPECT_EQ(r.view.end, RunEnd::Stopped) << pausedBefore;
    EXPECT_EQ(r.view.endTakt, pausedBefore - 1) << pausedBefore;
    EXPECT_EQ(r.view.lastTakt, pausedBefore - 1) << pausedBefore;
    EXPECT_EQ(resumes.load(), pausedBefore - 1);
  }
}

TEST(RunThreads, ResumeSpamFromTwoThreadsRunsEveryTaktOnceAndEnds) {
  ThreadedRun r;
  constexpr int kTakts = 200;
  r.Start(kTakts, /*continuous=*/false);
  std::atomic<bool> done{false};
  auto spam = [&] {
    while (!done.load()) r.run->Resume();
  };
  std::thread first(spam), second(spam);
  const bool finished = r.view.WaitFor([&] { return r.view.finished > 0; });
  done = true;
  first.join();
  second.join();
  ASSERT_TRUE(finished);
  r.Close();
  EXPECT_EQ(r.view.end, RunEnd::Completed);
  EXPECT_EQ(r.view.endTakt, kTakts);
  // Every takt was paused for once, and none was run twice or skipped.
  EXPECT_EQ(r.view.pauses, kTakts);
  EXPECT_EQ(r.view.lastTakt, kTakts);
}

TEST(RunThreads, F3TogglesAndResumesAtRandomMomentsNeverLoseTheRun) {
  ThreadedRun r;
  constexpr int kTakts = 300;
  r.Start(kTakts, /*continuous=*/false);
  std::atomic<bool> done{false};
  std::thread toggler([&] {
    for (int i = 0; !done.load(); ++i) {
      r.run->ToggleContinuousRun();
      if (i % 3 == 0) std::this_thread::yield();
    }
  });
  std::thread resumer([&] {
    while (!done.load()) r.run->Resume();
  });
  const bool finished = r.view.WaitFor([&] { return r.view.finished > 0; });
  done = true;
  toggler.join();
  resumer.join();
  ASSERT_TRUE(finished);
  r.Close();
  EXPECT_EQ(r.view.end, RunEnd::Completed);
  EXPECT_EQ(r.view.lastTakt, kTakts);
  EXPECT_LE(r.view.pauses, kTakts);
}

TEST(RunThreads, StopRacingResumesEndsTheRunOnce) {
  for (int round = 0; round < 20; ++round) {
    ThreadedRun r;
    // Far more takts than can pass before the stop below.
    r.Start(1'000'000, /*continuous=*/false);
    std::atomic<bool> done{false};
    std::thread resumer([&] {
      while (!done.load()) r.run->Resume();
    });
    ASSERT_TRUE(r.view.WaitFor([&] { return r.view.lastTakt >= round % 5; }));
    r.run->Stop();
    r.run->Stop();  // Esc and F11 pressed together
    r.Close();
    done = true;
    resumer.join();
    EXPECT_EQ(r.view.end, RunEnd::Stopped) << round;
    EXPECT_LT(r.view.endTakt, 1'000'000) << round;
  }
}

TEST(RunThreads, DroppingTheRunWhileItWaitsStopsAndJoinsItsThread) {
  ThreadedRun paused;
  paused.Start(10, /*continuous=*/false);
  ASSERT_TRUE(paused.view.WaitFor([&] { return paused.view.pausedAt == 1; }));
  paused.run.reset();
  EXPECT_EQ(paused.view.Get([&] { return paused.view.finished; }), 1);
  EXPECT_EQ(paused.view.Get([&] { return paused.view.end; }), RunEnd::Stopped);

  ThreadedRun inMessage(/*messageOnArrival=*/true);
  inMessage.view.holdMessages = true;
  inMessage.Start(50, /*continuous=*/true);
  ASSERT_TRUE(inMessage.view.WaitFor([&] { return inMessage.view.messages == 1; }));
  // The box is answered from another thread while the run object goes away on this one.
  std::thread answer([&] {
    std::this_thread::sleep_for(20ms);
    inMessage.view.ReleaseOneMessage();
  });
  inMessage.run.reset();
  answer.join();
  EXPECT_EQ(inMessage.view.Get([&] { return inMessage.view.finished; }), 1);
}

}  // namespace
}  // namespace kaldo::test
