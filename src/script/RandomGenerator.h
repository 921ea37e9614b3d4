#pragma once
// The one process-wide random generator, shared by the "rnd" function of expressions and the
// engine's random choices: a 32-bit seed stepped by a linear congruence, reseeded from the clock.
#include <cstdint>

namespace kaldo {

inline constexpr std::uint32_t kRandomMultiplier = 134775813u;
inline constexpr std::uint32_t kRandomIncrement = 1u;

std::uint32_t RandomSeed();
void SetRandomSeed(std::uint32_t seed);

// Sets the seed to the current clock's milliseconds since midnight (UTC); one clock reading.
void ReseedRandomGenerator();

// seed := seed * 134775813 + 1 (mod 2^32); yields (range * seed) div 2^32, the product taken
// exactly, so 0 <= value < range, and 0 when range is 0.
std::uint64_t DrawRandom(std::uint64_t range);

}  // namespace kaldo
