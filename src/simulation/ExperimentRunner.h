#pragma once
// The runs of an experiment carried out J at a time, each on a worker thread of its own, each
// an independent run (its own net, clock, random generator, settings and measures). The caller
// starts the runner and polls it (Done, Ended) from its own thread; Cancel, from any thread,
// takes no further run and stops those under way, which are then dropped: only runs carried to
// their end are kept. A run that ends with an expression error, a limit or out of memory is
// such a run, with its end in its row; the others go on.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simulation/ExperimentSetup.h"

namespace kaldo {

// The processor cores this process may run on (its affinity, as a batch system sets it); at
// least 1.
int AvailableCores();

// Told on a worker thread after every run carried to its end: the runs done so far (each
// count once, rising, though two workers may tell theirs in either order) and the total.
using ExperimentProgress = std::function<void(std::size_t done, std::size_t total)>;
// Told once, on the thread of the last worker to end, when every worker has ended.
using ExperimentEnded = std::function<void()>;

class ExperimentRunner {
 public:
  // Runs `runs` of the setup, `jobs` (>= 1) at a time. The setup must outlive the runner.
  ExperimentRunner(const ExperimentSetup& setup, RunRange runs, int jobs);
  ~ExperimentRunner();  // cancels and waits for the workers
  ExperimentRunner(const ExperimentRunner&) = delete;
  ExperimentRunner& operator=(const ExperimentRunner&) = delete;

  // Before Start: whom to tell of each finished run and of the end (a GUI posts both on to its
  // own thread).
  void SetProgress(ExperimentProgress progress) { progress_ = std::move(progress); }
  void SetEnded(ExperimentEnded ended) { ended_ = std::move(ended); }

  // Starts the workers and returns at once. "" or the reason no worker could be started (the
  // runner has then ended with nothing done); fewer workers than asked for carry on.
  std::string Start();
  // Any thread, any moment.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }
  // Every worker has ended (all runs done, or cancelled and stopped).
  bool Ended() const { return running_.load() == 0; }
  void Join();

  std::size_t Total() const { return runs_.Count(); }
  // Runs carried to their end so far.
  std::size_t Done() const { return done_.load(); }
  // Of those, the runs that read the clock more often than ClockStep.
  std::size_t Overlaps() const { return overlaps_.load(); }
  // The records of the runs carried to their end, in run order (after Join: every one).
  std::vector<RunRecord> Records() const;

 private:
  void Work(std::size_t worker);
  void WorkerEnded();

  const ExperimentSetup& setup_;
  RunRange runs_;
  int jobs_;
  std::atomic<std::size_t> next_{0};  // the next run to take, from 0 within runs_
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> overlaps_{0};
  std::atomic<int> running_{0};
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  std::vector<std::optional<RunRecord>> records_;     // guarded by mutex_; by place in runs_
  std::vector<std::unique_ptr<RunStopper>> stoppers_;  // one per worker, made before they start
  std::vector<std::thread> threads_;
  ExperimentProgress progress_;
  ExperimentEnded ended_;
};

}  // namespace kaldo
