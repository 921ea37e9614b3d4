/*
 * Checks how values and arguments are cut out of script lines purely as text. One table runs each
 * list through IntArgumentOf and StringArgumentOf under the same name, so a row shows where the
 * two disagree. A second table covers ArgumentText, and separate tests take the empty name,
 * explicit columns and columns before the line. Nothing is evaluated: sign, point and call name
 * drop out of the integer but stay in the text.
 */
#include "script/BuiltinLookup.h"

#include <gtest/gtest.h>

namespace kaldo {
namespace {

// A name that is absent gives -1 and "-", a name found without a value gives -1 and "", so only
// the text tells the two apart.
struct LookupCase {
  const char* title;
  UnitText list;
  std::int32_t integer;
  std::string text;
};
// GoogleTest picks this up by argument-dependent lookup and shows the title for a failing row.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.title; }

class LookupTest : public testing::TestWithParam<LookupCase> {};
TEST_P(LookupTest, ReadsTheValueOfInstallZnak) {
  EXPECT_EQ(IntArgumentOf("Install_Znak", GetParam().list), GetParam().integer);
  EXPECT_EQ(StringArgumentOf("Install_Znak", GetParam().list), GetParam().text);
}
// The integer lookup also matches inside a longer word and the text lookup does not: Install_ZnakX
// := 3 gives 3 but "-". Digits that exceed 2147483647 give -1 instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    testing::Values(
        LookupCase{"plain", {"Install_Znak := 5;"}, 5, " 5"},
        LookupCase{"only digits count", {"Install_Znak := -5;"}, 5, " -5"},
        LookupCase{"digits joined", {"Install_Znak := 2 5;"}, 25, " 2 5"},
        LookupCase{"point dropped", {"Install_Znak := 3.7;"}, 37, " 3.7"},
        LookupCase{"unevaluated call", {"Install_Znak := rnd(5);"}, 5, " rnd(5)"},
        LookupCase{"without value", {"Install_Znak;"}, -1, ""},
        LookupCase{"last line decides", {"Install_Znak := 1;", "Install_Znak := 2;"}, 2, " 2"},
        LookupCase{"a later mention without :=", {"Install_Znak := 1;", "x Install_Znak"}, -1, ""},
        LookupCase{"inside a longer word", {"Install_ZnakX := 3;"}, 3, "-"},
        LookupCase{"blanked line", {" "}, -1, "-"},
        LookupCase{"too large", {"Install_Znak := 99999999999;"}, -1, " 99999999999"},
        LookupCase{"largest", {"Install_Znak := 2147483647;"}, 2147483647, " 2147483647"},
        LookupCase{"one more", {"Install_Znak := 2147483648;"}, -1, " 2147483648"},
        LookupCase{"continued line has no :=", {"Install_Znak :=", "12;"}, -1, ""},
        LookupCase{"continued line with its own :=", {"Install_Znak :=", "x := 12;"}, 12, " 12"},
        LookupCase{"case folded", {"INSTALL_ZNAK := 4;"}, 4, " 4"},
        LookupCase{"second := keeps its colon", {"Install_Znak := a := b;"}, -1, " a : b"},
        LookupCase{"absent", {"x := 1;"}, -1, "-"}));

// A plain substring search would find an empty name at the start of the line and read 1.
TEST(BuiltinLookup, EmptyNameIsNeverFound) {
  EXPECT_EQ(IntArgumentOf("", {"x := 1;"}), -1);
  EXPECT_EQ(StringArgumentOf("", {"x := 1;"}), "-");
}

TEST(ValueAfterAssign, StartsAtTheColumnOnEveryLine) {
  const UnitText list = {"a := 1 b := 2;"};
  // Lines count from 0 and columns from 1. Column 8 is the "b", so from there only the second :=
  // opens a value.
  EXPECT_EQ(ValueAfterAssign(list, 0, 1, ValueCharacters::All), " 1 b : 2");
  EXPECT_EQ(ValueAfterAssign(list, 0, 8, ValueCharacters::All), " 2");
  EXPECT_EQ(ValueAfterAssign(list, 0, 8, ValueCharacters::DigitsOnly), "2");
  // Column 3 of "x:=7;" is the "=", its ":" lies before the column and still counts.
  EXPECT_EQ(ValueAfterAssign({"ab", "x:=7;"}, 0, 3, ValueCharacters::All), "7");
  EXPECT_EQ(ValueAfterAssign(list, 5, 1, ValueCharacters::All), "");
}

TEST(ArgumentAt, GivesDashForColumnsBeforeTheLine) {
  const UnitText list = {"CreateFishka_One := KVAD1;"};
  EXPECT_EQ(ArgumentAt(list, 0, 0), "-");
  EXPECT_EQ(ArgumentAt(list, 0, -3), "-");
  EXPECT_EQ(ArgumentAt(list, 0, 1), " KVAD1");
}

struct TextCase {
  std::string line;
  std::string arguments;
};
class ArgumentTextTest : public testing::TestWithParam<TextCase> {};
TEST_P(ArgumentTextTest, CutsTheArgumentList) {
  EXPECT_EQ(ArgumentText(GetParam().line), GetParam().arguments) << GetParam().line;
}
// The first ")" takes the character after it along, so F(a)b(c) loses ")b" and leaves a(c).
// Without a "(" the whole trimmed, lower-cased line comes back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTextTest,
    testing::Values(TextCase{"Count(5, 7);", "5, 7"}, TextCase{"ShowMessage(Hello);", "hello"},
                    TextCase{"Stop_ped;", "stop_ped;"}, TextCase{"  \tMark(P1);\r ", "p1"},
                    TextCase{"F(a)b(c)", "a(c)"}, TextCase{"F(a", "a"}, TextCase{"F)x", "f"},
                    TextCase{"F(a)", "a"}, TextCase{"", ""},
                    TextCase{"\xc0(\xc1)", "\xc1"}));  // Cyrillic capitals are not folded

}  // namespace
}  // namespace kaldo
