#pragma once
// The expression pass: the twelve operations found in a statement list, their expressions cut
// out, evaluated in decimal text form and written back as integers.
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "script/NumberText.h"
#include "script/UnitText.h"

namespace kaldo {

// Raised when an expression cannot be evaluated; ends the pass (and the run that asked for it).
// Message() and what() give a Russian text in Windows-1251 that names the expression.
class ExpressionError : public std::runtime_error {
 public:
  ExpressionError(std::string expression, std::string reason);
  const std::string& Expression() const { return expression_; }
  const std::string& Reason() const { return reason_; }
  std::string Message() const { return what(); }

 private:
  std::string expression_;
  std::string reason_;
};

// The order of evaluation within one pass.
inline constexpr std::array<std::string_view, 12> OperationNames = {
    "cos", "sin", "tg", "rnd", "exp", "abs", "ln", "atctg", "*", "/", "-", "+"};

// Up to twelve expressions replaced by integers. Throws ExpressionError.
UnitText EvaluateFunctions(const UnitText& list);

struct OperationPlace {
  std::size_t line;    // from 0
  std::size_t column;  // from 1
};
// The first line containing `name` anywhere (Latin case folded) and the column of its first
// occurrence there.
std::optional<OperationPlace> FindOperationLine(const UnitText& list, std::string_view name);

// The expression around the occurrence at `column` of line `line`, blanks removed.
std::string ExtractExpression(const UnitText& list, std::size_t line, std::size_t column);

// The value text of an expression (it begins with a blank). Throws ExpressionError.
std::string EvaluateExpression(std::string_view expression);

// The four arithmetic operators evaluated ("_" is subtraction). Throws ExpressionError.
std::string ApplyOperators(std::string text);
std::string ApplyOperator(std::string text, char op);

}  // namespace kaldo
