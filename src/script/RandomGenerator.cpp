#include "script/RandomGenerator.h"

#include <atomic>

#include "script/Clock.h"

namespace kaldo {

namespace {

std::atomic<std::uint32_t>& Seed() {
  static std::atomic<std::uint32_t> seed{0};
  return seed;
}

}  // namespace

// The seed is one value read and written whole; nothing else is ordered by it.
std::uint32_t RandomSeed() { return Seed().load(std::memory_order_relaxed); }

void SetRandomSeed(std::uint32_t seed) { Seed().store(seed, std::memory_order_relaxed); }

void ReseedRandomGenerator() {
  // The seed is 32 bits wide: a clock reading beyond that range is taken modulo 2^32.
  SetRandomSeed(static_cast<std::uint32_t>(ReadCurrentClock()));
}

std::uint64_t DrawRandom(std::uint64_t range) {
  auto& seed = Seed();
  std::uint32_t current = seed.load();
  std::uint32_t next = 0;
  do {
    next = current * kRandomMultiplier + kRandomIncrement;  // unsigned: wraps modulo 2^32
  } while (!seed.compare_exchange_weak(current, next));
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(range) * next) >> 32);
}

}  // namespace kaldo
