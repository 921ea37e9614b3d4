#pragma once
// Colour identifiers ("clRed", "clBtnFace", "clNone", ...) as model files, the settings file and
// the object inspector hold colours.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/Colour.h"

namespace kaldo {

inline constexpr Colour kSystemColourBase = 0x80000000;
inline constexpr int kSystemColourCount = 25;

struct ColourIdent {
  Colour value;
  std::string_view name;
};

// The sixteen plain colours, in the order of the colour chooser (black first, white last).
std::span<const ColourIdent> PlainColours();
// Every identifier: the plain colours, "clNone", then the 25 system colours in index order.
std::span<const ColourIdent> AllColourIdents();

// The colour of an identifier, matched without regard to (Latin) letter case; empty for a text
// that is no identifier (a number among them).
std::optional<Colour> ColourOfIdent(std::string_view ident);
// The identifier whose value is exactly `colour`; empty when none has it.
std::optional<std::string_view> IdentOfColour(Colour colour);

// Reading rule of the files: the identifier's colour, or `fallback` for any other text.
Colour ColourOrFallback(std::string_view ident, Colour fallback);
// Writing rule of the files: the identifier of the exact value, or `fallbackIdent`.
std::string_view IdentOrFallback(Colour colour, std::string_view fallbackIdent);

// Plain colour from its parts: red + 256 * green + 65536 * blue.
constexpr Colour RgbColour(int red, int green, int blue) {
  return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
         (static_cast<Colour>(blue) << 16);
}

inline constexpr Colour kColourRed = RgbColour(255, 0, 0);
inline constexpr Colour kColourWhite = RgbColour(255, 255, 255);
inline constexpr Colour kColourBlue = RgbColour(0, 0, 255);
inline constexpr Colour kColourGreen = RgbColour(0, 128, 0);
inline constexpr Colour kColourBtnFace = kSystemColourBase + 15;

}  // namespace kaldo
