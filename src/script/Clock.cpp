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

}  // namespace

void SetClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(ClockMutex());
  ProcessClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::shared_ptr<Clock> CurrentClock() {
  std::lock_guard lock(ClockMutex());
  return ProcessClock();
}

}  // namespace kaldo
