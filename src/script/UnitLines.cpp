#include "script/UnitLines.h"

#include "model/ElementEvent.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

constexpr std::string_view kComment = "//";
constexpr std::string_view kProcedureWord = "procedure";
constexpr std::string_view kOpenBraceLine = "  {";
constexpr std::string_view kCloseBraceLine = "  };";
constexpr std::string_view kBodyEnd = "};";

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Where the first occurrence of `name` stands when it stands as a word (ContainsWord), else
// kNotFound.
std::size_t WordAt(std::string_view name, std::string_view line) {
  const auto at = FindNoCase(line, name);
  if (at == kNotFound) return kNotFound;
  const auto after = at + name.size();
  const bool separatorAfter = after >= line.size() || !IsIdentifierChar(FoldLatin(line[after]));
  if (at == 0) return line.size() == name.size() || separatorAfter ? at : kNotFound;
  return !IsIdentifierChar(FoldLatin(line[at - 1])) && separatorAfter ? at : kNotFound;
}

}  // namespace

// NormaliseLines: each line cut at its first "//"; what remains is kept unless empty.
UnitText NormaliseLines(const UnitText& lines) {
  UnitText result;
  for (const auto& line : lines) {
    const auto cut = line.find(kComment);
    std::string kept = cut == std::string::npos ? line : line.substr(0, cut);
    if (!kept.empty()) result.push_back(std::move(kept));
  }
  return result;
}

// SplitStatements: lines joined without separator; a ";" ending its line ends a statement
// (dropped after "}"), each brace becomes a line of its own without flushing the current text.
UnitText SplitStatements(const UnitText& lines) {
  UnitText result;
  std::string current;
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ';' && i + 1 == line.size()) {
        if (!(i > 0 && line[i - 1] == '}')) result.push_back(current + ';');
        current.clear();
      } else if (c == '{') {
        result.emplace_back(kOpenBraceLine);
      } else if (c == '}') {
        result.emplace_back(kCloseBraceLine);
      } else {
        current += c;
      }
    }
  }
  return result;  // text still current after the last line is dropped
}

// ExtractProcedure: past the implementation line, the first line holding the key as a word is
// the header.
UnitText ExtractProcedure(std::string_view key, const UnitText& lines) {
  const std::optional<ProcedureSpan> span = LocateProcedure(key, lines);
  return span ? ExtractProcedureAt(lines, span->header) : UnitText{};
}

// The body follows the header line by line up to its closing line (ClosingLineOf), empty lines
// left out; a body that never closes runs to the end of the text.
UnitText ExtractProcedureAt(const UnitText& lines, std::size_t header) {
  UnitText result{lines[header]};
  const std::optional<std::size_t> closing = ClosingLineOf(lines, header);
  const std::size_t last = closing.value_or(lines.size());
  for (std::size_t i = header + 1; i < last; ++i)
    if (!lines[i].empty()) result.push_back(lines[i]);
  if (closing) result.emplace_back(kBodyEnd);
  return result;
}

std::optional<ProcedureSpan> LocateProcedure(std::string_view key, const UnitText& lines) {
  bool pastImplementation = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ContainsNoCase(lines[i], kImplementationWord)) pastImplementation = true;
    if (pastImplementation && ContainsWord(key, lines[i])) return ProcedureSpan{i, ClosingLineOf(lines, i)};
  }
  return std::nullopt;
}

// Empty lines are skipped; a line holding both braces leaves the depth as it is, several braces
// of one kind count once. The first line that is not empty closes the body unless it opens one.
std::optional<std::size_t> ClosingLineOf(const UnitText& lines, std::size_t header) {
  long long depth = 0;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    const bool opens = Contains(line, '{');
    const bool closes = Contains(line, '}');
    if (opens && !closes) ++depth;
    if (closes && !opens) --depth;
    if (depth <= 0) return i;
  }
  return std::nullopt;
}

// ContainsWord: only the first occurrence counts; at column 1 it is a word when the line is the
// name or the next character is a separator; elsewhere both neighbours must be separators.
bool ContainsWord(std::string_view name, std::string_view line) {
  return WordAt(name, line) != kNotFound;
}

