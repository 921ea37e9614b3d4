// The core's shared text rules on Windows-1251 bytes: only A-Z fold, Cyrillic and the other
// bytes compare as they are; blanks are code 32 alone.
#include <gtest/gtest.h>

#include "model/TextHelpers.h"

namespace kaldo {
namespace {

TEST(TextHelpers, OnlyLatinLettersFold) {
  // Cyrillic "А" and "а" (0xC0, 0xE0), a byte beyond the Latin range and the characters around
  // A-Z and a-z keep their codes.
  EXPECT_EQ(LowerLatin("ABCxyz\xC0\xE0\xFF@[`{_9"), "abcxyz\xC0\xE0\xFF@[`{_9");
  EXPECT_EQ(UpperLatin('q'), 'Q');
  EXPECT_EQ(UpperLatin('\xE0'), '\xE0');
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const bool latin = IsLatinLetter(c);
    EXPECT_EQ(latin, (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << code;
    if (!latin) {
      EXPECT_EQ(FoldLatin(c), c) << code;
    }
  }
}

TEST(TextHelpers, NamesEqualUnderTheFolding) {
  struct Case { const char* a; const char* b; bool same; };
  const Case cases[] = {
      {"CIRCLE1", "circle1", true}, {"Circle1", "CIRCLE1", true}, {"", "", true},
      {"CIRCLE1", "CIRCLE", false}, {"CIRCLE1", "CIRCLE2", false},
      {"\xCA\xC2\xC0\xC4", "\xEA\xE2\xE0\xE4", false},  // Cyrillic upper and lower case differ
      {"a_1", "A_1", true},         {"[", "{", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameNameAnyCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(TextHelpers, DigitsAndHexadecimalDigits) {
  struct Case { char c; bool decimal; int hex; };
  const Case cases[] = {
      {'0', true, 0},   {'9', true, 9},   {'a', false, 10}, {'F', false, 15},
      {'f', false, 15}, {'g', false, -1}, {'G', false, -1}, {'/', false, -1},
      {':', false, -1}, {' ', false, -1}, {'\xB9', false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDecimalDigit(c.c), c.decimal) << c.c;
    EXPECT_EQ(HexDigitValue(c.c), c.hex) << c.c;
  }
}

TEST(TextHelpers, RemoveEveryWalksOnceFromTheLeft) {
  struct Case { const char* text; const char* what; const char* result; };
  const Case cases[] = {
      {"procedure p;procedure q;", "procedure", " p; q;"},
      {"aXYXYb", "XY", "ab"},
      {"XXYY", "XY", "XY"},  // what the removal joins is not searched again
      {"xy", "XY", "xy"},    // exact bytes
      {"abc", "", "abc"},
      {"", "a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveEvery(c.text, c.what), c.result) << c.text << " - " << c.what;
}

TEST(TextHelpers, BlanksAreCode32Only) {
  struct Case { const char* text; const char* without; const char* trimmed; };
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {" a b ", "ab", "a b"},
      {"\ta\t", "\ta\t", "\ta\t"},  // tabs are not blanks
      {"x :=  1 ;", "x:=1;", "x :=  1 ;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutBlanks(c.text), c.without) << '"' << c.text << '"';
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kaldo
