/*
 * Pins down how script arithmetic is evaluated by rewriting text: operands are read out of the
 * text, a result is put back as ten-decimal text, and the next operator works on what then stands
 * there. Tables of inputs with exact outputs cover reading and formatting numbers, the operators,
 * whole expressions, and the pass that finds expressions in unit lines and writes integers in
 * their place. Errors are checked for their reason and the expression they name. Function calls
 * reseed a random generator from a clock, so tests that compare draws fix the clock first. The
 * last tests use very long and deeply nested texts.
 */
#include "script/Expressions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/RandomGenerator.h"
#include "script/ScriptTestSupport.h"

namespace kaldo {
namespace {

using test::FixedClockScope;

// The value is the complete result text, leading blanks included: one for the expression itself
// and one more for each group, so "((1))" becomes three blanks and a 1.
struct ValueCase {
  std::string expression;
  std::string value;
};

class EvaluateExpressionTest : public testing::TestWithParam<ValueCase> {};
TEST_P(EvaluateExpressionTest, RewritesToTheValueText) {
  // Function calls read the process-wide clock. The rnd rows here have the ranges 0 and 1, which
  // give 0 for whatever seed, so the start time does not matter to them.
  FixedClockScope clock(0);
  EXPECT_EQ(EvaluateExpression(GetParam().expression), GetParam().value) << GetParam().expression;
}
// Intermediate results go back into the text with ten decimals, and later steps read them from
// there. 1/3+1/3+1/3 therefore adds 0.3333333333 three times and ends at 0.9999999999. In the same
// way 2sin(0) puts 0.0000000000 right behind the 2 and reads as 20, and 2(0-5) becomes 2-5, which
// is -3. An operand such as 1.2.3 counts up to its second point, so 1.2.3*2 is 2.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateExpressionTest,
    testing::Values(
        // Multiplication before division, subtraction before addition, leftmost first.
        ValueCase{"8/2*2", " 2.0000000000"}, ValueCase{"1/3*3", " 0.1111111111"},
        ValueCase{"10-2+3", " 11.0000000000"}, ValueCase{"2-3-4", " -5.0000000000"},
        ValueCase{"5--3", " 8.0000000000"}, ValueCase{"2*-3", " -6.0000000000"},
        ValueCase{"7/2", " 3.5000000000"}, ValueCase{"0-7/2", " -3.5000000000"},
        ValueCase{"1/3+1/3+1/3", " 0.9999999999"}, ValueCase{"0.1*10", " 1.0000000000"},
        ValueCase{"5+-3", " 2.0000000000"},  // "-" after "+" is a subtraction: 5 + (0 - 3)
        // No operator: the text as it stands with its leading blank.
        ValueCase{"-5", " -5"}, ValueCase{"abc", " abc"}, ValueCase{"", " "},
        // Empty operands read as 0.
        ValueCase{"+", " 0.0000000000"}, ValueCase{"*5", " 0.0000000000"},
        // One more leading blank per parenthesis.
        ValueCase{"2*(3+4)", "  14.0000000000"}, ValueCase{"(3+4)*2", "  14.0000000000"},
        ValueCase{"((1))", "   1"}, ValueCase{"()", "  "},
        ValueCase{"3-(1-2)", "  4.0000000000"}, ValueCase{"(1)-2", "  -1.0000000000"},
        // A group's negative value after a digit: its sign becomes a subtraction.
        ValueCase{"2(0-5)", "  -3.0000000000"},
        // An unclosed "(" loses the last character: the group reads "3+".
        ValueCase{"2*(3+4", "  6.0000000000"}, ValueCase{"(", "  "},
        ValueCase{"sin(0)*2", "  0.0000000000"}, ValueCase{"cos(0)+sin(0)", "   1.0000000000"},
        ValueCase{"abs(0-2.5)", "  2.5000000000"}, ValueCase{"exp(0)", "  1.0000000000"},
        ValueCase{"ln(1)", "  0.0000000000"}, ValueCase{"atctg(1)*4", "  3.1415926536"},
        ValueCase{"tg(0)", "  0.0000000000"}, ValueCase{"rnd(1)", "  0.0000000000"},
        ValueCase{"rnd(0)", "  0.0000000000"}, ValueCase{"rnd()", "  0.0000000000"},
        ValueCase{"2sin(0)", "  20.0000000000"}, ValueCase{"1.2.3*2", " 2.4000000000"}));

TEST(EvaluateExpression, FailuresAreExpressionErrorsNamingTheExpression) {
  FixedClockScope clock(0);
  for (std::string expression :
       {"5/0", "0/0", "ln(0)", "ln(0-1)", "exp(100000)", "abcd(1)", "rnd(0-1)", "rnd(9223372036854775808)"}) {
    try {
      // A try block instead of EXPECT_THROW, because the texts carried by the error are checked as
      // well as its type.
      EvaluateExpression(expression);
      // Reached when nothing was thrown; it records a failure but lets the loop go on to the next
      // expression.
      ADD_FAILURE() << expression << " gave no error";
    } catch (const ExpressionError& error) {
      EXPECT_EQ(error.Expression(), expression);
      EXPECT_NE(error.Message().find(expression), std::string::npos);
      // Messages are in code page 1251 while the literals here are UTF-8, so the word goes through
      // test::W before the search.
      EXPECT_NE(error.Message().find(test::W("Ошибка")), std::string::npos);
    }
  }
}

TEST(EvaluateExpression, EveryCallReseedsFromTheClockEvenAnUnknownOne) {
  // The fixed clock moves on by one millisecond per reading: the readings in this test are 1000,
  // 1001, 1002 and 1003. The order of the calls below therefore decides their results.
  FixedClockScope clock(1000);
  // seed 1000 -> 1000 * 134775813 + 1 = 1631826825 (mod 2^32); 3 * that div 2^32 = 1.
  EXPECT_EQ(EvaluateExpression("rnd(3)"), "  1.0000000000");
  // One function call costs one reading, whatever its argument.
  EXPECT_EQ(clock.Clock().Readings(), 1);
  // The inner call reseeds first, then the outer one: two readings.
  EXPECT_EQ(EvaluateExpression("rnd(abs(1000))"), "   442.0000000000");
  // abs took the reading 1001 and rnd the reading 1002. 1002 steps to 1901378451, and 1000 times
  // that div 2^32 is 442. Had the outer call reseeded first, the draw would have come from another
  // seed.
  EXPECT_EQ(clock.Clock().Readings(), 3);
  // The reseeding comes before the name is found to be unknown, so a failing call still uses up a
  // clock reading.
  EXPECT_THROW(EvaluateExpression("foo(2)"), ExpressionError);
  EXPECT_EQ(clock.Clock().Readings(), 4);
  // The fourth reading stays in the seed unchanged, since no draw followed to step it.
  EXPECT_EQ(RandomSeed(), 1003u);
}

// Ties go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4, while 2.6 and 3.4 both become 3.
TEST(EvaluateExpression, RndRoundsItsArgumentTiesToEven) {
  // With the seed 12357 the ranges 2, 3 and 4 draw 1, 2 and 3.
  for (const auto& [expression, value] : std::vector<std::pair<std::string, std::string>>{
           {"rnd(2.5)", "  1.0000000000"}, {"rnd(3.5)", "  3.0000000000"},
           {"rnd(2.6)", "  2.0000000000"}, {"rnd(3.4)", "  2.0000000000"}}) {
    // A new clock per row, because a shared one would have moved on to 12358 by the second row.
    // 12357 steps to 3272377690, about 0.762 of 2^32, so the ranges 2, 3 and 4 give 1.52, 2.29 and
    // 3.05 before the fraction is dropped.
    FixedClockScope clock(12357);
    EXPECT_EQ(EvaluateExpression(expression), value) << expression;
  }
}

TEST(EvaluateExpression, RndTakesRangesUpToTwoToTheSixtyThreeMinusOne) {
  // Seed 1000 steps to 1631826825; the draw is (N * 1631826825) div 2^32, the product exact.
  for (const auto& [expression, value] : std::vector<std::pair<std::string, std::string>>{
           {"rnd(4000000000)", "  1519757159.0000000000"},
           {"rnd(4294967296)", "  1631826825.0000000000"},  // 2^32: the stepped seed itself
           {"rnd(1000000000000000007)", "  379939289996400478.0000000000"},
           {"rnd(9223372036854775807)", "  3504321423055257599.0000000000"}}) {
    // Restarting at 1000 gives all rows the same stepped seed, so the results differ by the range
    // alone.
    FixedClockScope clock(1000);
    EXPECT_EQ(EvaluateExpression(expression), value) << expression;
  }
  // The rows above used clocks of their own; this one starts again at 1000 for the pass over unit
  // lines, which must arrive at the same draw.
  FixedClockScope clock(1000);
  // 4000000000 does not fit a signed 32-bit integer, yet the draw comes back whole, this time
  // without decimals.
  EXPECT_EQ(EvaluateFunctions({"x := rnd(4000000000);"}), UnitText{"x := 1519757159;"});
  // 2^63 - 0.5 rounds to the even 2^63.
  for (const std::string& expression : std::vector<std::string>{
           "rnd(9223372036854775808)", "rnd(9223372036854775807.5)", "rnd(" + std::string(30, '9') + ")"}) {
    try {
      EvaluateExpression(expression);
      ADD_FAILURE() << expression << " gave no error";
    } catch (const ExpressionError& error) {
      // Reason() holds the cause without the expression, so one fixed text fits all three
      // arguments, including the thirty nines that are far beyond 64 bits.
      EXPECT_EQ(error.Reason(), test::W("аргумент rnd больше 9223372036854775807")) << expression;
    }
  }
}

TEST(RandomGenerator, DrawsFollowTheLinearCongruence) {
  // A draw first steps the seed and then scales it. 12345 * 134775813 + 1 is 1655067934 (mod
  // 2^32), and 100 times that div 2^32 is 38, the first pair below.
  SetRandomSeed(12345);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> seedAndDraw = {
      {1655067934u, 38u}, {1242767767u, 28u}, {342459380u, 7u}, {2377737157u, 55u}, {2721613530u, 63u}};
  // The pairs form one chain: each seed is stepped from the one before it, so rows cannot be
  // reordered or left out.
  for (const auto& [seed, draw] : seedAndDraw) {
    EXPECT_EQ(DrawRandom(100), draw);
    EXPECT_EQ(RandomSeed(), seed);
  }
  // The largest seed makes the step wrap: it acts as -1, giving 2^32 - 134775813 + 1 = 4160191484.
  SetRandomSeed(0xFFFFFFFFu);
  EXPECT_EQ(DrawRandom(2147483647u), 2080095741u);
  EXPECT_EQ(RandomSeed(), 4160191484u);
  // A range of 63 bits times a seed of 32 bits needs up to 95 bits, so this draw comes out right
  // only if the product is kept beyond 64 bits.
  EXPECT_EQ(DrawRandom(9223372036854775807u), 1860459395301769215u);
  EXPECT_EQ(RandomSeed(), 866343917u);
  // A draw lies below its range, so the range 1 leaves just 0; the range 0 gives 0 as well instead
  // of failing.
  EXPECT_EQ(DrawRandom(0), 0u);
  EXPECT_EQ(DrawRandom(1), 0u);
}

TEST(RandomGenerator, ReseedsFromTheProcessClock) {
  {
    // Starts at the last millisecond of a day. The fixed clock counts straight on to 86400000
    // without wrapping, and the seed takes the reading as it is.
    FixedClockScope clock(86399999);
    ReseedRandomGenerator();
    EXPECT_EQ(RandomSeed(), 86399999u);
    ReseedRandomGenerator();
    EXPECT_EQ(RandomSeed(), 86400000u);
  }
  SystemClock system;
  // The real clock must stay within one day: 0 is allowed, kMillisecondsPerDay itself is not.
  const auto now = system.MillisecondsSinceMidnightUtc();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, kMillisecondsPerDay);
}

