#pragma once
// One expression evaluated by rewriting its decimal text: groups and function calls innermost-last
// first, then the four operators in their own order; and the error that ends a pass when an
// expression cannot be evaluated.
#include <stdexcept>
#include <string>
#include <string_view>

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

class RandomGenerator;

// The value text of an expression (it begins with a blank); its function calls reseed and draw
// from `random` (the process generator when none is given). Throws ExpressionError.
std::string EvaluateExpression(std::string_view expression);
std::string EvaluateExpression(std::string_view expression, RandomGenerator& random);

// The four arithmetic operators evaluated ("_" is subtraction). Throws ExpressionError.
std::string ApplyOperators(std::string text);
std::string ApplyOperator(std::string text, char op);

}  // namespace kaldo
