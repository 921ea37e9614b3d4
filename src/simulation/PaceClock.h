#pragma once
// The clock that paces continuous running at a limited speed. It is not the time-of-day clock
// that reseeds the random generator: waiting for the next takt must not change a run's random
// choices, and tests replace this clock to see the time between takts without waiting for it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kaldo {

class PaceClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PaceClock() = default;
  virtual TimePoint Now() = 0;
  // As condition_variable::wait_until with a predicate: `lock` holds `signal`'s mutex; returns
  // true as soon as `woken` holds, false once the clock has reached `deadline` without it.
  // Whoever makes `woken` true does so under that mutex and notifies `signal`.
  virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                         TimePoint deadline, const std::function<bool()>& woken) = 0;
};

// The real clock: std::chrono::steady_clock.
class SteadyPaceClock final : public PaceClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal, TimePoint deadline,
                 const std::function<bool()>& woken) override {
    return signal.wait_until(lock, deadline, woken);
  }
};

// The time from one takt's start to the next at `taktsPerSecond` (> 0).
inline std::chrono::nanoseconds TaktInterval(int taktsPerSecond) {
  return std::chrono::nanoseconds(1'000'000'000LL / taktsPerSecond);
}

}  // namespace kaldo