// A run's generator reads its own clock and keeps its own seed: expressions evaluated with it
// draw what the process generator would draw on that clock, and leave the process generator and
// clock alone.
TEST(RandomGenerator, OneWithItsOwnClockLeavesTheProcessGeneratorAlone) {
  // The process clock starts at 5, the own clock at 1000 and the process seed is 77; with three
  // different numbers a mix-up of the two generators shows in the results.
  FixedClockScope processClock(5);
  SetRandomSeed(77);
  // The test keeps its own shared pointer so that it can count the readings after the generator
  // has used the clock.
  auto ownClock = std::make_shared<FixedClock>(1000);
  RandomGenerator own(ownClock);
  EXPECT_EQ(EvaluateExpression("rnd(3)", own), "  1.0000000000");  // as from the clock 1000 above
  // The own clock goes on from the first call: abs reads 1001 and rnd reads 1002, which gives 442
  // as with the process generator.
  EXPECT_EQ(EvaluateFunctions({"x := rnd(abs(1000));"}, own), UnitText{"x := 442;"});
  EXPECT_EQ(ownClock->Readings(), 3);
  // The last reading, 1002, stepped once by the draw. The product wraps in 32 bits to 1901378451.
  EXPECT_EQ(own.Seed(), 1002u * kRandomMultiplier + kRandomIncrement);
  EXPECT_EQ(processClock.Clock().Readings(), 0);
  EXPECT_EQ(RandomSeed(), 77u);
  // Without a clock of its own a generator follows the process-wide clock at each reading.
  RandomGenerator onProcessClock;
  onProcessClock.Reseed();
  // The clock had not been read until now, so the first reading is its start value 5; without a
  // draw the seed stays there.
  EXPECT_EQ(onProcessClock.Seed(), 5u);
  EXPECT_EQ(processClock.Clock().Readings(), 1);
}

