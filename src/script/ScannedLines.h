#pragma once
// A statement list with a glance at each line: the characters it holds (Latin letters folded)
// and which words of the passes stand in it anywhere (the twelve operation names of expressions,
// "if", "then" and "else" without regard to case, "};"). A pass or look-up that asks a dozen
// names of a short list looks into the lines that can hold a name only, and a glance that says
// "not there" is always right: every change of a line goes through Set or Edit and Rescan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/UnitText.h"

namespace kaldo {

// The characters of a text, Latin letters folded, as 64 bits (a character's code modulo 64):
// a text holds `name` somewhere (Latin case folded) only when its set holds every bit of name's.
using CharSet = std::uint64_t;
CharSet CharsOf(std::string_view text);
inline bool MayHold(CharSet text, CharSet name) { return (text & name) == name; }

// Bits of LineGlance::words: bit k for OperationNames[k], then the words of if statements.
inline constexpr std::uint16_t kGlanceIf = 1u << 12;
inline constexpr std::uint16_t kGlanceThen = 1u << 13;
inline constexpr std::uint16_t kGlanceElse = 1u << 14;
inline constexpr std::uint16_t kGlanceEndOfIf = 1u << 15;

struct LineGlance {
  CharSet chars = 0;
  std::uint16_t words = 0;
  bool operator==(const LineGlance&) const = default;
};
LineGlance GlanceAt(std::string_view line);

class ScannedLines {
 public:
  ScannedLines() = default;
  explicit ScannedLines(UnitText lines);

  // Becomes a copy of `other`, reusing its own room (no allocation once it has held as much).
  void Assign(const ScannedLines& other);

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  const LineGlance& Glance(std::size_t i) const { return glances_[i]; }
  const UnitText& Lines() const { return lines_; }
  UnitText TakeLines();

  void Set(std::size_t i, std::string_view text);
  // A line to change in place; Rescan(i) once it is changed.
  std::string& Edit(std::size_t i) { return lines_[i]; }
  void Rescan(std::size_t i) { glances_[i] = GlanceAt(lines_[i]); }

  // The first line from `from` on whose glance has any of `words`; size() when none.
  std::size_t NextHolding(std::uint16_t words, std::size_t from = 0) const;

 private:
  UnitText lines_;
  std::vector<LineGlance> glances_;
};

}  // namespace kaldo
