/*
 * These tests pin how script statements are worked out, mostly as tables of input and expected
 * output. EvaluateIfs and BlankBranch overwrite lines that are not to run and keep the line count,
 * with conditions judged through the truth texts that EvaluateCondition gives. InlineProcedures
 * replaces calls by procedure bodies, so its output may be longer or shorter than its input; its
 * cases share kUnit and a procedure table built from it. The helpers that substitute parameters
 * and recognise calls are tested on their own at the end.
 */
#include "script/Statements.h"

#include <gtest/gtest.h>

#include "script/ScriptTestSupport.h"

namespace kaldo {
namespace {

// One blank, not an empty string: the two compare as different lines.
const std::string B = " ";  // a blanked line

// Serves both the if cases and the inlining cases, as each maps a list of lines to another.
struct PassCase {
  const char* title;
  UnitText in;
  UnitText out;
};
// GoogleTest finds this by the argument's namespace and prints the title for a failing case.
// Without it the raw bytes of the struct would be shown.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.title; }

class EvaluateIfsTest : public testing::TestWithParam<PassCase> {};
TEST_P(EvaluateIfsTest, BlanksTheBranchNotTaken) {
  const UnitText out = EvaluateIfs(GetParam().in);
  EXPECT_EQ(out, GetParam().out);
  // Blanking must never remove a line, so a table row whose two lists differ in length fails here
  // as well.
  EXPECT_EQ(out.size(), GetParam().in.size());
}
// When the condition holds, the line with "then" is blanked, the branch and the "else" line stay,
// and the rest is blanked through "};". When it fails, everything through "else" is blanked and
// the closing line stays; without an else, "};" goes too. Only the line holding "then" is blanked
// of a condition spread over lines, so "if 1" survives. In the nested case the outer if goes first
// and leaves "if 2 = 3 then" standing, which then fails and takes "a;" and its own "};" with it,
// while "b;" remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateIfsTest,
    testing::Values(
        PassCase{"holds: then-branch and the else line stay",
                 {"if 3 > 2 then", "Install_Znak := 1;", "else", "Install_Znak := 2;", "};"},
                 {B, "Install_Znak := 1;", "else", B, B}},
        PassCase{"fails: else-branch and the closing line stay",
                 {"if 2 > 3 then", "Install_Znak := 1;", "else", "Install_Znak := 2;", "};"},
                 {B, B, B, "Install_Znak := 2;", "};"}},
        PassCase{"holds without else: the closing line stays",
                 {"if 3 > 2 then", "Install_Znak := 1;", "};"}, {B, "Install_Znak := 1;", "};"}},
        PassCase{"without else",
                 {"if 2 > 3 then", "Install_Znak := 1;", "};", "x;"}, {B, B, B, "x;"}},
        PassCase{"one-line then is dropped whatever the condition",
                 {"if 1 > 0 then Install_Znak := 5;", "};"}, {B, "};"}},
        PassCase{"one-line else takes effect when the condition holds",
                 {"if 1 = 1 then", "a;", "else Install_Znak := 2;", "};"},
                 {B, "a;", "else Install_Znak := 2;", B}},
        PassCase{"one-line else dropped when it fails",
                 {"if 1 = 2 then", "a;", "else Install_Znak := 2;", "};"}, {B, B, B, "};"}},
        PassCase{"then-branch closed by its own }; ends the if",
                 {"if 1 = 2 then", "{", "Install_Znak := 1;", "};", "else", "Install_Znak := 2;", "};"},
                 {B, B, B, B, "else", "Install_Znak := 2;", "};"}},
        PassCase{"condition over several lines",
                 {"if 1", "= 1 then", "a;", "};"}, {"if 1", B, "a;", "};"}},
        PassCase{"text comparison", {"if p1 = p1 then", "a;", "};"}, {B, "a;", "};"}},
        PassCase{"word read as 0 against a number", {"if abc = 0 then", "a;", "};"}, {B, "a;", "};"}},
        PassCase{"<> fails for equal numbers", {"if 5 <> 5 then", "a;", "};"}, {B, B, B}},
        PassCase{"=< holds", {"if 5 =< 5 then", "a;", "};"}, {B, "a;", "};"}},
        PassCase{"no comparison fails", {"if 5 then", "a;", "else", "b;", "};"}, {B, B, B, "b;", "};"}},
        PassCase{"empty condition fails", {"if then", "a;", "};"}, {B, B, B}},
        PassCase{"if inside a word opens, then inside a word closes",
                 {"Diff 1 = 2", "Authentic", "a;", "};"}, {"Diff 1 = 2", B, B, B}},
        PassCase{"an if without then blanks nothing", {"if 1 = 2", "a;", "};"}, {"if 1 = 2", "a;", "};"}},
        PassCase{"and / or", {"if 1 = 1 and 2 = 3 then", "a;", "else", "b;", "};",
                              "if 1 = 1 or 2 = 3 then", "c;", "};"},
                 {B, B, B, "b;", "};", B, "c;", "};"}},
        // A surviving "else" of an earlier if must not switch blanking on for a later one.
        PassCase{"statements between two ifs survive",
                 {"if 1 = 1 then", "a;", "else", "b;", "};", "x;", "if 1 = 1 then", "c;", "};"},
                 {B, "a;", "else", B, B, "x;", B, "c;", "};"}},
        PassCase{"nested if in a taken branch",
                 {"if 1 = 1 then", "if 2 = 3 then", "a;", "};", "b;", "};"},
                 {B, B, B, B, "b;", "};"}}));

// The second argument is the index of the line with "then". The "else" at 0 lies before it and
// must not be taken for the one that belongs to this if, at 4.
TEST(BlankBranch, LinesBeforeTheThenLineAreLeftAlone) {
  const UnitText list = {"else", "x;", "if 1 = 1 then", "a;", "else", "b;", "};", "c;"};
  EXPECT_EQ(BlankBranch(list, 2, TakenBranch::Then),
            (UnitText{"else", "x;", B, "a;", "else", B, B, "c;"}));
  EXPECT_EQ(BlankBranch(list, 2, TakenBranch::Else),
            (UnitText{"else", "x;", B, B, B, "b;", "};", "c;"}));
  // An index past the end gives the list back unchanged.
  EXPECT_EQ(BlankBranch(list, 20, TakenBranch::Else), list);
}

// In a truth text "0" means a comparison held and "1" that it failed.
struct ConditionCase {
  std::string condition;
  std::string truth;
};
class EvaluateConditionTest : public testing::TestWithParam<ConditionCase> {};
TEST_P(EvaluateConditionTest, GivesTheTruthText) {
  EXPECT_EQ(EvaluateCondition(GetParam().condition), GetParam().truth) << GetParam().condition;
}
// "<>", "><", "=<" and "=>" count as two comparisons and give two digits, while "<=" and ">=" give
// one. So "4 <> 5" is "01": less holds, greater fails. "5 >< 6" gives "01" too, so the digits do
// not follow the order of writing. "a > B" and "a < B" both hold, since code 97 is above 66 but
// folded A comes before B. Joining with "and" or "or" gives a single digit, and a part without a
// comparison counts as failed, as in "5 and 1 = 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateConditionTest,
    testing::Values(
        ConditionCase{" 3 > 2 ", "0"}, ConditionCase{"2 > 3", "1"}, ConditionCase{"5 <> 5", "11"},
        ConditionCase{"4 <> 5", "01"}, ConditionCase{"5 >< 6", "01"}, ConditionCase{"5 =< 5", "01"},
        ConditionCase{"6 => 5", "10"}, ConditionCase{"5 <= 5", "0"}, ConditionCase{"4 >= 5", "1"},
        ConditionCase{"p1 = p1", "0"}, ConditionCase{"abc = 0", "0"}, ConditionCase{"(1) = (1);", "0"},
        ConditionCase{"1.5 = 1.50", "0"}, ConditionCase{"2 = 2e0", "0"}, ConditionCase{"x = -", "1"},
        // The right operand is a complete number only with digits after a point and after an
        // exponent; a sign may stand before it and before the exponent's digits.
        ConditionCase{"5 = 5.", "1"}, ConditionCase{"2 = 2e", "1"}, ConditionCase{"2 = 2e+0", "0"},
        ConditionCase{"2 = 2e-0", "0"}, ConditionCase{"-5 < -4", "0"},
        ConditionCase{"", ""}, ConditionCase{"5", ""},
        // Texts: upper-case folding for =, <, <=, >=; plain codes for >.
        ConditionCase{"a = A", "0"}, ConditionCase{"a > B", "0"}, ConditionCase{"a < B", "0"},
        ConditionCase{"ab < abc", "0"}, ConditionCase{"abc >= ab", "0"},
        ConditionCase{"\xe0 > a", "0"},  // Cyrillic codes lie above the Latin ones
        ConditionCase{"1 = 1 and 2 = 2", "0"}, ConditionCase{"1 = 1 and 2 = 3", "1"},
        ConditionCase{"1 = 2 or 2 = 2", "0"}, ConditionCase{"1 = 2 or 2 = 3", "1"},
        ConditionCase{"1 = 1 or 1 = 2 and 3 = 4", "1"},  // from the left: (0 or 1) and 1
        ConditionCase{"(1=1)and(2=2)", "0"}, ConditionCase{"5 and 1 = 1", "1"},
        ConditionCase{"5 <> 5 or 1 = 1", "0"},
        ConditionCase{"random = random", "0"},  // "and" and "or" inside words do not split
        ConditionCase{"order = order", "0"}));

