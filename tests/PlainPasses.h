#pragma once
// The expression and if passes as their rules read, walk for walk over whole lists, without
// the glances, indexes and in-place edits that make the program's own passes fast. Tests hold
// the program's passes to these on many random lists.
#include <string>

#include "script/Conditions.h"
#include "script/Expressions.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"

namespace kaldo::test {

// EvaluateFunctions: for each operation name in table order, the first line holding it, the
// expression around its first occurrence, its integer in every line where it stands as a word.
inline UnitText PlainEvaluateFunctions(const UnitText& list) {
  UnitText result = list;
  for (std::string_view name : OperationNames) {
    const auto place = FindOperationLine(result, name);
    if (!place) continue;
    const std::string expression = ExtractExpression(result, place->line, place->column);
    result = ReplaceWord(result, expression, IntegerOfValue(expression, EvaluateExpression(expression)));
  }
  return result;
}

// BlankBranch from the then-line on, each line's words read from the list as it is by then.
inline UnitText PlainBlankBranch(UnitText list, std::size_t thenLine, bool thenTaken) {
  bool blanking = true;
  for (std::size_t j = thenLine; j < list.size(); ++j) {
    const std::string line = list[j];
    if (blanking) list[j] = " ";
    if (ContainsNoCase(line, kThenWord) && thenTaken) blanking = false;
    if (line.find(kEndOfIf) != std::string::npos) {
      blanking = false;
      if (j > thenLine) break;
    }
    if (ContainsNoCase(line, kElseWord)) blanking = thenTaken;
  }
  return list;
}

// EvaluateIfs: the condition collected from after "if" to before "then" over the input's
// lines; every then-line blanks in the result.
inline UnitText PlainEvaluateIfs(const UnitText& list) {
  UnitText result = list;
  std::string condition;
  bool inIf = false;
  bool done = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& line = list[i];
    const auto ifAt = FindNoCase(line, kIfWord);
    const auto thenAt = FindNoCase(line, kThenWord);
    if (ifAt != kNotFound) {
      condition.clear();
      inIf = true;
      done = false;
    }
    if (inIf && !done) {
      const std::size_t from = ifAt == kNotFound ? 0 : ifAt + kIfWord.size();
      const std::size_t to = thenAt == kNotFound ? line.size() : thenAt;
      if (to > from) condition += line.substr(from, to - from);
    }
    if (thenAt != kNotFound) {
      result = PlainBlankBranch(result, i, ConditionHolds(EvaluateCondition(LowerLatin(condition))));
      done = true;
      inIf = false;
    }
  }
  return result;
}

}  // namespace kaldo::test
