/*
 * Pins down the plain walks over a unit's lines, from cutting comments and joining statements to
 * finding words, declarations and procedure bodies. Declarations are read from the interface
 * section and bodies from the implementation section, so the shared text kUnit holds its headers
 * in both. The word search decides which line counts as a header and which parameter is replaced,
 * and it judges a line by the first occurrence alone. The procedure table is built last, from the
 * declarations, with names and parameters brought to lower case. The tests share only constants,
 * so they can run in any order.
 */
#include "script/UnitLines.h"

#include <gtest/gtest.h>

#include "script/ScriptTestSupport.h"

namespace kaldo {
namespace {

using test::W;
using test::Ws;

// One input and the exact lines expected from it, used for both NormaliseLines and
// SplitStatements.
struct ListCase {
  const char* title;
  UnitText in;
  UnitText out;
};

// GoogleTest finds this overload through the namespace of ListCase and prints the title in place
// of the raw bytes, so it must stay in that namespace.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.title; }

class NormaliseLinesTest : public testing::TestWithParam<ListCase> {};
TEST_P(NormaliseLinesTest, CutsCommentsAndDropsEmptyLines) {
  EXPECT_EQ(NormaliseLines(GetParam().in), GetParam().out);
}
// A line is dropped only if nothing at all is left after the cut: "// only a comment" becomes ""
// and goes, but a tab or two blanks stay. "a // b // c" is cut at its first "//" and keeps the
// blank before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseLinesTest,
    testing::Values(ListCase{"empty", {}, {}},
                    ListCase{"blank before comment stays", {"x := 5; // note"}, {"x := 5; "}},
                    ListCase{"comment only dropped", {"// only a comment", "a;"}, {"a;"}},
                    ListCase{"tab survives", {"\t", "", "  "}, {"\t", "  "}},
                    ListCase{"first // cuts", {"a // b // c", "x/y//z"}, {"a ", "x/y"}}));

class SplitStatementsTest : public testing::TestWithParam<ListCase> {};
TEST_P(SplitStatementsTest, GivesOneStatementPerLine) {
  EXPECT_EQ(SplitStatements(GetParam().in), GetParam().out);
}
// Text is gathered until a line ends in ";", so "a := 1" and "+2;" join without a blank, and a ";"
// in the middle of a line does not cut it. A brace goes out at once on its own line with two
// blanks before it, while the text around it goes on growing: "x{y;" gives "  {" and then "xy;".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStatementsTest,
    testing::Values(
        ListCase{"two statements stay together", {"a := 1; b := 2;", "{"}, {"a := 1; b := 2;", "  {"}},
        ListCase{"lines joined directly", {"a := 1", "+2;"}, {"a := 1+2;"}},
        ListCase{"last line without ; is lost", {"a;", "b := 2"}, {"a;"}},
        ListCase{"braces own lines, text goes on growing",
                 {"Procedure Main(a: integer; b: stroka);", "{", "CreateFishka_One := KVAD1;", "};"},
                 {"Procedure Main(a: integer; b: stroka);", "  {", "CreateFishka_One := KVAD1;", "  };"}},
        ListCase{"brace inside a statement", {"x{y;"}, {"  {", "xy;"}},
        ListCase{"; after } drops the text", {"abc};"}, {"  };"}},
        ListCase{"lone ;", {";"}, {";"}}));

// The closing line is written as a bare "};" and not copied: the template has tabs on both sides
// of it. The two blank lines inside the body are left out.
TEST(ExtractProcedure, FindsMainInTheTemplate) {
  EXPECT_EQ(ExtractProcedure("main", UnitTemplate()),
            (UnitText{"Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{", "};"}));
}

// Both procedures stand before and after the implementation line, so a search that ignored the
// sections would find the wrong header or count each procedure twice. The inner braces make the
// depth reach 2.
const UnitText kUnit = {
    "Unit Noname;",
    "interface",
    "Procedure P1OnChange(NameComponent:TComponent);",
    "Procedure Count(v:integer);",
    "implementation",
    "Procedure P1OnChange(NameComponent:TComponent);",
    "{",
    "  Install_Znak := 1; // one",
    "",
    "  if 1 = 1 then",
    "  {",
    "    Install_Znak := 2;",
    "  }",
    "};",
    "Procedure Count(v:integer);",
    "{",
    "Install_Znak := v;",
    "};",
    "end.",
};