TEST(ApplyOperator, EvaluatesItsOwnOperatorFirstThenAllFour) {
  // With "+" first, 1+2 becomes 3.0000000000 and the remaining "*" then gives 9. With "*" first,
  // 2*3 becomes 6.0000000000 and the sum is 7.
  EXPECT_EQ(ApplyOperator("1+2*3", '+'), "9.0000000000");
  EXPECT_EQ(ApplyOperator("1+2*3", '*'), "7.0000000000");
  // Without its own operator in the text nothing is evaluated, not even the "+" that is there.
  EXPECT_EQ(ApplyOperator("1+2", '/'), "1+2");
  // At this level "_" is the subtraction operator, which keeps it apart from the "-" of a negative
  // number. Letters around the operands stay where they are.
  EXPECT_EQ(ApplyOperators("a1_2b"), "a-1.0000000000b");
  EXPECT_EQ(ApplyOperators("x-y"), "x-y");  // "-" alone is a sign, not an operator
  EXPECT_THROW(ApplyOperators("1/0"), ExpressionError);
  try {
    ApplyOperator("2+1/0", '/');
    ADD_FAILURE() << "1/0 gave no error";
  } catch (const ExpressionError& error) {
    // The error names the whole text passed in, not just the failing part "1/0".
    EXPECT_EQ(error.Expression(), "2+1/0");
  }
}

