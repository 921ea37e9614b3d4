#include "script/RandomGenerator.h"

namespace kaldo {

void RandomGenerator::Reseed() {
  const std::int64_t reading = clock_ ? clock_->MillisecondsSinceMidnightUtc() : ReadCurrentClock();
  // The seed is 32 bits wide: a clock reading beyond that range is taken modulo 2^32.
  SetSeed(static_cast<std::uint32_t>(reading));
}

std::uint64_t RandomGenerator::Draw(std::uint64_t range) {
  std::uint32_t current = seed_.load();
  std::uint32_t next = 0;
  do {
    next = current * kRandomMultiplier + kRandomIncrement;  // unsigned: wraps modulo 2^32
  } while (!seed_.compare_exchange_weak(current, next));
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(range) * next) >> 32);
}

RandomGenerator& ProcessRandomGenerator() {
  static RandomGenerator generator;
  return generator;
}

}  // namespace kaldo