TEST(ExtractProcedure, TakesHeaderBodyAndClosingLine) {
  // The depth goes 1, 2, 1, 0 over the four brace lines, so the inner "}" does not end the body.
  // The blank line is left out but the comment stays, since extraction does not normalise.
  EXPECT_EQ(ExtractProcedure("Procedure P1OnChange(NameComponent:TComponent);", kUnit),
            (UnitText{"Procedure P1OnChange(NameComponent:TComponent);", "{",
                      "  Install_Znak := 1; // one", "  if 1 = 1 then", "  {",
                      "    Install_Znak := 2;", "  }", "};"}));
  // The key may differ from the header in letter case; the line returned is the one in the text.
  EXPECT_EQ(ExtractProcedure("procedure count(v:integer);", kUnit),
            (UnitText{"Procedure Count(v:integer);", "{", "Install_Znak := v;", "};"}));
}

// Failure to find a header is an empty list. Once a header is found it is the first line of the
// result, even if the body breaks off, and code that skips the first line depends on that.
TEST(ExtractProcedure, FailureCases) {
  // No header, an empty key, a unit without implementation line.
  EXPECT_TRUE(ExtractProcedure("procedure absent(", kUnit).empty());
  EXPECT_TRUE(ExtractProcedure("", kUnit).empty());
  EXPECT_TRUE(ExtractProcedure("main", {"Procedure Main();", "{", "};"}).empty());
  // A blank line straight after the header ends the body at once.
  EXPECT_EQ(ExtractProcedure("main", {"implementation", "Procedure Main();", "  ", "{", "a;", "};"}),
            (UnitText{"Procedure Main();", "};"}));
  // Lines ending before depth returns to 0: no closing line.
  EXPECT_EQ(ExtractProcedure("main", {"implementation", "Procedure Main();", "{", "a;"}),
            (UnitText{"Procedure Main();", "{", "a;"}));
  // A line holding both braces leaves the depth as it is; only the first header counts.
  EXPECT_EQ(ExtractProcedure("main", {"implementation", "main", "{", "{x}", "main", "}", "main"}),
            (UnitText{"main", "{", "{x}", "main", "};"}));
}

// One search: name is the word looked for, not a title, and contains is the expected answer.
struct WordCase {
  const char* name;
  std::string line;
  bool contains;
};

class ContainsWordTest : public testing::TestWithParam<WordCase> {};
TEST_P(ContainsWordTest, ExaminesOnlyTheFirstOccurrence) {
  EXPECT_EQ(ContainsWord(GetParam().name, GetParam().line), GetParam().contains)
      << GetParam().name << " in " << GetParam().line;
}
// In "xx := x" the first hit is followed by another x, so the answer is false and the whole word
// at the end is not examined. Letters, digits, "_" and the bytes 0xE0 to 0xFF next to the hit make
// it part of a longer word. 0xDF, the last upper-case letter, lies just below that range and
// separates.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsWordTest,
    testing::Values(WordCase{"x", "xx := x", false}, WordCase{"x", "a := x", true},
                    WordCase{"x", "xY := 1", false}, WordCase{"ab", "ABc", false},
                    WordCase{"ab", "AB", true}, WordCase{"ab", "ab;", true},
                    WordCase{"ab", "cab", false}, WordCase{"ab", "c ab", true},
                    WordCase{"x", "", false}, WordCase{"", "x", false},
                    WordCase{"x", "a_x", false}, WordCase{"x", "1x", false},
                    WordCase{"x", "(x)", true}, WordCase{"-5", "x := -5;", true},
                    // Upper-case Cyrillic letters separate, lower-case ones join.
                    WordCase{"x", W("Дx"), true}, WordCase{"x", W("xД"), true},
                    WordCase{"x", W("дx"), false}, WordCase{"x", W("xя"), false},
                    WordCase{"x", W("a xё"), true} /* ё is 184 */, WordCase{"x", "a x\xdf", true}));

// Each line gets at most one replacement, and only if its first occurrence is a whole word: "a :=
// a + 1" keeps its second a, and "xx := x" stays as it is. An empty word changes nothing.
TEST(ReplaceWord, ReplacesTheFirstWholeWordOccurrencePerLine) {
  EXPECT_EQ(ReplaceWord({"a := a + 1"}, "a", "5"), (UnitText{"5 := a + 1"}));
  EXPECT_EQ(ReplaceWord({"X := 1", "xx := x", "y := X;"}, "x", "Val"),
            (UnitText{"Val := 1", "xx := x", "y := Val;"}));
  EXPECT_EQ(ReplaceWord({"a", "b"}, "", "z"), (UnitText{"a", "b"}));
  EXPECT_EQ(ReplaceWord({}, "a", "z"), UnitText{});
}

