// EvaluateExpression, ApplyOperators and ApplyOperator: an expression evaluated by rewriting its
// decimal text, innermost-last group first, then the four operators in their own order.
#include "script/ExpressionEvaluation.h"

#include <cmath>
#include <limits>
#include <vector>

#include "model/TextEncoding.h"
#include "model/TextHelpers.h"
#include "script/ExpressionFailure.h"
#include "script/LanguageWords.h"
#include "script/NumberText.h"
#include "script/RandomGenerator.h"

namespace kaldo {

using detail::ExpressionFailure;
using detail::Fail;

namespace {

constexpr char kSubtraction = '_';
// The operators in the order ApplyOperators applies them.
constexpr std::string_view kOperatorOrder = "*/_+";
// The largest range of "rnd": the draw's product with the 32-bit seed is taken exactly.
constexpr long double kLargestRandomRange = 9223372036854775807.0L;  // 2^63 - 1
// Rewriting deeply nested text is quadratic in the worst case; past this many characters of
// rewriting one expression is given up as an error instead of running for minutes.
constexpr std::size_t kWorkLimit = 50'000'000;

bool IsLowerLatin(char c) { return c >= 'a' && c <= 'z'; }
// The characters of an operand: "-", "." and the digits.
bool IsOperandChar(char c) { return c == '-' || c == '.' || IsDecimalDigit(c); }
// A "-" after one of these is a subtraction, otherwise a sign.
bool MakesSubtraction(char before) { return before == '-' || before == '.' || IsDecimalDigit(before) || before == '+'; }

long double Checked(long double value) {
  if (std::isnan(value)) Fail("недопустимая операция");
  if (std::isinf(value)) Fail("переполнение");
  return value;
}

long double Compute(long double a, long double b, char op) {
  switch (op) {
    case '*': return Checked(a * b);
    case '/':
      if (b == 0) Fail("деление на ноль");
      return Checked(a / b);
    case kSubtraction: return Checked(a - b);
    default: return Checked(a + b);
  }
}

// Every occurrence of op, leftmost first. Each result replaces its operands and holds no operator
// character, so the next occurrence always lies to the right of it: one walk does them all, in
// the same order as evaluating the first occurrence again and again.
std::string ApplyEvery(const std::string& text, char op) {
  if (text.find(op) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != op) {
      out += text[i++];
      continue;
    }
    std::size_t q = out.size();
    while (q > 0 && IsOperandChar(out[q - 1])) --q;
    const long double a = ReadNumber(std::string_view(out).substr(q));
    std::size_t s = i + 1;
    while (s < text.size() && IsOperandChar(text[s])) ++s;
    const long double b = ReadNumber(std::string_view(text).substr(i + 1, s - i - 1));
    out.resize(q);
    out += FormatNumber(Compute(a, b, op));
    i = s;
  }
  return out;
}

bool HasOperator(std::string_view text) {
  return text.find_first_of(kOperatorOrder) != std::string_view::npos;
}

std::string ApplyAll(std::string text) {
  if (!HasOperator(text)) return text;
  for (char op : kOperatorOrder) text = ApplyEvery(text, op);
  return text;
}

// Step 2: a "-" judged by the character before it as already rewritten.
void MarkSubtractions(std::string& text, char before) {
  for (char& c : text) {
    if (c == '-' && MakesSubtraction(before)) c = kSubtraction;
    before = c;
  }
}

// An expression without parentheses: its own leading blank, the signs marked, the operators.
std::string EvaluateFlat(std::string_view expression) {
  std::string text = " ";
  text += expression;
  MarkSubtractions(text, ' ');
  return ApplyAll(std::move(text));
}

long double ApplyFunction(const std::string& name, long double x, RandomGenerator& random) {
  if (name == NameOf(Word::Sin)) return Checked(std::sin(x));
  if (name == NameOf(Word::Cos)) return Checked(std::cos(x));
  if (name == NameOf(Word::Tg)) return Checked(std::sin(x) / std::cos(x));
  if (name == NameOf(Word::Atctg)) return Checked(std::atan(x));
  if (name == NameOf(Word::Abs)) return Checked(std::fabs(x));
  if (name == NameOf(Word::Exp)) return Checked(std::exp(x));
  if (name == NameOf(Word::Ln)) {
    if (!(x > 0)) Fail("логарифм нуля или отрицательного числа");
    return Checked(std::log(x));
  }
  if (name == NameOf(Word::Rnd)) {
    const long double range = std::nearbyint(Checked(x));  // the default mode: ties to even
    if (range < 0) Fail("отрицательный аргумент rnd");
    if (range > kLargestRandomRange) Fail("аргумент rnd больше 9223372036854775807");
    return static_cast<long double>(random.Draw(static_cast<std::uint64_t>(range)));
  }
  Fail("неизвестная функция \"" + Cp1251ToUtf8(name) + "\"");
}

// The text around the gap: `left` holds what precedes it, `right` what follows, reversed, so
// that rewriting at the last "(" costs only the characters it touches. The positions of ")" in
// `right` are kept so that the first one after the gap is found at once.
struct GapText {
  std::string left;
  std::string right;
  std::vector<std::size_t> closes;

