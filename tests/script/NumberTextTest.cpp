// FormatNumber and ReadNumber against the C library's conversions they stand for, which give
// the digits of the exact binary value rounded to ten decimals, ties to even (FormatNumber), and
// the correctly rounded value of a decimal text (ReadNumber): every tie at the tenth decimal of
// a whole range, powers of two and their neighbours, random mantissas at every exponent,
// magnitudes on both sides of 2^64, values that round to zero with a sign.
// KALDO_NUMBER_SAMPLES sets the random samples (200,000 unless given).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "script/NumberText.h"

namespace kaldo {
namespace {

// The formatter as the C library writes the number: fixed, ten decimals, the sign of a value
// that rounds to zero dropped.
std::string LibraryFormat(long double value) {
  char buffer[std::numeric_limits<long double>::max_exponent10 + 32];
  const auto outcome = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
  std::string text(buffer, outcome.ptr);
  if (!text.empty() && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

// The reader as the C library reads a [sign]digits[.digits] text.
long double LibraryRead(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  long double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return negative ? -value : value;
}

std::size_t Samples() {
  const char* given = std::getenv("KALDO_NUMBER_SAMPLES");
  return given != nullptr ? std::strtoull(given, nullptr, 10) : 200000;
}

#define EXPECT_SAME_DIGITS(value)                                                   \
  do {                                                                              \
    const long double v_ = (value);                                                 \
    ASSERT_EQ(FormatNumber(v_), LibraryFormat(v_)) << std::hexfloat << v_;          \
    ASSERT_EQ(FormatNumber(-v_), LibraryFormat(-v_)) << std::hexfloat << -v_;       \
  } while (0)

TEST(FormatNumber, EveryTieAtTheTenthDecimalRoundsToEven) {
  // A value ends in a 5 right after the tenth decimal exactly when it is an odd multiple of
  // 2^-11: every one of them below 64, and beyond at wider and wider steps up to 2^62.
  for (long long odd = 1; odd < (1LL << 17); odd += 2) EXPECT_SAME_DIGITS(std::ldexp(static_cast<long double>(odd), -11));
  for (long long odd = (1LL << 17) + 1; odd < (1LL << 62); odd += 2 * (odd / 4096 + 1))
    EXPECT_SAME_DIGITS(std::ldexp(static_cast<long double>(odd), -11));
}

TEST(FormatNumber, PowersOfTwoAndTheirNeighbours) {
  // Every exponent where the formatter counts the digits itself, every 257th beyond.
  for (int e = -16445; e <= 16383; e += (e >= -260 && e <= 80) ? 1 : 257) {
    const long double p = std::ldexp(1.0L, e);
    EXPECT_SAME_DIGITS(p);
    EXPECT_SAME_DIGITS(std::nextafter(p, 0.0L));
    EXPECT_SAME_DIGITS(std::nextafter(p, std::numeric_limits<long double>::infinity()));
  }
}

TEST(FormatNumber, NumbersOfTheExpressionsAndTheEdges) {
  const long double values[] = {0.0L, 1.0L, 2.0L, 0.5L, 1.0L / 3, 2.0L / 3, 0.1L, 0.05L, 5e-11L,
                                4.9999999999e-11L, 5.0000000001e-11L, 1e-10L, 0.99999999995L,
                                9.99999999995L, 123456789.123456789L, 922337203685477.5L,
                                9223372036854775807.0L, 18446744073709551615.0L, 18446744073709551616.0L,
                                1e19L, 1e20L, 1e30L, 1e100L, 1e4000L,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(), std::exp(1.0L),
                                std::acos(-1.0L)};
  for (long double v : values) EXPECT_SAME_DIGITS(v);
  for (int i = -20000; i <= 20000; ++i) EXPECT_SAME_DIGITS(static_cast<long double>(i) / 8);
  for (int i = 1; i <= 20000; ++i) EXPECT_SAME_DIGITS(1.0L / i);
  EXPECT_EQ(FormatNumber(-0.0L), "0.0000000000");
  EXPECT_EQ(FormatNumber(-4e-11L), "0.0000000000");
  EXPECT_EQ(FormatNumber(-6e-11L), "-0.0000000001");
}

TEST(FormatNumber, RandomMantissasAtEveryExponent) {
  std::mt19937_64 random(2024);
  const std::size_t samples = Samples();
  for (std::size_t i = 0; i < samples; ++i) {
    const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
    // Mostly where the formatter counts its digits itself, some far beyond on both sides.
    const int exponent = i % 8 == 0 ? static_cast<int>(random() % 400) - 200 : static_cast<int>(random() % 140) - 130;
    EXPECT_SAME_DIGITS(std::ldexp(static_cast<long double>(mantissa), exponent));
  }
}

// Texts of the form the operators and functions read: digits, a point, more digits.
TEST(ReadNumber, GivesTheLibrarysValueForEveryLength) {
  std::mt19937_64 random(7);
  const std::size_t samples = Samples();
  for (std::size_t i = 0; i < samples; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 == 0 ? "-" : "+";
    const int whole = static_cast<int>(random() % 24);
    const int zeros = static_cast<int>(random() % 4);
    text += std::string(static_cast<std::size_t>(zeros), '0');
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
    if (whole + zeros == 0) text += '0';
    if (random() % 3 != 0) {
      text += '.';
      const int decimals = 1 + static_cast<int>(random() % 32);
      for (int k = 0; k < decimals; ++k) text += static_cast<char>('0' + (random() % 5 == 0 ? 0 : random() % 10));
    }
    const long double expected = LibraryRead(text);
    const long double read = ReadNumber(text);
    ASSERT_TRUE(read == expected && std::signbit(read) == std::signbit(expected)) << text;
    // What follows the number is not read.
    ASSERT_EQ(ReadNumber("  " + text + "x5"), expected) << text;
  }
  for (const char* text : {"0", "-0", "+0", "0.0000000000", "18446744073709551615", "9999999999999999999",
                           "10000000000000000000", "0.000000000000000000000000001", "0.0000000000000000000000000001",
                           "123456789.1234567890", "-922337203685477.0000000000"}) {
    const long double expected = LibraryRead(text);
    EXPECT_TRUE(ReadNumber(text) == expected && std::signbit(ReadNumber(text)) == std::signbit(expected)) << text;
  }
}

}  // namespace
}  // namespace kaldo