// The texts come back without their closing ";", in the order of the lines. The headers repeated
// after the implementation line add nothing.
TEST(FindDeclarations, CollectsDeclarationTextsOfTheInterfaceSection) {
  EXPECT_EQ(FindDeclarations("procedure", kUnit),
            (std::vector<std::string>{"Procedure P1OnChange(NameComponent:TComponent)",
                                      "Procedure Count(v:integer)"}));
  // The template: tabs of the lines before are left out, the declaration runs to its ";".
  EXPECT_EQ(FindDeclarations("procedure", NormaliseLines(UnitTemplate())),
            (std::vector<std::string>{"Procedure Main(N_Perexoda: integer; Name_Vishka: stroka)"}));
  // No interface line, or the implementation line first: nothing.
  EXPECT_TRUE(FindDeclarations("procedure", {"Procedure A();", "implementation"}).empty());
  EXPECT_TRUE(FindDeclarations("procedure", {"implementation", "interface", "Procedure A();"}).empty());
}

// Each parameter list is taken off before the search, so a text with two lists still comes down to
// OnChange. The rest may stand inside a longer word: it is found in P1OnChange, which a whole-word
// search would refuse because of the 1 before it.
TEST(DeclarationsFor, TheEventWithoutItsParameterListsIsLookedFor) {
  const std::vector<std::string> p1 = {"Procedure P1OnChange(NameComponent:TComponent)"};
  EXPECT_EQ(DeclarationsFor("OnChange(NameComponent:TComponent);", kUnit), p1);
  EXPECT_EQ(DeclarationsFor("onchange", kUnit), p1);  // Latin case folded
  EXPECT_EQ(DeclarationsFor("OnChange(NameComponent:TComponent);(NameComponent:TComponent);", kUnit), p1);
  EXPECT_TRUE(DeclarationsFor("OnClick(NameComponent:TComponent);", kUnit).empty());
}

TEST(DeclarationText, WalksBackToTheLastSemicolonAndForwardPastParentheses) {
  const UnitText lines = {"interface", "x;\tProcedure", "\tA(p:integer;", "q:t);rest"};
  // Tabs are left out going back only.
  EXPECT_EQ(DeclarationText(lines, 1, 4, 1), "Procedure\tA(p:integer;q:t)");
  // The backward walk stops after the first line of the section.
  EXPECT_EQ(DeclarationText({"interface", "Procedure B();"}, 1, 1, 1), "Procedure B()");
  EXPECT_EQ(DeclarationText({"interface x Procedure", "B();"}, 0, 13, 1), "interface x ProcedureB()");
  // No ";" at all: the text to the end.
  EXPECT_EQ(DeclarationText({"interface", "Procedure C(a"}, 1, 1, 1), "Procedure C(a");
}

// A unit and the rows expected from it, in the order of the declarations; the third field of a row
// is empty throughout.
struct TableCase {
  const char* title;
  UnitText unit;
  TArrayProcedur rows;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.title; }

class ProcedureTableTest : public testing::TestWithParam<TableCase> {};
TEST_P(ProcedureTableTest, HasOneRowPerDeclarationWithParentheses) {
  EXPECT_EQ(BuildProcedureTable(GetParam().unit), GetParam().rows);
}
// Blanks go and tabs stay, so "Procedure\tT(a:\tx)" gives the name "\tt". The word procedure is
// removed wherever it stands, which turns MyProcedure into "my".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcedureTableTest,
    testing::Values(
        TableCase{"blanks removed, lower-cased",
                  {"interface", "Procedure Foo(a: integer; b: integer);", "implementation"},
                  {{"foo", "a:integer;b:integer", ""}}},
        TableCase{"every procedure removed from the name",
                  {"interface", "Procedure MyProcedure();", "implementation"},
                  {{"my", "", ""}}},
        TableCase{"declaration right after the interface line",
                  {"interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"},
                  {{"main", "n_perexoda:integer;name_vishka:stroka", ""}}},
        TableCase{"without ( no row; tabs stay",
                  {"interface", "Procedure Plain;", "Procedure\tT(a:\tx);", "implementation"},
                  {{"\tt", "a:\tx", ""}}},
        TableCase{"no ) gives empty parameters",
                  {"interface", "Procedure Odd(a:integer", "implementation"},
                  {{"odd", "", ""}}},
        TableCase{"template", NormaliseLines(UnitTemplate()),
                  {{"main", "n_perexoda:integer;name_vishka:stroka", ""}}}));

}  // namespace
}  // namespace kaldo
