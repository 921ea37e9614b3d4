#pragma once
// If statements: the condition of each evaluated, the lines of the branch that is not taken
// blanked to " ".
#include <cstddef>
#include <string>
#include <string_view>

#include "script/LanguageWords.h"
#include "script/UnitText.h"

namespace kaldo {

class ScannedLines;

// The words of if statements: "if", "then" and "else" found without regard to case, anywhere
// in a line (also inside longer words); "};" ends the statement.
inline constexpr std::string_view kIfWord = NameOf(Word::If);
inline constexpr std::string_view kThenWord = NameOf(Word::Then);
inline constexpr std::string_view kElseWord = NameOf(Word::Else);
inline constexpr std::string_view kEndOfIf = "};";

// Same number of lines, the untaken branch of every if statement blanked to " ".
UnitText EvaluateIfs(const UnitText& list);
// The same on a scanned list, in place.
void EvaluateIfs(ScannedLines& list);

enum class TakenBranch { Then, Else };

// Blanks the untaken branch of the if statement whose then-line is `thenLine`.
UnitText BlankBranch(const UnitText& list, std::size_t thenLine, TakenBranch taken);

// The truth text of a lower-cased condition: the condition holds when it contains "0".
std::string EvaluateCondition(std::string_view condition);

inline bool ConditionHolds(std::string_view truthText) {
  return truthText.find('0') != std::string_view::npos;
}

}  // namespace kaldo