// One zero anywhere is enough, which makes the two-digit operators work as "either": "6 => 5"
// gives "10" and holds. The empty text of a condition without a comparison does not hold.
TEST(EvaluateCondition, HoldsWhenTheTruthTextHasAZero) {
  EXPECT_TRUE(ConditionHolds("10"));
  EXPECT_FALSE(ConditionHolds("11"));
  EXPECT_FALSE(ConditionHolds(""));
}

// Each procedure stands twice, as a declaration and, below the implementation line, with its body.
// The cases below depend on exact details: the comment in Count, the parameter name n in Mark, the
// repeated v in Twice, the self-call in Again and the blank before "(" in Lost.
const UnitText kUnit = {
    "interface",
    "Procedure Count(v:integer);",
    "Procedure Pair(p:integer;q:integer);",
    "Procedure Mark(n:integer);",
    "Procedure Twice(v:integer);",
    "Procedure Again();",
    "Procedure Lost (a:integer);",
    "implementation",
    "Procedure Count(v:integer);",
    "{",
    "Install_Znak := v; // the value",
    "};",
    "Procedure Pair(p:integer;q:integer);",
    "{",
    "Install_Znak := p;",
    "Install_Parametr := q;",
    "};",
    "Procedure Mark(n:integer);",
    "{",
    "Install_Znak := n;",
    "};",
    "Procedure Twice(v:integer);",
    "{",
    "x := v + v;",
    "};",
    "Procedure Again();",
    "{",
    "Again;",
    "};",
    "Procedure Lost (a:integer);",
    "{",
    "y;",
    "};",
};

