#pragma once
// The expression pass: the twelve operations found in a statement list, their expressions cut
// out, evaluated in decimal text form (script/ExpressionEvaluation.h, included for the callers of
// both) and written back as integers.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "script/ExpressionEvaluation.h"
#include "script/LanguageWords.h"
#include "script/NumberText.h"
#include "script/UnitText.h"

namespace kaldo {

// The order of evaluation within one pass.
inline constexpr std::array<std::string_view, 12> OperationNames = {
    NameOf(Word::Cos), NameOf(Word::Sin),      NameOf(Word::Tg),       NameOf(Word::Rnd),
    NameOf(Word::Exp), NameOf(Word::Abs),      NameOf(Word::Ln),       NameOf(Word::Atctg),
    NameOf(Word::Multiply), NameOf(Word::Divide), NameOf(Word::Subtract), NameOf(Word::Add)};

class RandomGenerator;
class ScannedLines;

// Up to twelve expressions replaced by integers; function calls reseed and draw from `random`
// (the process generator when none is given). Throws ExpressionError.
UnitText EvaluateFunctions(const UnitText& list);
UnitText EvaluateFunctions(const UnitText& list, RandomGenerator& random);
// The same on a scanned list, in place (the lines before the error stay changed when it throws).
void EvaluateFunctions(ScannedLines& list);
void EvaluateFunctions(ScannedLines& list, RandomGenerator& random);

struct OperationPlace {
  std::size_t line;    // from 0
  std::size_t column;  // from 1
};
// The first line containing `name` anywhere (Latin case folded) and the column of its first
// occurrence there.
std::optional<OperationPlace> FindOperationLine(const UnitText& list, std::string_view name);

// The expression around the occurrence at `column` of line `line`, blanks removed.
std::string ExtractExpression(const UnitText& list, std::size_t line, std::size_t column);

// What a pass writes back for an expression of that value text: the value rounded to four
// decimals (ties to even), truncated toward zero, as a decimal integer. Throws ExpressionError
// naming the expression when the value is no number or too large.
std::string IntegerOfValue(std::string_view expression, std::string_view value);

}  // namespace kaldo
