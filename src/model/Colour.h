#pragma once
#include <cstdint>

namespace kaldo {

// A colour value: red + 256 * green + 65536 * blue; 0x80000000 + n for system colour n;
// 0x1FFFFFFF for "clNone".
using Colour = std::uint32_t;

inline constexpr Colour kColourBlack = 0x000000;
inline constexpr Colour kColourNone = 0x1FFFFFFF;

}  // namespace kaldo