struct NumberCase {
  std::string text;
  long double value;
};
class ReadNumberTest : public testing::TestWithParam<NumberCase> {};
TEST_P(ReadNumberTest, ReadsTheLongestNumberPrefix) {
  // Compared without a tolerance: reading must give exactly the long double that the compiler
  // makes of the same decimal literal.
  EXPECT_EQ(ReadNumber(GetParam().text), GetParam().value) << GetParam().text;
}
// Leading blanks are skipped but a tab is not, and a second sign, a second point or an exponent
// ends the number: "1e5" reads as 1. A text without a number at its start gives 0 rather than an
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumberTest,
    testing::Values(NumberCase{"0.05", 0.05L}, NumberCase{"2.1000000000", 2.1L},
                    NumberCase{"  -3.5x", -3.5L}, NumberCase{"+7", 7.0L}, NumberCase{"", 0.0L},
                    NumberCase{"-", 0.0L}, NumberCase{"abc", 0.0L}, NumberCase{"5.", 5.0L},
                    NumberCase{".5", 0.5L}, NumberCase{"1e5", 1.0L}, NumberCase{"--5", 0.0L},
                    NumberCase{"1.2.3", 1.2L}, NumberCase{"\t5", 0.0L}));

// The whole text must fit, unlike in ReadNumber, which is content with a prefix: "1e5" reads as 1
// there but is no plain decimal here.
TEST(IsPlainDecimal, SignDigitsAndAPointWithADigitOnOneSideAtLeast) {
  for (std::string_view text : {"5", "5.", ".5", "-.5", "+5", "-0.25", "007"})
    EXPECT_TRUE(IsPlainDecimal(text)) << text;
  for (std::string_view text : {"", "-", ".", "+.", "1e5", "-2E3", "--5", "+-5", "5..", "1.2.3",
                                " 5", "5 ", "0x10", "5-"})
    EXPECT_FALSE(IsPlainDecimal(text)) << text;
}