  void MoveGapTo(std::size_t position) {
    while (left.size() > position) {
      const char c = left.back();
      left.pop_back();
      if (c == ')') closes.push_back(right.size());
      right.push_back(c);
    }
  }
  // The characters after the gap up to the first ")" (taken away with it); without a ")" all
  // of them but the last character of the text.
  std::string TakeGroup() {
    std::string group;
    if (!closes.empty()) {
      const std::size_t close = closes.back();
      closes.pop_back();
      group.assign(right.rbegin(), right.rbegin() + static_cast<std::ptrdiff_t>(right.size() - close - 1));
      right.resize(close);
    } else {
      if (right.size() > 1) group.assign(right.rbegin(), right.rend() - 1);
      right.clear();
    }
    return group;
  }
};

}  // namespace

ExpressionError::ExpressionError(std::string expression, std::string reason)
    : std::runtime_error([&] {
        constexpr std::size_t kShownLength = 200;
        std::string shown = expression.size() > kShownLength
                                ? expression.substr(0, kShownLength) + "..."
                                : expression;
        return Utf8ToCp1251("Ошибка в выражении \"") + shown + "\": " + reason;
      }()),
      expression_(std::move(expression)),
      reason_(std::move(reason)) {}

// EvaluateExpression(E): T := " " + E, signs marked; while T holds "(", the last one and the
// first ")" after it are rewritten (a call when a lower-case letter precedes the "(", a group
// otherwise) and T is evaluated again with one more leading blank; then the operators.
std::string EvaluateExpression(std::string_view expression) {
  return EvaluateExpression(expression, ProcessRandomGenerator());
}

std::string EvaluateExpression(std::string_view expression, RandomGenerator& random) {
  try {
    std::size_t leadingBlanks = 1;
    GapText text;
    text.left = std::string(expression);
    MarkSubtractions(text.left, ' ');
    std::size_t work = 0;
    for (auto open = text.left.rfind('('); open != std::string::npos;
         open = text.left.rfind('(')) {
      text.MoveGapTo(open + 1);
      text.left.pop_back();
      const std::string group = text.TakeGroup();
      std::string value;
      if (!text.left.empty() && IsLowerLatin(text.left.back())) {
        const std::string argument = EvaluateFlat(group);
        std::size_t nameStart = text.left.size();
        while (nameStart > 0 && IsLowerLatin(text.left[nameStart - 1])) --nameStart;
        const std::string name = text.left.substr(nameStart);
        text.left.resize(nameStart);
        random.Reseed();  // every call reseeds, whatever its name
        value = FormatNumber(ApplyFunction(name, ReadNumber(argument), random));
      } else {
        value = EvaluateFlat(group);
        value.erase(0, value.find_first_not_of(' '));
      }
      work += group.size() + value.size() + 1;
      if (work > kWorkLimit) Fail("выражение слишком сложно");
      // Evaluating T again marks signs afresh; only the inserted text and the character after it
      // have a new character before them.
      const char before = text.left.empty() ? ' ' : text.left.back();
      MarkSubtractions(value, before);
      text.left += value;
      if (!text.right.empty() && text.right.back() == '-' &&
          MakesSubtraction(text.left.empty() ? ' ' : text.left.back()))
        text.right.back() = kSubtraction;
      ++leadingBlanks;
    }
    std::string flat(leadingBlanks, ' ');
    flat += text.left;
    flat.append(text.right.rbegin(), text.right.rend());
    return ApplyAll(std::move(flat));
  } catch (const ExpressionFailure& failure) {
    throw ExpressionError(std::string(expression), failure.reason);
  }
}

std::string ApplyOperators(std::string text) {
  try {
    return ApplyAll(text);
  } catch (const ExpressionFailure& failure) {
    throw ExpressionError(text, failure.reason);
  }
}

// ApplyOperator(T, op): its first occurrence evaluated, then the whole text by ApplyOperators.
std::string ApplyOperator(std::string text, char op) {
  const std::string original = text;
  try {
    const auto p = text.find(op);
    if (p == std::string::npos) return text;
    std::size_t q = p;
    while (q > 0 && IsOperandChar(text[q - 1])) --q;
    std::size_t s = p + 1;
    while (s < text.size() && IsOperandChar(text[s])) ++s;
    const long double a = ReadNumber(std::string_view(text).substr(q, p - q));
    const long double b = ReadNumber(std::string_view(text).substr(p + 1, s - p - 1));
    text = text.substr(0, q) + FormatNumber(Compute(a, b, op)) + text.substr(s);
    return ApplyAll(std::move(text));
  } catch (const ExpressionFailure& failure) {
    throw ExpressionError(original, failure.reason);
  }
}

}  // namespace kaldo
