/*
 * Replaces calls of a unit's procedures by their bodies, using indexes in place of repeated walks.
 * Inliner strips a line to its name, asks ProcedureTableIndex for the row, rebuilds the
 * procedure's header from that row and has UnitIndex find it in the text. The body is cached per
 * row, and the arguments are put into a copy of it. The indexes hold references and views into the
 * caller's lines and table, so changing either invalidates them.
 */
#include "script/UnitIndex.h"

#include "script/BuiltinLookup.h"
#include "script/Statements.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

bool IsWordChar(char c) { return IsIdentifierChar(FoldLatin(c)); }

// Every maximal run of identifier characters of the text, in order.
template <typename Visit>
void ForEachWord(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!IsWordChar(text[at])) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    while (at < text.size() && IsWordChar(text[at])) ++at;
    visit(text.substr(begin, at - begin));
  }
}

}  // namespace

// Without an implementation line the start stays at lines.size(), so nothing is indexed and no
// header is found.
UnitIndex::UnitIndex(const UnitText& lines) : lines_(lines), implementation_(lines.size()) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ContainsNoCase(lines[i], kImplementationWord)) {
      implementation_ = i;
      break;
    }
  }
  for (std::size_t i = implementation_; i < lines.size(); ++i) {
    const auto line = static_cast<std::uint32_t>(i);
    ForEachWord(lines[i], [&](std::string_view word) {
      const auto nameAt = [this](std::size_t at) { return words_[at].text; };
      std::size_t at = byWord_.Find(word, nameAt);
      if (at == FoldedNameIndex::kNone) {
        at = words_.size();
        words_.push_back(Word{word, {}});
        byWord_.Insert(word, at);
      }
      std::vector<std::uint32_t>& found = words_[at].lines;
      if (found.empty() || found.back() != line) found.push_back(line);
    });
  }
}

const UnitIndex::Word* UnitIndex::FindWord(std::string_view word) const {
  const std::size_t at = byWord_.Find(word, [this](std::size_t i) { return words_[i].text; });
  return at == FoldedNameIndex::kNone ? nullptr : &words_[at];
}

std::optional<std::size_t> UnitIndex::HeaderLine(std::string_view key) const {
  const Word* rarest = nullptr;
  bool anyWord = false;
  bool wordMissing = false;
  ForEachWord(key, [&](std::string_view word) {
    anyWord = true;
    const Word* found = FindWord(word);
    if (found == nullptr) {
      // A word absent from the index rules out every line, so the key cannot be found.
      wordMissing = true;
    } else if (rarest == nullptr || found->lines.size() < rarest->lines.size()) {
      // If "procedure" stands in 50 lines and "Sum" in 3, only those 3 are tested. The choice
      // affects speed alone: ContainsWord confirms each candidate, and ascending order yields the
      // earliest match.
      rarest = found;
    }
  });
  if (wordMissing) return std::nullopt;
  if (!anyWord) {
    for (std::size_t i = implementation_; i < lines_.size(); ++i)
      if (ContainsWord(key, lines_[i])) return i;
    return std::nullopt;
  }
  for (const std::uint32_t i : rarest->lines)
    if (ContainsWord(key, lines_[i])) return i;
  return std::nullopt;
}

UnitText UnitIndex::ExtractProcedure(std::string_view key) const {
  const std::optional<std::size_t> header = HeaderLine(key);
  return header ? ExtractProcedureAt(lines_, *header) : UnitText{};
}

ProcedureTableIndex::ProcedureTableIndex(const TArrayProcedur& table) : table_(table) {
  for (std::size_t row = 0; row < table.size(); ++row) {
    // The ";" belongs to the key, so a row named "Sum" answers to "sum;" but not to "sum".
    std::string key = table[row].name + ";";
    const std::size_t at = byKey_.Find(key, [this](std::size_t i) -> const std::string& { return keys_[i]; });
    if (at != FoldedNameIndex::kNone) {
      lastRow_[at] = row;  // the last such row wins
      continue;
    }
    // Inserted before the push, while key still has its text and keys_.size() is the position it
    // will get. lastRow_ grows in step with keys_.
    byKey_.Insert(key, keys_.size());
    keys_.push_back(std::move(key));
    lastRow_.push_back(row);
  }
}

const ProcedureRow* ProcedureTableIndex::Find(std::string_view text) const {
  const std::size_t at = byKey_.Find(text, [this](std::size_t i) -> const std::string& { return keys_[i]; });
  return at == FoldedNameIndex::kNone ? nullptr : &table_[lastRow_[at]];
}

Inliner::Inliner(const UnitText& editorLines, const TArrayProcedur& table)
    : unit_(editorLines), table_(table) {}

const UnitText& Inliner::BodyOf(const ProcedureRow& row) {
  // Keyed by the row's address, which holds only while the table does not move its rows.
  auto it = bodies_.find(&row);
  if (it != bodies_.end()) return it->second;
  // Name and parameters must match the text's header apart from what ContainsWord tolerates, as
  // the lookup uses this rebuilt line.
  const std::string header = std::string(kCallHeaderStart) + row.name + "(" + row.parameters + ");";
  return bodies_.emplace(&row, NormaliseLines(unit_.ExtractProcedure(header))).first->second;
}

// InlineProcedures: one pass; a line that is a call of a procedure of the table gives way to the
// procedure's body (header dropped) with the arguments put in. Calls inside bodies stay inert.
UnitText Inliner::Inline(const UnitText& list) {
  UnitText result;
  result.reserve(list.size());
  for (const auto& line : list) {
    // "Sum(1, 2);" is stripped to "Sum;", the form of the table's keys.
    const ProcedureRow* row = table_.Find(StripCallArguments(line));
    if (row == nullptr) {
      result.push_back(line);
      continue;
    }
    UnitText body = SubstituteParameters(BodyOf(*row), row->parameters, ArgumentText(line));
    // Guards begin() + 1, which skips the header. With an empty body the call line disappears and
    // nothing takes its place.
    if (!body.empty()) {
      result.insert(result.end(), std::make_move_iterator(body.begin() + 1),
                    std::make_move_iterator(body.end()));
    }
  }
  return result;
}

}  // namespace kaldo
