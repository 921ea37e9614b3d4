#pragma once
// A pace clock for tests, so that the speed of continuous running is seen without waiting for
// it. Jumping: every wait of the run moves the time straight to its deadline (unless the run is
// woken first), so the takts' start times are what the speed makes them. Held: the time moves
// only when the test advances it, and the run waits meanwhile, so the test can act while the
// run waits for its next takt.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "simulation/PaceClock.h"

namespace kaldo::test {

class ManualPaceClock final : public PaceClock {
 public:
  enum class Mode { Jumping, Held };
  explicit ManualPaceClock(Mode mode) : mode_(mode) {}

  TimePoint Now() override { return TimePoint(std::chrono::nanoseconds(now_.load())); }

  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                 const std::function<bool()>& woken) override {
    const std::int64_t until = deadline.time_since_epoch().count();
    if (mode_ == Mode::Jumping) {
      if (woken()) return true;
      if (now_.load() < until) now_.store(until);
      return false;
    }
    runMutex_.store(lock.mutex());
    runSignal_.store(&signal);
    {
      std::lock_guard note(mutex_);
      deadline_ = until;
      ++waits_;
      waiting_ = true;
    }
    changed_.notify_all();
    signal.wait(lock, [&] { return woken() || now_.load() >= until; });
    {
      std::lock_guard note(mutex_);
      waiting_ = false;
    }
    changed_.notify_all();
    return woken();
  }

  // Time since the clock's start.
  std::chrono::nanoseconds Elapsed() const { return std::chrono::nanoseconds(now_.load()); }

  // Jumping or held: moves the time on by `step` and wakes a run waiting for it.
  void Advance(std::chrono::nanoseconds step) {
    now_.fetch_add(step.count());
    // Under the run's own lock, so that a run about to wait cannot miss the change.
    if (std::mutex* run = runMutex_.load()) {
      std::lock_guard wake(*run);
      runSignal_.load()->notify_all();
    }
  }

  // Held: waits (at most `patience`) until the run has begun its wait number `count` (counting
  // from 1); true when it has. Then Deadline() is its deadline since the clock's start. This
  // blocks the calling thread: a GUI thread that serves the run's calls polls Waits() instead.
  bool AwaitWait(int count, std::chrono::seconds patience = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return waits_ >= count; });
  }
  // Held: whether the run is inside a wait now.
  bool Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // Held: the deadline of the last wait begun, since the clock's start.
  std::chrono::nanoseconds Deadline() {
    std::lock_guard lock(mutex_);
    return std::chrono::nanoseconds(deadline_);
  }
  // Held: how many waits the run has begun.
  int Waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  const Mode mode_;
  std::atomic<std::int64_t> now_{0};
  std::atomic<std::mutex*> runMutex_{nullptr};
  std::atomic<std::condition_variable*> runSignal_{nullptr};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t deadline_ = 0;  // guarded by mutex_
  int waits_ = 0;              // guarded by mutex_
  bool waiting_ = false;       // guarded by mutex_
};

}  // namespace kaldo::test
