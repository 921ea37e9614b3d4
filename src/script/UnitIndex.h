#pragma once
// A unit text and its procedure table with their look-ups indexed, built once per run (and per
// pass): ExtractProcedure and FindProcedure answered without a walk over the whole text or the
// whole table for each procedure. Every answer equals the plain walk's, tie-breaks included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/FoldedNameIndex.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo {

// The lines from the implementation line on, indexed by the words they hold. Where a key stands
// as a word in a line (ContainsWord), separators stand on both sides of it, so the line holds
// every word of the key (a maximal run of identifier characters) as a word of its own too: only
// the lines of the key's rarest word need a look, in order. A key without words is looked for
// in every line. The lines must outlive the index and stay as they are.
class UnitIndex {
 public:
  explicit UnitIndex(const UnitText& lines);

  const UnitText& Lines() const { return lines_; }
  // ExtractProcedure(key, Lines()).
  UnitText ExtractProcedure(std::string_view key) const;
  // The line ExtractProcedure takes as the header for `key`, if any.
  std::optional<std::size_t> HeaderLine(std::string_view key) const;

 private:
  struct Word {
    std::string_view text;            // as it first stands in the lines
    std::vector<std::uint32_t> lines;  // ascending, each line once
  };
  const Word* FindWord(std::string_view word) const;

  const UnitText& lines_;
  std::size_t implementation_;  // the first line holding "implementation"; lines_.size() if none
  std::vector<Word> words_;
  FoldedNameIndex byWord_;  // positions in words_
};

// FindProcedure over a fixed table: the last row whose name followed by ";" equals the text
// without regard to case. The table must outlive the index and stay as it is.
class ProcedureTableIndex {
 public:
  explicit ProcedureTableIndex(const TArrayProcedur& table);
  const ProcedureRow* Find(std::string_view text) const;

 private:
  const TArrayProcedur& table_;
  std::vector<std::string> keys_;  // name + ";", one per distinct folded key
  std::vector<std::size_t> lastRow_;
  FoldedNameIndex byKey_;  // positions in keys_
};

// InlineProcedures with the unit text and the table indexed once, and every called procedure's
// body (extracted and normalised, before its parameters are put in) taken from the text once.
// The unit text and the table must outlive the inliner and stay as they are.
class Inliner {
 public:
  Inliner(const UnitText& editorLines, const TArrayProcedur& table);
  // InlineProcedures(list, table, editorLines).
  UnitText Inline(const UnitText& list);
  const UnitIndex& Unit() const { return unit_; }

 private:
  const UnitText& BodyOf(const ProcedureRow& row);

  UnitIndex unit_;
  ProcedureTableIndex table_;
  std::unordered_map<const ProcedureRow*, UnitText> bodies_;
};

}  // namespace kaldo