TEST(ReadNumber, BeyondTheRangeReadsAsInfinityOrZero) {
  // 6000 digits exceed the largest long double, which is near 1.2e4932.
  EXPECT_TRUE(std::isinf(ReadNumber(std::string(6000, '9'))));
  EXPECT_TRUE(std::isinf(ReadNumber("-" + std::string(6000, '9'))));
  EXPECT_EQ(ReadNumber("0." + std::string(6000, '0') + "1"), 0.0L);
  // A complete number's exponent counts with the digits: far above the range is an infinity of
  // its sign, far below it 0, whichever way digits and exponent point.
  const std::string zeros(6000, '0'), nines(6000, '9');
  // The nines with "e-100" still amount to about 1e5900, so the negative exponent does not bring
  // them back into range. The exponent of thirty nines does not fit a 64-bit integer itself.
  for (const std::string& huge : std::vector<std::string>{"1e99999", "1e+99999", "-1e99999", nines + "e-100", "1e" + std::string(30, '9')})
    EXPECT_TRUE(std::isinf(*ReadCompleteNumber(huge))) << huge.substr(0, 20);
  // isinf accepts both signs, so the sign needs a check of its own.
  EXPECT_LT(*ReadCompleteNumber("-1e99999"), 0);
  // In the middle text the 1 is the 6001st decimal; "e100" lifts it only to 1e-5901, still below
  // the smallest long double.
  for (const std::string& tiny : std::vector<std::string>{"1e-99999", "0." + zeros + "1e100", "1e-" + std::string(30, '9')})
    EXPECT_EQ(*ReadCompleteNumber(tiny), 0.0L) << tiny.substr(0, 20);
}

struct FormatCase {
  long double value;
  std::string text;
};
class FormatNumberTest : public testing::TestWithParam<FormatCase> {};
TEST_P(FormatNumberTest, WritesTenDecimals) { EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text); }
// A value that rounds to zero loses its sign, as -1e-11 does. Of the two ties, 1/2048 goes down
// because the 2 before it is even, and 3/2048 = 0.00146484375 goes up from 7 to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumberTest,
    testing::Values(FormatCase{2, "2.0000000000"}, FormatCase{-0.5L, "-0.5000000000"},
                    FormatCase{1.0L / 3, "0.3333333333"}, FormatCase{2.0L / 3, "0.6666666667"},
                    FormatCase{-1e-11L, "0.0000000000"}, FormatCase{-0.0L, "0.0000000000"},
                    // 1/2048 = 0.00048828125 exactly: the tie goes to the even digit.
                    FormatCase{1.0L / 2048, "0.0004882812"}, FormatCase{3.0L / 2048, "0.0014648438"},
                    FormatCase{123456789012345.0L, "123456789012345.0000000000"}));

// Input and output are whole lists of lines, because one replacement can reach several lines.
struct PassCase {
  const char* title;
  UnitText in;
  UnitText out;
};
// googletest finds this by argument-dependent lookup and prints the title for a case; without it
// the parameter would be dumped as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.title; }

