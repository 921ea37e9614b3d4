#include "script/Clock.h"

#include <chrono>
#include <mutex>

namespace kaldo {

std::int64_t SystemClock::MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  // system_clock counts UTC time without leap seconds, so whole days divide it exactly.
  const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const auto ofDay = sinceEpoch % kMillisecondsPerDay;
  return ofDay < 0 ? ofDay + kMillisecondsPerDay : ofDay;
}

std::int64_t FixedClock::MillisecondsSinceMidnightUtc() {
  // Counted on from the largest start the count wraps round, as the 32-bit seed it feeds does.
  const auto k = static_cast<std::uint64_t>(readings_.fetch_add(1));
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(start_) + k);
}

namespace {

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Clock>& ProcessClock() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

// Rises with every SetClock, so that a thread knows when the clock it keeps is no longer the one.
std::atomic<std::uint64_t>& ClockGeneration() {
  static std::atomic<std::uint64_t> generation{1};
  return generation;
}

}  // namespace

void SetClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(ClockMutex());
  ProcessClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
  ClockGeneration().fetch_add(1, std::memory_order_release);
}

std::int64_t ReadCurrentClock() {
  thread_local std::uint64_t seen = 0;
  thread_local std::shared_ptr<Clock> kept;
  const std::uint64_t generation = ClockGeneration().load(std::memory_order_acquire);
  if (generation != seen) {
    kept = CurrentClock();
    seen = generation;
  }
  return kept->MillisecondsSinceMidnightUtc();
}

std::shared_ptr<Clock> CurrentClock() {
  std::lock_guard lock(ClockMutex());
  return ProcessClock();
}

}  // namespace kaldo
