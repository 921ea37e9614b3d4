// InlineProcedures and its helpers: calls of the unit's own procedures replaced by their bodies.
#include "script/Statements.h"

#include <algorithm>

#include "script/TextRules.h"
#include "script/UnitIndex.h"

namespace kaldo {

namespace {

// Step 2 of SubstituteParameters: ":" ends a name and starts its type, ";" ends the type.
std::vector<std::string> ParameterNames(std::string_view parameters) {
  std::vector<std::string> names;
  std::string current;
  bool readingType = false;
  for (char c : parameters) {
    if (c == ':') {
      names.push_back(current);
      current.clear();
      readingType = true;
    } else if (c == ';') {
      readingType = false;
    } else if (!readingType) {
      current += c;
    }
  }
  return names;
}

// Step 3: with fewer than two ":" the whole text is the one argument; otherwise the pieces
// between the commas, trimmed.
std::vector<std::string> Arguments(std::string_view parameters, std::string_view arguments) {
  if (std::count(parameters.begin(), parameters.end(), ':') < 2) return {std::string(arguments)};
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    const auto comma = arguments.find(',', from);
    pieces.emplace_back(TrimBlanks(arguments.substr(from, comma == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : comma - from)));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return pieces;
}

}  // namespace

std::string StripCallArguments(std::string_view line) {
  std::string t(TrimBlanks(line));
  if (const auto open = t.find('('); open != std::string::npos && open + 1 < t.size())
    t.erase(open, t.size() - 1 - open);
  return t;
}

bool IsOwnProcedureCall(std::string_view text, const TArrayProcedur& table) {
  return FindProcedure(text, table) != nullptr;
}

const ProcedureRow* FindProcedure(std::string_view text, const TArrayProcedur& table) {
  const ProcedureRow* found = nullptr;
  for (const auto& row : table)
    if (SameNameAnyCase(row.name + ";", text)) found = &row;
  return found;
}

UnitText SubstituteParameters(UnitText body, std::string_view parameters,
                              std::string_view arguments) {
  parameters = TrimBlanks(parameters);
  arguments = TrimBlanks(arguments);
  const auto names = ParameterNames(parameters);
  const auto values = Arguments(parameters, arguments);
  for (std::size_t k = 0; k < names.size(); ++k)
    body = ReplaceWord(body, names[k], k < values.size() ? values[k] : std::string());
  return body;
}

// One pass over the lines; the table and the unit text are indexed first (Inliner).
UnitText InlineProcedures(const UnitText& list, const TArrayProcedur& table,
                          const UnitText& editorLines) {
  return Inliner(editorLines, table).Inline(list);
}

}  // namespace kaldo
