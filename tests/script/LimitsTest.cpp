// The passes on texts far beyond what anyone types: deep nesting and very long lines must give
// the ordinary result (no recursion that could exhaust the stack), and an error must name its
// expression in a message of bounded length.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/BuiltinLookup.h"
#include "script/Clock.h"
#include "script/Expressions.h"
#include "script/Statements.h"
#include "script/UnitLines.h"

namespace kaldo {
namespace {

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

constexpr std::size_t kDeep = 100000;

TEST(ScriptLimits, DeeplyNestedExpressionsEvaluateWhole) {
  SetClock(std::make_shared<FixedClock>(1000));
  const struct {
    const char* what;
    std::string line;
    std::string expected;
  } cases[] = {
      {"groups", "x := " + Repeat("(", kDeep) + "2+3" + Repeat(")", kDeep) + ";", "x := 5;"},
      {"calls", "x := " + Repeat("abs(", kDeep) + "0-1" + Repeat(")", kDeep) + ";", "x := 1;"},
      {"a sum of many terms", "x := " + Repeat("1+", kDeep) + "1;", "x := 100001;"},
  };
  for (const auto& c : cases) {
    const UnitText result = EvaluateFunctions({c.line});
    ASSERT_EQ(result.size(), 1u) << c.what;
    EXPECT_EQ(result[0], c.expected) << c.what;
  }
  SetClock(nullptr);
}

TEST(ScriptLimits, ErrorsNameAShortenedExpression) {
  const std::string line = "x := " + Repeat("2*", 200) + "0/0;";
  try {
    EvaluateFunctions({line});
    FAIL() << "0/0 must be an expression error";
  } catch (const ExpressionError& error) {
    EXPECT_LT(error.Message().size(), 400u);
    EXPECT_NE(error.Message().find("..."), std::string::npos);
    EXPECT_EQ(error.Expression().size(), line.size() - 6);  // "x := " and ";" are not in it
  }
}

TEST(ScriptLimits, LongLinesKeepEveryCharacterThroughThePasses) {
  const std::string value(2'000'000, '7');
  const UnitText unit = {"implementation", "Procedure P1OnChange(NameComponent:TComponent);", "{",
                         "Install_Size := " + value + ";" + "  // " + std::string(1000, 'x'), "};"};
  const UnitText procedure =
      NormaliseLines(ExtractProcedure("Procedure P1OnChange(NameComponent:TComponent);", unit));
  ASSERT_EQ(procedure.size(), 4u);
  EXPECT_EQ(StringArgumentOf("Install_Size", procedure), " " + value);
  EXPECT_EQ(IntArgumentOf("Install_Size", procedure), kNoIntArgument);  // beyond 32 bits
  const UnitText replaced = ReplaceWord(procedure, "Install_Size", "Install_Znak");
  EXPECT_EQ(IntArgumentOf("Install_Znak", replaced), kNoIntArgument);
  EXPECT_EQ(EvaluateIfs(replaced), replaced);
  EXPECT_EQ(SplitStatements(procedure).size(), 3u);  // the header, the value line, the braces
}

// Many lines that each make a pass walk on to the end of the list (a then-line without its
// "};", a value without its ";") must not cost a walk per line.
TEST(ScriptLimits, ManyOpenIfsAndValuesStayLinear) {
  constexpr std::size_t kLines = 200000;
  // Empty conditions fail: the first then-line blanks everything after it.
  EXPECT_EQ(EvaluateIfs(UnitText(kLines, "then")), UnitText(kLines, " "));
  // The first if holds: its then-line and every later then-line go, the "else" lines stay. The
  // second then-line is blank by then, so nothing stops its blanking before the end.
  UnitText pairs;
  for (std::size_t i = 0; i < kLines / 2; ++i) {
    pairs.push_back("if 1 = 1 then");
    pairs.push_back("else");
  }
  UnitText blanked(kLines, " ");
  blanked[1] = "else";
  EXPECT_EQ(EvaluateIfs(pairs), blanked);
  // A long condition followed by then-lines without ifs of their own.
  UnitText reused = {"if " + std::string(1'000'000, 'x')};
  reused.resize(kLines, "then");
  EXPECT_EQ(EvaluateIfs(reused)[1], " ");

  UnitText values(kLines, "Install_Znak := 1");
  values.push_back("Install_Znak := 2");
  EXPECT_EQ(IntArgumentOf("Install_Znak", values), 2);
  EXPECT_EQ(StringArgumentOf("Install_Znak", values), " 2");
}

}  // namespace
}  // namespace kaldo