class InlineProceduresTest : public testing::TestWithParam<PassCase> {};
TEST_P(InlineProceduresTest, PutsBodiesInPlaceOfCalls) {
  // The table is built from the normalised lines, but the bodies are taken from the unit as
  // written, so both forms are passed on.
  const TArrayProcedur table = BuildProcedureTable(NormaliseLines(kUnit));
  EXPECT_EQ(InlineProcedures(GetParam().in, table, kUnit), GetParam().out);
}
// Count(5) loses the comment of its body line but keeps the blank before it, hence "Install_Znak
// := 5; " with a blank at the end. In "Count;" the argument is "count;", whose semicolon joins the
// one in the body. A call must start its line and end with ";", so "Count" and "x := Count(1);"
// pass unchanged. Again's body holds a call to itself, which is left as it stands; expanding it
// again would never end.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineProceduresTest,
    testing::Values(
        PassCase{"one argument", {"a;", "Count(5);", "b;"}, {"a;", "{", "Install_Znak := 5; ", "};", "b;"}},
        PassCase{"two arguments", {"  Pair(1, 2);  "}, {"{", "Install_Znak := 1;", "Install_Parametr := 2;", "};"}},
        PassCase{"arguments lower-cased", {"Count(P1);"}, {"{", "Install_Znak := p1; ", "};"}},
        PassCase{"case of the call ignored", {"COUNT(7);"}, {"{", "Install_Znak := 7; ", "};"}},
        // The first "n" of the line is inside "Install_Znak": nothing is replaced.
        PassCase{"parameter n", {"Mark(3);"}, {"{", "Install_Znak := n;", "};"}},
        PassCase{"first occurrence per line", {"Twice(5);"}, {"{", "x := 5 + v;", "};"}},
        PassCase{"expanded once", {"Again();"}, {"{", "Again;", "};"}},
        // A call without parentheses passes its own lower-cased text as the argument.
        PassCase{"call without parentheses", {"Count;"}, {"{", "Install_Znak := count;; ", "};"}},
        PassCase{"no call", {"Count", "Counter(1);", "x := Count(1);"}, {"Count", "Counter(1);", "x := Count(1);"}},
        // The header in the unit has a blank before "(": the call vanishes.
        PassCase{"header not found", {"Lost(1);"}, {}}));