class EvaluateFunctionsTest : public testing::TestWithParam<PassCase> {};
TEST_P(EvaluateFunctionsTest, WritesIntegersBackInPlace) {
  // Each case starts again at 1000, so "rnd(3)" draws 1 whatever the order in which the cases run.
  FixedClockScope clock(1000);
  EXPECT_EQ(EvaluateFunctions(GetParam().in), GetParam().out);
}
// A value is rounded to four decimals and then cut to an integer: 0.99995 becomes 1.0000 and gives
// 1, while 0.99994 becomes 0.9999 and gives 0. An operator or function gets one turn per pass,
// which is why 4*5 stays after 2*3 was replaced, whereas a "*" and a "+" in the same line are both
// evaluated.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateFunctionsTest,
    testing::Values(
        PassCase{"product", {"Install_Znak := 2*3;"}, {"Install_Znak := 6;"}},
        PassCase{"blanks keep the text from being found", {"Install_Znak := 2 * 3;"}, {"Install_Znak := 2 * 3;"}},
        // The replacement of "7/2" also hits the second line, whose "-" then has its own turn.
        PassCase{"truncated toward zero", {"x := 7/2;", "y := 0-7/2;"}, {"x := 3;", "y := -3;"}},
        PassCase{"negative truncated toward zero", {"y := 0-7/2;"}, {"y := -3;"}},
        PassCase{"grouping", {"x := 2*(3+4);"}, {"x := 14;"}},
        PassCase{"grouping first", {"x := (3+4)*2;"}, {"x := 14;"}},
        PassCase{"rounded to four decimals first", {"x := 1/3+1/3+1/3;"}, {"x := 1;"}},
        PassCase{"tenths", {"x := 0.1*10;"}, {"x := 1;"}},
        PassCase{"a sign alone", {"x := -5;"}, {"x := -5;"}},
        PassCase{"sign after product", {"x := 2*-3;"}, {"x := -6;"}},
        PassCase{"rnd inside a condition", {"if rnd(3) > 1 then"}, {"if 1 > 1 then"}},
        PassCase{"one expression per name", {"a := 2*3;", "b := 4*5;"}, {"a := 6;", "b := 4*5;"}},
        PassCase{"the same text everywhere", {"a := 2*3;", "b := 2*3;"}, {"a := 6;", "b := 6;"}},
        PassCase{"sin takes the whole expression", {"x := sin(0)*2;"}, {"x := 0;"}},
        PassCase{"cos and sin", {"y := cos(0)+sin(0);"}, {"y := 1;"}},
        PassCase{"unclosed parenthesis", {"x := 2*(3+4;"}, {"x := 6;"}},
        PassCase{"multiplication then addition in one line", {"x := 2*3;y := 1+1;"}, {"x := 6;y := 2;"}},
        PassCase{"across lines", {"x := 2*", "3;"}, {"x := 2*", "3;"}},
        PassCase{"then ends the forward walk", {"if 2*3 then"}, {"if 6 then"}},
        // The character right before "then" is not taken: '2*' is evaluated and not found.
        PassCase{"then without a blank before it", {"if 2*3then"}, {"if 2*3then"}},
        PassCase{"rounded at four decimals before truncation", {"x := 0.99995+0;"}, {"x := 1;"}},
        PassCase{"below the half", {"x := 0.99994+0;"}, {"x := 0;"}},
        PassCase{"negative rounding", {"x := 0-0.99995;"}, {"x := -1;"}},
        PassCase{"largest value", {"x := 922337203685477*1;"}, {"x := 922337203685477;"}},
        // The value text is read as a plain decimal: a point needs digits on one side only.
        PassCase{"point without digits before it", {"x := -.5;"}, {"x := 0;"}},
        PassCase{"point without digits after it", {"x := -5.;"}, {"x := -5;"}},
        PassCase{"point and digits after a sign", {"x := -.99995;"}, {"x := -1;"}},
        // Rounding up carries through the nines of the integer part.
        PassCase{"rounded up to the next ten", {"x := 9.99995+0;"}, {"x := 10;"}},
        PassCase{"rounded up carrying", {"x := 19.99996+0;"}, {"x := 20;"}},
        PassCase{"negative rounded up carrying", {"x := 0-99.99996;"}, {"x := -100;"}},
        // A value text that is its expression's own text keeps no leading zeros.
        PassCase{"leading zeros", {"x := -007;"}, {"x := -7;"}},
        PassCase{"more leading zeros than the largest value has digits", {"x := -0000000000000001;"},
                 {"x := -1;"}},
        PassCase{"nothing to do", {"Install_Znak := 5;", ""}, {"Install_Znak := 5;", ""}}));

