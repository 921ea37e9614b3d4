/*
 * Scans statement lines for their folded characters and for the words the passes ask about, and
 * keeps the result beside each line. GlanceAt does the scan with a word table built on first use;
 * the constructor, Set and Rescan call it, while Assign copies glances already made. Lines and
 * glances are parallel lists, so a line changed through Edit has an outdated glance until Rescan
 * is called for it.
 */
#include "script/ScannedLines.h"

#include <array>

#include "script/Conditions.h"
#include "script/Expressions.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

struct GlanceWord {
  std::string_view text;  // folded
  std::uint16_t bit;
};

// The words a glance looks for, by their first (folded) character.
struct GlanceTable {
  std::array<std::vector<GlanceWord>, 256> byFirst;
  std::array<bool, 256> startsWord{};
  GlanceTable() {
    auto add = [this](std::string_view word, std::uint16_t bit) {
      const auto first = static_cast<unsigned char>(FoldLatin(word.front()));
      byFirst[first].push_back({word, bit});
      startsWord[first] = true;
    };
    // The operation names take the bits from 0 up, so there may be twelve at most: bit 12 is
    // already kGlanceIf.
    for (std::size_t k = 0; k < OperationNames.size(); ++k)
      add(OperationNames[k], static_cast<std::uint16_t>(1u << k));
    add(kIfWord, kGlanceIf);
    add(kThenWord, kGlanceThen);
    add(kElseWord, kGlanceElse);
    add(kEndOfIf, kGlanceEndOfIf);
  }
};

const GlanceTable& Table() {
  static const GlanceTable table;
  return table;
}

// Codes 64 apart share a bit: "a" (97) and "!" (33) both give bit 33. A set bit therefore means
// "perhaps", and only a clear one is certain.
CharSet Bit(char c) { return CharSet{1} << (static_cast<unsigned char>(FoldLatin(c)) & 63); }

// The table's words are in lower case already; the line's characters are folded as compared.
bool StandsAt(std::string_view line, std::size_t at, std::string_view word) {
  if (word.size() > line.size() - at) return false;
  // Starts at 1 because the caller chose the word by its first character.
  for (std::size_t k = 1; k < word.size(); ++k)
    if (FoldLatin(line[at + k]) != word[k]) return false;
  return true;
}

}  // namespace

CharSet CharsOf(std::string_view text) {
  CharSet set = 0;
  for (char c : text) set |= Bit(c);
  return set;
}

LineGlance GlanceAt(std::string_view line) {
  const GlanceTable& table = Table();
  LineGlance glance;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto c = static_cast<unsigned char>(FoldLatin(line[at]));
    glance.chars |= CharSet{1} << (c & 63);
    if (!table.startsWord[c]) continue;
    // Word borders are not checked, so "notify" counts as holding "if"; a word already found is
    // not compared again.
    for (const GlanceWord& word : table.byFirst[c])
      if ((glance.words & word.bit) == 0 && StandsAt(line, at, word.text)) glance.words |= word.bit;
  }
  return glance;
}

ScannedLines::ScannedLines(UnitText lines) : lines_(std::move(lines)) {
  glances_.reserve(lines_.size());
  for (const std::string& line : lines_) glances_.push_back(GlanceAt(line));
}

void ScannedLines::Assign(const ScannedLines& other) {
  lines_.resize(other.lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].assign(other.lines_[i]);
  glances_.assign(other.glances_.begin(), other.glances_.end());
}

UnitText ScannedLines::TakeLines() {
  UnitText lines = std::move(lines_);
  // A moved-from list has no guaranteed content, so it is cleared to stay in step with the
  // glances.
  lines_.clear();
  glances_.clear();
  return lines;
}

void ScannedLines::Set(std::size_t i, std::string_view text) {
  lines_[i].assign(text);
  Rescan(i);
}

std::size_t ScannedLines::NextHolding(std::uint16_t words, std::size_t from) const {
  for (std::size_t i = from; i < glances_.size(); ++i)
    if ((glances_[i].words & words) != 0) return i;
  return glances_.size();
}

}  // namespace kaldo