// The table decides what is callable, not the unit: kUnit has Count, yet with an empty table the
// line stays. Compare Lost above, which is in the table but has no matching header, and so
// disappears.
TEST(InlineProcedures, OutsideARunNothingIsCallable) {
  EXPECT_EQ(InlineProcedures({"Count(5);"}, {}, kUnit), (UnitText{"Count(5);"}));
}

TEST(SubstituteParameters, PairsNamesWithArguments) {
  // Blanks around names and arguments are dropped. The third name has no argument and becomes
  // empty text, which leaves the blank before it at the end of "1 2 ".
  EXPECT_EQ(SubstituteParameters({"h", "a b c"}, " a:integer;b:integer;c:x ", " 1 , 2 "),
            (UnitText{"h", "1 2 "}));
  // One parameter takes the whole text, commas included.
  EXPECT_EQ(SubstituteParameters({"h", "x := a;"}, "a:integer", "1, 2"), (UnitText{"h", "x := 1, 2;"}));
  // Surplus pieces ignored, missing ones empty.
  EXPECT_EQ(SubstituteParameters({"a b"}, "a:t;b:t", "1,2,3"), (UnitText{"1 2"}));
  // Only a gets a value; b is replaced by nothing, so its semicolon is left alone after the first.
  EXPECT_EQ(SubstituteParameters({"a;b;"}, "a:t;b:t;c:t", "1"), (UnitText{"1;;"}));
  EXPECT_EQ(SubstituteParameters({"a"}, "", "1"), (UnitText{"a"}));
}

// The text is trimmed, cut at "(" and given back its last character, so that "Count(5, 7);" and
// "Count;" look alike to the look-up. With "Count(" that last character is the parenthesis itself.
TEST(StripCallArguments, KeepsTheNameAndTheLastCharacter) {
  EXPECT_EQ(StripCallArguments("  Count(5, 7);  "), "Count;");
  EXPECT_EQ(StripCallArguments("Count;"), "Count;");
  EXPECT_EQ(StripCallArguments("Count("), "Count(");
  EXPECT_EQ(StripCallArguments(""), "");
  // Two entries that differ only in case: the look-up ignores case and the later one wins, so the
  // parameters are "last".
  const TArrayProcedur table = {{"count", "v:integer", ""}, {"COUNT", "last", ""}};
  EXPECT_TRUE(IsOwnProcedureCall("Count;", table));
  // The closing semicolon is part of what makes a call.
  EXPECT_FALSE(IsOwnProcedureCall("Count", table));
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_NE(FindProcedure("count;", table), nullptr);
  EXPECT_EQ(FindProcedure("count;", table)->parameters, "last");
}

}  // namespace
}  // namespace kaldo
