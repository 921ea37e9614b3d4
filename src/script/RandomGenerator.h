#pragma once
// The random generator shared by the "rnd" function of expressions and the engine's random
// choices within one run: a 32-bit seed stepped by a linear congruence, reseeded from a clock.
// A run owns one (TRunHeard::Random); the process keeps one more on the process-wide clock for
// what runs outside a run (kaldo-cli pass and prepare) and for runs given no clock of their own.
#include <atomic>
#include <cstdint>
#include <memory>

#include "script/Clock.h"

namespace kaldo {

inline constexpr std::uint32_t kRandomMultiplier = 134775813u;
inline constexpr std::uint32_t kRandomIncrement = 1u;

class RandomGenerator {
 public:
  // Reseeds from `clock`; null: from the process-wide clock as it is at each reading.
  explicit RandomGenerator(std::shared_ptr<Clock> clock = nullptr) : clock_(std::move(clock)) {}
  RandomGenerator(const RandomGenerator&) = delete;
  RandomGenerator& operator=(const RandomGenerator&) = delete;

  std::uint32_t Seed() const { return seed_.load(); }
  void SetSeed(std::uint32_t seed) { seed_.store(seed); }
  // Sets the seed to the clock's milliseconds since midnight (UTC); one clock reading.
  void Reseed();
  // seed := seed * 134775813 + 1 (mod 2^32); yields (range * seed) div 2^32, the product taken
  // exactly, so 0 <= value < range, and 0 when range is 0.
  std::uint64_t Draw(std::uint64_t range);

 private:
  std::shared_ptr<Clock> clock_;
  std::atomic<std::uint32_t> seed_{0};
};

// The process's own generator, on the process-wide clock.
RandomGenerator& ProcessRandomGenerator();

// The process generator's seed, reseed and draw.
inline std::uint32_t RandomSeed() { return ProcessRandomGenerator().Seed(); }
inline void SetRandomSeed(std::uint32_t seed) { ProcessRandomGenerator().SetSeed(seed); }
inline void ReseedRandomGenerator() { ProcessRandomGenerator().Reseed(); }
inline std::uint64_t DrawRandom(std::uint64_t range) { return ProcessRandomGenerator().Draw(range); }

}  // namespace kaldo
