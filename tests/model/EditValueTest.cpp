/*
 * Runs one table of edit-field strings through EditValue and compares each result, a number or
 * nothing, with the expected one.
 */
#include <gtest/gtest.h>

#include "model/EditValue.h"

namespace kaldo {
namespace {

TEST(EditValue, EmptyIsTwoOtherwiseTheIntegerOrNothing) {
  struct Case { std::string text; std::optional<int> expected; };
  // A leading space is accepted but a trailing one is not, and 2147483648 gives nothing instead of
  // wrapping.
  const Case cases[] = {
      {"", 2},           {"0", 0},          {"7", 7},         {"0012", 12},
      {"-5", -5},        {"$1F", 31},       {"0x10", 16},     {" 3", 3},
      {"2147483647", 2147483647},           {"-2147483648", -2147483648LL},
      {"2147483648", std::nullopt},         {"99999999999999999999", std::nullopt},
      {"abc", std::nullopt}, {"1a", std::nullopt}, {"3 ", std::nullopt},
      {"-", std::nullopt},   {"$", std::nullopt},  {" ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EditValue(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kaldo
