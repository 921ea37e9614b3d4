#pragma once
// The time of day that reseeds the random generator. A run reads the clock it was given, or else
// the one process-wide clock, so that tests, `kaldo-cli --clock MS` and the replications of an
// experiment make runs reproducible.
#include <atomic>
#include <cstdint>
#include <memory>

namespace kaldo {

inline constexpr std::int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

class Clock {
 public:
  virtual ~Clock() = default;
  // ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds of the UTC time of day.
  virtual std::int64_t MillisecondsSinceMidnightUtc() = 0;
};

// The real clock.
class SystemClock final : public Clock {
 public:
  std::int64_t MillisecondsSinceMidnightUtc() override;
};

// Gives start + k at its k-th reading (k from 0); safe to read from several threads.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t start) : start_(start) {}
  std::int64_t MillisecondsSinceMidnightUtc() override;
  // How many readings have been taken so far.
  std::int64_t Readings() const { return readings_.load(); }

 private:
  std::int64_t start_;
  std::atomic<std::int64_t> readings_{0};
};

// The process-wide clock; the system clock until SetClock installs another. A null pointer
// restores the system clock.
void SetClock(std::shared_ptr<Clock> clock);
std::shared_ptr<Clock> CurrentClock();
// One reading of the process-wide clock: CurrentClock()->MillisecondsSinceMidnightUtc() without
// the lock and the shared count while the clock stays the same (a run reads it at every
// transition visit).
std::int64_t ReadCurrentClock();

}  // namespace kaldo
