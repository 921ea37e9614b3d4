// The passes and look-ups that work on a scanned list (a glance at each line says where a name
// can stand) give what the plain passes give on random statement lists: the same lines, the
// same expression errors, the same clock readings (every function call reads the clock), the
// same values of built-ins. KALDO_PASS_ROUNDS sets the number of random lists (20,000 unless
// given).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "PlainPasses.h"
#include "ScriptTestSupport.h"
#include "script/BuiltinLookup.h"
#include "script/Conditions.h"
#include "script/Expressions.h"
#include "script/ScannedLines.h"

namespace kaldo {
namespace {

int Rounds() {
  const char* given = std::getenv("KALDO_PASS_ROUNDS");
  return given != nullptr ? std::atoi(given) : 20000;
}

// Fragments from which lines are made: numbers, operators and functions in every spelling, the
// words of if statements, built-in names, separators where the walks stop, names that hide
// operation names inside them.
const std::vector<std::string>& Fragments() {
  static const std::vector<std::string> fragments = {
      "Install_Znak", "Install_Size", "ShowMessage", "Sum_Size", " := ", ":=", ";", " ", "  ",
      "2", "3.5", "10", "0", "-", "+", "*", "/", "(", ")", "rnd(", "RND(", "sin(", "cos(", "Cos",
      "tg(", "exp(", "abs(", "ln(", "atctg(", "Pcos1", "Pabs", "x", "y", "if ", "IF ", " then",
      "THEN", "else", "Else", "};", "{", "}", "<", ">", "=", "<>", ">=", " and ", " or ", "f",
      "i", "difference", "Authentic", "5", "7", "1e5", "."};
  return fragments;
}

std::string RandomLine(std::mt19937& random) {
  const auto& fragments = Fragments();
  std::string line;
  const int count = static_cast<int>(random() % 9);
  for (int i = 0; i < count; ++i) line += fragments[random() % fragments.size()];
  return line;
}

// An expression that evaluates: numbers and calls joined by operators, written without blanks
// or with them (then the pass cannot find it again in its line).
std::string RandomExpression(std::mt19937& random) {
  static const std::vector<std::string> functions = {"rnd", "sin", "cos", "tg", "exp", "abs", "ln", "atctg"};
  static const std::vector<std::string> operators = {"*", "/", "-", "+"};
  auto term = [&] {
    const std::string number = std::to_string(1 + random() % 9) + (random() % 3 == 0 ? ".5" : "");
    return random() % 3 == 0 ? functions[random() % functions.size()] + "(" + number + ")" : number;
  };
  std::string text = term();
  const int more = static_cast<int>(random() % 3);
  const char* blank = random() % 5 == 0 ? " " : "";
  for (int i = 0; i < more; ++i) text += blank + operators[random() % operators.size()] + blank + term();
  return text;
}

UnitText RandomList(std::mt19937& random) {
  UnitText list;
  const int count = 1 + static_cast<int>(random() % 9);
  for (int i = 0; i < count; ++i) {
    switch (random() % 3) {
      case 0: list.push_back(RandomLine(random)); break;
      case 1: list.push_back("Install_Znak := " + RandomExpression(random) + ";"); break;
      default: list.push_back("if " + RandomExpression(random) + " > " + RandomExpression(random) + " then"); break;
    }
  }
  return list;
}

// What a pass gave: its lines or its error's message, and the clock readings it took.
struct Outcome {
  std::variant<UnitText, std::string> result;
  std::int64_t readings = 0;
  bool operator==(const Outcome&) const = default;
};

template <typename Pass>
Outcome RunPass(Pass pass, const UnitText& list) {
  test::FixedClockScope clock(1000);
  Outcome outcome;
  try {
    outcome.result = pass(list);
  } catch (const ExpressionError& error) {
    outcome.result = error.Message();
  }
  outcome.readings = clock.Clock().Readings();
  return outcome;
}

std::string Shown(const UnitText& list) {
  std::string text;
  for (const auto& line : list) text += "[" + line + "]";
  return text;
}

TEST(ScannedPasses, EvaluateFunctionsAsThePlainPass) {
  std::mt19937 random(1);
  const int rounds = Rounds();
  int evaluated = 0;
  for (int round = 0; round < rounds; ++round) {
    const UnitText list = RandomList(random);
    const Outcome plain = RunPass(test::PlainEvaluateFunctions, list);
    const Outcome scanned = RunPass([](const UnitText& l) { return EvaluateFunctions(l); }, list);
    ASSERT_EQ(scanned, plain) << Shown(list);
    if (std::holds_alternative<UnitText>(plain.result) && std::get<UnitText>(plain.result) != list) ++evaluated;
  }
  // The lists are worth their time only when many of them hold expressions that evaluate.
  EXPECT_GT(evaluated, rounds / 10);
}

TEST(ScannedPasses, EvaluateIfsAsThePlainPass) {
  std::mt19937 random(2);
  const int rounds = Rounds();
  int blanked = 0;
  for (int round = 0; round < rounds; ++round) {
    const UnitText list = RandomList(random);
    const UnitText plain = test::PlainEvaluateIfs(list);
    ASSERT_EQ(EvaluateIfs(list), plain) << Shown(list);
    if (plain != list) ++blanked;
    const std::size_t k = random() % list.size();
    for (TakenBranch taken : {TakenBranch::Then, TakenBranch::Else})
      ASSERT_EQ(BlankBranch(list, k, taken), test::PlainBlankBranch(list, k, taken == TakenBranch::Then))
          << Shown(list) << " at " << k;
  }
  EXPECT_GT(blanked, rounds / 10);
}

TEST(ScannedPasses, LookUpsAsOnThePlainList) {
  std::mt19937 random(3);
  const std::vector<std::string> names = {"Install_Znak", "Install_Size", "ShowMessage", "Sum_Size",
                                          "x", "if", "Cos", "2", ";", ":="};
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    const UnitText list = RandomList(random);
    const ScannedLines scanned(list);
    for (const std::string& name : names) {
      ASSERT_EQ(IntArgumentOf(name, scanned), IntArgumentOf(name, list)) << name << " " << Shown(list);
      ASSERT_EQ(StringArgumentOf(name, scanned), StringArgumentOf(name, list)) << name << " " << Shown(list);
    }
  }
}

// A glance says "not there" only where a word is not there, after any change made through it.
TEST(ScannedLines, GlanceFollowsEveryChange) {
  std::mt19937 random(4);
  for (int round = 0; round < 2000; ++round) {
    ScannedLines lines(RandomList(random));
    for (int change = 0; change < 5; ++change) {
      const std::size_t i = random() % lines.size();
      if (random() % 2 == 0) {
        lines.Set(i, RandomLine(random));
      } else {
        lines.Edit(i) += RandomLine(random);
        lines.Rescan(i);
      }
    }
    ScannedLines copy;
    copy.Assign(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineGlance& glance = copy.Glance(i);
      ASSERT_EQ(glance, GlanceAt(lines[i]));
      for (std::size_t k = 0; k < OperationNames.size(); ++k) {
        ASSERT_EQ((glance.words >> k) & 1u, ContainsNoCase(lines[i], OperationNames[k]) ? 1u : 0u) << lines[i];
      }
      ASSERT_EQ((glance.words & kGlanceThen) != 0, ContainsNoCase(lines[i], kThenWord)) << lines[i];
      ASSERT_EQ((glance.words & kGlanceEndOfIf) != 0, lines[i].find(kEndOfIf) != std::string::npos);
      for (const std::string& fragment : Fragments()) {
        ASSERT_TRUE(!ContainsNoCase(lines[i], fragment) || MayHold(glance.chars, CharsOf(fragment)));
      }
    }
  }
}

}  // namespace
}  // namespace kaldo
