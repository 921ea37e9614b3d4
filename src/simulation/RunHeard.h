#pragma once
// A run of a model: set-up, the takt loop on its own thread, pause / resume / stop, and the
// data steps of closing the run's view.
//
// Use (GUI or headless):
//   TRunHeard run(net, unit, view, {runLength, modelName, statisticsPath});
//   run.Start();                 // the thread starts at once
//   ... view calls Resume / ToggleContinuousRun / Stop from its thread ...
//   ... RunFinished arrives through the view ...
//   run.Join();                  // the thread is gone; the tokens are no longer touched
//   run.EndRunView();            // tokens released, statistics file written
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/RandomGenerator.h"
#include "script/UnitText.h"
#include "simulation/PaceClock.h"
#include "simulation/RunHistory.h"
#include "simulation/RunMeasures.h"
#include "simulation/RunView.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

class RunEngine;

// The message of a run that ran out of memory in that takt (0: before the first one).
std::string OutOfMemoryText(int takt);

struct RunRequest {
  int RunLength = 1;       // takts to run, > 0
  std::string modelName;   // the working area's caption (Windows-1251): names the statistics file
  // Where the statistics file goes; empty: the data folder + modelName + "stat.txt".
  std::filesystem::path statisticsPath;
  bool continuousAtStart = false;  // ContinuousRun when the run starts (off for the GUI)
  // The clock the run's own random generator reseeds from; null: the run draws from the process
  // generator on the process-wide clock (one run at a time, as in the desktop program).
  std::shared_ptr<Clock> clock;
  // The values the run follows; none: the process-wide Settings as they are at the start.
  std::optional<TSettings> settings;
  // The most takts per second of continuous running; 0: as fast as possible.
  int taktsPerSecond = 0;
  // What the speed is kept with; null: the steady clock.
  std::shared_ptr<PaceClock> paceClock;
  // Snapshots after set-up and after each takt, for looking back; none: no snapshots are taken.
  std::optional<HistoryLimits> history;
  bool measures = true;            // off: nothing is measured (to measure what measuring costs)
  // Called once by EndRunView, in the closing thread, with the measures up to the last
  // completed takt and how the run ended.
  std::function<void(const RunResults&)> resultsAtEnd;
};

class TRunHeard {
 public:
  // The net, the unit source and the view must outlive the run object.
  TRunHeard(Net& net, const UnitSource& unit, RunView& view, RunRequest request);
  ~TRunHeard();  // stops and joins a thread still running
  TRunHeard(const TRunHeard&) = delete;
  TRunHeard& operator=(const TRunHeard&) = delete;

  // Starts the run's thread (Execute). When no thread can be made the run ends at once:
  // RunFinished(ExpressionError) with RunFailureKind::Memory, from the calling thread.
  void Start();
  // The run's body; Start runs it on the thread. Returns when the run has ended.
  void Execute();

  // Any thread, any moment.
  void SetContinuousRun(bool on);
  void ToggleContinuousRun();
  bool ContinuousRun() const;
  // Wakes a run paused before a takt, or waiting for its time at a limited speed (the takt then
  // starts at once); dropped otherwise.
  void Resume();
  // ContinuousRun off and the run ends: at once when paused, at the next takt start otherwise.
  void Stop();
  // The speed of continuous running, in takts per second (0: no limit). A change counts at once,
  // also for a wait under way, which then counts from the same takt start.
  void SetTaktsPerSecond(int taktsPerSecond);
  int TaktsPerSecond() const { return speed_.load(); }

  // Waits until the thread has ended (nothing when it was never started).
  void Join();
  bool Ended() const { return ended_.load(); }
  RunEnd Outcome() const;
  // How it failed, when Outcome() is RunEnd::ExpressionError; known before RunFinished is called.
  RunFailureKind Failure() const { return failure_; }
  int CurrentTakt() const { return currentTakt_.load(); }
  int RunLength() const { return request_.RunLength; }

  // The data steps of closing the view, after Join, in the closing thread: every token
  // released, TokenCount 0, the statistics file moved into place (when the log is on), the
  // procedure table released. Returns the error message (Windows-1251) when the statistics file
  // could not be written (or memory ran out); the other steps happen all the same. Runs once;
  // later calls do nothing.
  std::optional<std::string> EndRunView();

  // What the run measured so far: after RunFinished, up to its last completed takt.
  const RunMeasures& Measures() const;
  // The measures with how the run ended (after RunFinished).
  RunResults Results() const;

  // The run's tokens, for the view.
  TokenLayer& Tokens();
  const TokenLayer& Tokens() const;
  // The last ShowMessage text.
  std::string RunMessage() const;
  bool StatLogOn() const;
  // Where EndRunView writes the statistics file.
  std::filesystem::path StatisticsPath() const;
  // The snapshots of the run's takts, when the request asked for them; null otherwise.
  const RunHistory* History() const { return history_.get(); }

  // Engine-side control, used by Stop_ped and Run_ned and by the takt loop.
  bool StopRequested() const { return stopRequested_.load(); }

  // The engine, for tests of single rules and for kaldo-cli prepare.
  RunEngine& Engine();
  // The generator the run's expressions and random choices draw from.
  RandomGenerator& Random() { return *random_; }

 private:
  // The last call of a run: the outcome recorded, then RunFinished.
  void Finish(RunEnd end, int takt, const std::string& errorText);
  // The start of a takt: the wait of a limited speed, then the pause while ContinuousRun is off.
  // Returns false when the run is to stop.
  bool WaitBeforeTakt(int takt);
  bool WaitForPace();
  bool WaitForResume(int takt);
  // A snapshot of the state after `takt`, when the run keeps them.
  void RecordHistory(int takt, bool complete);

  RunView& view_;
  RunRequest request_;
  std::unique_ptr<RandomGenerator> ownRandom_;  // when the request gives a clock
  RandomGenerator* random_ = nullptr;
  std::unique_ptr<RunEngine> engine_;
  std::thread thread_;
  std::atomic<bool> continuousRun_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> currentTakt_{0};
  std::mutex pauseMutex_;
  std::condition_variable pauseSignal_;
  bool waiting_ = false;   // guarded by pauseMutex_
  bool resumed_ = false;   // guarded by pauseMutex_
  bool speedChanged_ = false;  // guarded by pauseMutex_
  std::atomic<int> speed_{0};
  std::shared_ptr<PaceClock> pace_;
  std::optional<PaceClock::TimePoint> lastTaktStart_;  // the run's thread only
  std::unique_ptr<RunHistory> history_;
  bool closed_ = false;
  RunEnd outcome_ = RunEnd::Completed;  // written before ended_ is set
  RunFailureKind failure_ = RunFailureKind::None;
  Net& net_;
};

}  // namespace kaldo
