/*
 * Splits a unit's text into raw lines, comment-free code and procedure header positions, and finds
 * a procedure by its header text. UnitLayout scans the text once; ProcedureFinder then indexes the
 * words of the raw lines from the implementation line on, so repeated searches test few lines. The
 * remaining functions extract names from headers and build the Windows-1251 message texts.
 */
#include "simulation/ProcedureLayout.h"

#include <algorithm>

#include "model/TextEncoding.h"
#include "script/TextRules.h"
#include "script/UnitText.h"

namespace kaldo::procedure_check {

namespace {

constexpr std::string_view kComment = "//";
constexpr std::string_view kProcedureWord = "procedure";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// A header begins with the word "procedure" (any case) after its indentation.
bool BeginsWithProcedureWord(std::string_view code) {
  code = TrimBlanksAndTabs(code);
  if (!SameNameAnyCase(code.substr(0, std::min(code.size(), kProcedureWord.size())), kProcedureWord)) return false;
  // The word must end here: "procedure" alone passes, "procedures" does not.
  return code.size() == kProcedureWord.size() || !IsIdentifierChar(FoldLatin(code[kProcedureWord.size()]));
}

}  // namespace

UnitLayout::UnitLayout(const UnitText& unit) : lines(unit) {
  code.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    code.push_back(line.substr(0, line.find(kComment)));
    // Only the first match counts, and procedure lines above it, such as interface declarations,
    // never enter headers.
    if (!implementation && ContainsNoCase(line, kImplementationWord)) {
      implementation = i;
    } else if (implementation && BeginsWithProcedureWord(code.back())) {
      headers.push_back(i);
    }
  }
}

std::string UnitLayout::NameAt(std::size_t header) const { return ProcedureNameOf(code[header]); }

std::string UnitLayout::HeaderText(std::size_t header) const { return std::string(TrimBlanksAndTabs(code[header])); }

std::string UnitLayout::NameAbove(std::size_t line) const {
  const auto after = std::upper_bound(headers.begin(), headers.end(), line);
  return after == headers.begin() ? std::string() : NameAt(*(after - 1));
}

ProcedureFinder::ProcedureFinder(const UnitLayout& layout) : layout_(layout) {
  if (!layout_.implementation) return;
  for (std::size_t i = *layout_.implementation; i < layout_.lines.size(); ++i) {
    const std::string& line = layout_.lines[i];
    ForEachWord(line, [&](std::size_t begin, std::size_t end) {
      std::vector<std::size_t>& lines = linesOfWord_[LowerLatin(std::string_view(line).substr(begin, end - begin))];
      // Lines are visited in ascending order, so checking the last entry is enough to list a line
      // once when it repeats a word.
      if (lines.empty() || lines.back() != i) lines.push_back(i);
    });
  }
}

std::optional<ProcedureSpan> ProcedureFinder::Locate(std::string_view key) const {
  if (!layout_.implementation) return std::nullopt;
  // A line holding the key holds each of its words, so the shortest word list suffices, and its
  // order makes the first hit the topmost. A word found nowhere gives an empty list and no result.
  const std::vector<std::size_t>* rarest = nullptr;
  ForEachWord(key, [&](std::size_t begin, std::size_t end) {
    const auto found = linesOfWord_.find(LowerLatin(key.substr(begin, end - begin)));
    static const std::vector<std::size_t> kNoLines;
    const std::vector<std::size_t>& lines = found == linesOfWord_.end() ? kNoLines : found->second;
    if (rarest == nullptr || lines.size() < rarest->size()) rarest = &lines;
  });
  // A key without words cannot use the index and takes the plain search.
  if (rarest == nullptr) return LocateProcedure(key, layout_.lines);
  for (const std::size_t i : *rarest)
    if (ContainsWord(key, layout_.lines[i])) return ProcedureSpan{i, ClosingLineOf(layout_.lines, i)};
  return std::nullopt;
}

std::string ProcedureNameOf(std::string_view header) {
  header = TrimBlanksAndTabs(header);
  std::string_view rest = header;
  if (const std::size_t at = FindNoCase(rest, kProcedureWord); at != kNotFound)
    rest = rest.substr(at + kProcedureWord.size());
  // A missing '(' or ';' yields npos, the largest value, so min picks whichever is present:
  // "procedure Foo(a);" gives "Foo".
  rest = rest.substr(0, std::min(rest.find('('), rest.find(';')));
  rest = TrimBlanksAndTabs(rest);
  return std::string(rest.empty() ? header : rest);
}

// The unsigned cast keeps Cyrillic bytes above 127 from counting as control characters. "{ };"
// holds no statement, "x;" does.
bool HoldsStatement(std::string_view code) {
  return std::any_of(code.begin(), code.end(), [](char c) {
    return !IsBlankOrTab(c) && c != '{' && c != '}' && c != ';' && static_cast<unsigned char>(c) >= 32;
  });
}

// Only the template is converted; arguments must already be Windows-1251. The single pass leaves a
// "%1" inside an argument alone, and a placeholder without an argument stays as written.
std::string Fill(std::string_view utf8, std::initializer_list<std::string> arguments) {
  const std::string text = Utf8ToCp1251(utf8);
  const std::vector<std::string> values(arguments);
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(text[i + 1] - '1');
      if (k < values.size()) {
        result += values[k];
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

std::string Shown(std::size_t line) { return std::to_string(line + 1); }

}  // namespace kaldo::procedure_check