TEST(EvaluateFunctions, ExpressionErrors) {
  FixedClockScope clock(0);
  for (const UnitText& list : std::vector<UnitText>{
           {"ShowMessage := Pabs1;"}, {"x := 5/0;"}, {"x := ln(0);"}, {"x := exp(20000);"},
           {"x := 922337203685478*1;"}, {"x := 922337203685477.1*1;"}, {"x := 0-922337203685478;"},
           {"x := cosh(1);"}, {"x := rnd(0-2);"},
           // An exponent is no part of the value text: the operators leave "e5" and "e3" behind.
           {"x := -8/1e5;"}, {"x := cos(0)/2e3;"}, {"x := -2e3;"}, {"x := 1+1E2;"},
           // An upper-case name before "(" is a group: "ABS-2.0000000000" is no number.
           {"x := ABS(0-2);"}, {"Procedure Pcos1();"}}) {
    // The first line of the list identifies the failing row in the output.
    EXPECT_THROW(EvaluateFunctions(list), ExpressionError) << list.front();
  }
  // The loop above already requires this list to throw; here the name in the error is checked.
  // "abs" is found inside the word, and the word as a whole is taken as the expression.
  try {
    EvaluateFunctions({"ShowMessage := Pabs1;"});
  } catch (const ExpressionError& error) {
    EXPECT_EQ(error.Expression(), "Pabs1");
  }
}

TEST(EvaluateFunctions, EachFailureSaysItsReasonAndNamesItsExpression) {
  FixedClockScope clock(0);
  struct Case {
    UnitText list;
    std::string expression;
    std::string reason;  // UTF-8
  };
  // Longer than the range of long double on purpose: as a factor it leads to an overflow, as the
  // argument of sin to an invalid operation.
  const std::string huge(6000, '9');  // reads as an infinity
  const std::vector<Case> cases = {
      {{"x := 5/0;"}, "5/0", "деление на ноль"},
      {{"x := 0/0;"}, "0/0", "деление на ноль"},
      {{"x := ln(0);"}, "ln(0)", "логарифм нуля или отрицательного числа"},
      {{"x := ln(0-2);"}, "ln(0-2)", "логарифм нуля или отрицательного числа"},
      {{"x := exp(20000);"}, "exp(20000)", "переполнение"},
      {{"x := " + huge + "*" + huge + ";"}, huge + "*" + huge, "переполнение"},
      {{"x := sin(" + huge + ");"}, "sin(" + huge + ")", "недопустимая операция"},
      {{"x := 922337203685478*1;"}, "922337203685478*1", "значение вне допустимых пределов"},
      {{"x := 0-922337203685477.5;"}, "0-922337203685477.5", "значение вне допустимых пределов"},
      {{"ShowMessage := Pabs1;"}, "Pabs1", "значение не является числом"},
      {{"x := -8/1e5;"}, "-8/1e5", "значение не является числом"},
      {{"x := rnd(0-2);"}, "rnd(0-2)", "отрицательный аргумент rnd"},
      {{"x := rnd(9223372036854775808);"}, "rnd(9223372036854775808)", "аргумент rnd больше 9223372036854775807"},
      {{"x := cosh(1);"}, "cosh(1)", "неизвестная функция \"cosh\""},
  };
  for (const Case& c : cases) {
    try {
      EvaluateFunctions(c.list);
      ADD_FAILURE() << c.expression << " gave no error";
    } catch (const ExpressionError& error) {
      // The failure output is cut to 40 characters, since the product of the two long numbers has
      // 12001.
      EXPECT_EQ(Cp1251ToUtf8(error.Reason()), c.reason) << c.expression.substr(0, 40);
      // The error keeps the expression in full; it is shortened only inside the message, to 200
      // characters and "...".
      EXPECT_EQ(error.Expression(), c.expression);
      EXPECT_EQ(Cp1251ToUtf8(error.Message()),
                "Ошибка в выражении \"" + c.expression.substr(0, 200) +
                    (c.expression.size() > 200 ? "..." : "") + "\": " + c.reason);
    }
  }
}