// ReplaceWord: at most the first occurrence per line, and only where it stands as a word.
UnitText ReplaceWord(const UnitText& lines, std::string_view name, std::string_view value) {
  UnitText result = lines;
  for (std::string& line : result) ReplaceWordInLine(line, name, value);
  return result;
}

bool ReplaceWordInLine(std::string& line, std::string_view name, std::string_view value) {
  const std::size_t at = WordAt(name, line);
  if (at == kNotFound) return false;
  if (std::string_view(line).substr(at, name.size()) == value) return false;
  line.replace(at, name.size(), value);
  return true;
}

// FindDeclarations: the lines from the interface line up to (not including) the implementation
// line that hold the word anywhere give one declaration text each.
std::vector<std::string> FindDeclarations(std::string_view word, const UnitText& lines) {
  std::vector<std::string> result;
  bool inInterface = false;
  bool stopped = false;
  std::size_t firstLine = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (ContainsNoCase(line, kInterfaceWord)) {
      inInterface = true;
      firstLine = i + 1;
    }
    if (ContainsNoCase(line, kImplementationWord)) stopped = true;
    if (inInterface && !stopped) {
      const auto at = FindNoCase(line, word);
      if (at != kNotFound) result.push_back(DeclarationText(lines, i, at + 1, firstLine));
    }
  }
  return result;
}

// DeclarationText: back from the column to the previous ";" (tabs left out, no further than the
// first line), then forward to the first ";" met while "(" do not outnumber ")".
std::string DeclarationText(const UnitText& lines, std::size_t line, std::size_t column,
                            std::size_t firstLine) {
  if (line >= lines.size() || column == 0) return {};
  std::string backward;  // collected in reverse, turned round at the end
  long long opened = 0;
  long long closed = 0;
  bool backwardDone = false;
  auto takeBackward = [&](char c) {
    if (c == ';') return false;
    if (c == '\t') return true;
    backward += c;
    if (c == '(') ++opened;
    if (c == ')') ++closed;
    return true;
  };
  const std::string& own = lines[line];
  for (std::size_t col = std::min(column, own.size()); col >= 1 && !backwardDone; --col)
    backwardDone = !takeBackward(own[col - 1]);
  for (std::size_t k = line; k > firstLine && !backwardDone; --k) {
    const std::string& text = lines[k - 1];
    for (std::size_t col = text.size(); col >= 1 && !backwardDone; --col)
      backwardDone = !takeBackward(text[col - 1]);
  }
  std::string text(backward.rbegin(), backward.rend());

  auto takeForward = [&](char c) {
    if (c == ';' && opened <= closed) return false;
    text += c;
    if (c == '(') ++opened;
    if (c == ')') ++closed;
    return true;
  };
  for (std::size_t col = column + 1; col <= own.size(); ++col)
    if (!takeForward(own[col - 1])) return text;
  for (std::size_t k = line + 1; k < lines.size(); ++k)
    for (char c : lines[k])
      if (!takeForward(c)) return text;
  return text;
}

// BuildProcedureTable: one row per declaration with "(": name before it, parameters up to the
// first ")", both lower-cased with "procedure" and blanks removed.
TArrayProcedur BuildProcedureTable(const UnitText& unitCopy) {
  TArrayProcedur table;
  for (const auto& declaration : FindDeclarations(kProcedureWord, unitCopy)) {
    const std::string t = RemoveEvery(LowerLatin(declaration), kProcedureWord);
    const auto open = t.find('(');
    if (open == std::string::npos) continue;
    ProcedureRow row;
    row.name = WithoutBlanks(std::string_view(t).substr(0, open));
    const auto close = t.find(')');
    if (close != std::string::npos && close > open)
      row.parameters = WithoutBlanks(std::string_view(t).substr(open + 1, close - open - 1));
    table.push_back(std::move(row));
  }
  return table;
}

std::vector<std::string> DeclarationsFor(std::string_view eventText, const UnitText& lines) {
  return FindDeclarations(RemoveEvery(eventText, kEventParameters), lines);
}

}  // namespace kaldo
