/*
 * Checks how the text of a run length becomes a number, how that number and a count of marks
 * become a verdict on starting, and which typed characters are accepted. Tables of cases drive the
 * first two, one gtest instance per row, while the third loops over characters. A text that fails
 * to read carries its error position through into the verdict, so both tables use the same
 * positions.
 */
#include "simulation/RunLengthRules.h"

#include <gtest/gtest.h>

#include <string>

namespace kaldo {
namespace {

// The value is compared only for valid rows and errorPosition only for invalid ones; the other is
// a filler 0. Positions count from 1, and a text that ends too early reports one past its end:
// three blanks give 4.
struct NumberCase {
  std::string text;
  bool valid;
  int value;
  int errorPosition;
};

class ReadRunLengthTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadRunLengthTest, ReadsAsTheStandardIntegerConversion) {
  const NumberCase& c = GetParam();
  const RunLengthNumber n = ReadRunLength(c.text);
  EXPECT_EQ(n.valid, c.valid) << "'" << c.text << "'";
  if (c.valid) {
    EXPECT_EQ(n.value, c.value) << "'" << c.text << "'";
  } else {
    EXPECT_EQ(n.errorPosition, c.errorPosition) << "'" << c.text << "'";
  }
}

// In the last row the first nine digits, 999999999, still fit an int and the tenth does not, hence
// position 10 although the text has twenty digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadRunLengthTest,
    ::testing::Values(NumberCase{"", false, 0, 1},              // empty field
                      NumberCase{"0", true, 0, 0},
                      NumberCase{"100", true, 100, 0},
                      NumberCase{"007", true, 7, 0},
                      NumberCase{"  25", true, 25, 0},          // leading blanks allowed
                      NumberCase{"+5", true, 5, 0},
                      NumberCase{"-5", true, -5, 0},
                      NumberCase{"12a", false, 0, 3},           // first bad character
                      NumberCase{"a12", false, 0, 1},
                      NumberCase{"12 ", false, 0, 3},           // trailing blank is not allowed
                      NumberCase{"   ", false, 0, 4},           // ends before any digit
                      NumberCase{"-", false, 0, 2},
                      NumberCase{"+-1", false, 0, 2},
                      NumberCase{"2147483647", true, 2147483647, 0},
                      NumberCase{"-2147483648", true, -2147483647 - 1, 0},
                      NumberCase{"2147483648", false, 0, 10},   // the digit that overflows
                      NumberCase{"99999999999999999999", false, 0, 10}));

// All three results are compared in every row, so runLength must be 0 unless the verdict is Start,
// and errorPosition 0 unless it is BadNumber.
struct DecisionCase {
  std::string text;
  int kolMark;
  RunLengthVerdict verdict;
  int runLength;
  int errorPosition;
};

class DecideRunLengthTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecideRunLengthTest, ChecksNumberThenMarksThenSign) {
  const DecisionCase& c = GetParam();
  const RunLengthDecision d = DecideRunLength(c.text, c.kolMark);
  EXPECT_EQ(d.verdict, c.verdict) << "'" << c.text << "' marks " << c.kolMark;
  EXPECT_EQ(d.runLength, c.runLength);
  EXPECT_EQ(d.errorPosition, c.errorPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecideRunLengthTest,
    ::testing::Values(
        DecisionCase{"", 1, RunLengthVerdict::BadNumber, 0, 1},
        // A bad number is reported before the marks are looked at.
        DecisionCase{"x", 0, RunLengthVerdict::BadNumber, 0, 1},
        DecisionCase{"10", 0, RunLengthVerdict::NoMarks, 0, 0},
        // No marks wins over a value that is not positive.
        DecisionCase{"0", 0, RunLengthVerdict::NoMarks, 0, 0},
        DecisionCase{"10", 1, RunLengthVerdict::Start, 10, 0},
        // Marking elements deleted again still leave the counter above 0.
        DecisionCase{"3", 5, RunLengthVerdict::Start, 3, 0},
        DecisionCase{"0", 1, RunLengthVerdict::NotPositive, 0, 0},
        DecisionCase{"-4", 1, RunLengthVerdict::NotPositive, 0, 0}));

TEST(AcceptsRunLengthCharTest, OnlyDigitsAndBackspace) {
  for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_TRUE(AcceptsRunLengthChar(c));
  EXPECT_TRUE(AcceptsRunLengthChar(kBackspaceChar));
  // Signs are refused here although ReadRunLength takes them, so the two rules must not be merged.
  // The last character is a decimal digit outside ASCII: a test for Unicode digits would wrongly
  // let it in.
  for (char32_t c : {U'-', U'+', U' ', U'a', U'Z', U'\r', U'$', U'я', U'٣'})
    EXPECT_FALSE(AcceptsRunLengthChar(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace kaldo