// The arguments are a line index from 0 and a column from 1. The walk starts at that column and
// goes both ways, and the result has its blanks removed.
TEST(EvaluateFunctions, ExtractExpressionWalks) {
  // Back to ":" "; < = > {" or "f", forward to ": ; < = > }", "if" or the column before "then".
  EXPECT_EQ(ExtractExpression({"if rnd(3) > 1 then"}, 0, 4), "rnd(3)");
  // The walk crosses line ends in both directions: from the "+" back to the "=" of the line above,
  // and forward to the "}".
  EXPECT_EQ(ExtractExpression({"x := 1", "+ 2 }"}, 1, 1), "1+2");
  // Lines are joined with nothing between them, so "a" and "b" become neighbours.
  EXPECT_EQ(ExtractExpression({"{a", "b+c", "d;"}, 1, 2), "ab+cd");
  EXPECT_EQ(ExtractExpression({"x := 1+2if"}, 0, 7), "1+2");
  EXPECT_EQ(ExtractExpression({"x := 1+2 then"}, 0, 7), "1+2");  // the blank before "then" is not taken
  EXPECT_EQ(ExtractExpression({"x := 1+23then"}, 0, 7), "1+2");
  EXPECT_EQ(ExtractExpression({"then1+2"}, 0, 6), "then1+2");  // "then" at column 1 stops nothing
  EXPECT_EQ(ExtractExpression({"x+1"}, 1, 1), "");  // no such line
  EXPECT_EQ(ExtractExpression({"x+1"}, 0, 0), "");  // columns count from 1
  // The search ignores case, as "Rnd" is found for "rnd". In evaluation case does matter: "ABS("
  // is not taken as a call.
  const auto place = FindOperationLine({"a;", "x := Rnd(2)"}, "rnd");
  // Stops the test here if nothing was found, because the lines below dereference the optional.
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->line, 1u);
  EXPECT_EQ(place->column, 6u);
  EXPECT_FALSE(FindOperationLine({"a;"}, "rnd").has_value());
}

TEST(EvaluateExpression, DeepNestingEndsWithoutOverflowingTheStack) {
  constexpr int kDepth = 100000;
  const std::string nested = std::string(kDepth, '(') + "1+1" + std::string(kDepth, ')');
  const std::string value = EvaluateExpression(nested);
  // One blank per group and one for the expression, hence kDepth + 1.
  EXPECT_EQ(value, std::string(kDepth + 1, ' ') + "2.0000000000");
  // The lambda is called on the spot so that the finished text can be const.
  const std::string calls = [] {
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "abs(";
    return text + "0-3" + std::string(kDepth, ')');
  }();
  // Needed before the calls are evaluated, as each of the 100000 abs calls takes a clock reading.
  FixedClockScope clock(0);
  EXPECT_EQ(EvaluateExpression(calls), std::string(kDepth + 1, ' ') + "3.0000000000");
  // Unbalanced the other way round: every ")" without its "(" stays text.
  EXPECT_EQ(EvaluateExpression(std::string(kDepth, ')')), " " + std::string(kDepth, ')'));
}

TEST(EvaluateExpression, GrowingGroupsEndAsAnErrorInsteadOfRunningOn) {
  // Each group holds the whole text of the one inside it: quadratic rewriting.
  constexpr int kDepth = 100000;
  // The innermost group holds 1 character and each one around it 3 more. Rewriting them all would
  // move about 3 * 100000^2 / 2, or 1.5e10, characters for an input of 500001.
  std::string text = std::string(kDepth, '(') + "x";
  for (int i = 0; i < kDepth; ++i) text += ")yyy";
  EXPECT_THROW(EvaluateExpression(text), ExpressionError);
}

TEST(EvaluateFunctions, MegabyteLinesAreEvaluated) {
  std::string sum = "x := 1";
  for (int i = 0; i < 500000; ++i) sum += "+1";
  sum += ";";
  // The leading 1 and 500000 further terms make 500001, from a line of about a million characters.
  EXPECT_EQ(EvaluateFunctions({sum}), (UnitText{"x := 500001;"}));
  // Four mebibytes of one letter, with neither an operator nor a function name in them, must come
  // back unchanged.
  const std::string words(4 << 20, 'q');
  EXPECT_EQ(EvaluateFunctions({words}), UnitText{words});
}

}  // namespace
}  // namespace kaldo
