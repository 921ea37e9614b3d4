/*
 * These tests pin the editing rules that add event and procedure text to a script unit held as a
 * list of lines. Most of them start from a fresh NewUnit(), let the function change it in place,
 * then compare whole lines by position, by ExpectSkeletonAt or against another fresh copy. The
 * small rules for separators, caseless search, header rewriting and the caret's section come
 * first, then the two creating functions. Cyrillic text goes through Utf8ToCp1251 so that it has
 * the units' encoding.
 */
#include <gtest/gtest.h>

#include "model/TextEncoding.h"
#include "script/ScriptEditorRules.h"

namespace kaldo {
namespace {

// The count matters: lines are compared whole, and a line of tabs is not an empty line when a
// place for a declaration is sought.
std::string Tabs(int n) { return std::string(n, '\t'); }

// The structural lines of a new unit, as the template lays them out (comment banner left out).
UnitLineList NewUnit() {
  return {
      "Unit Noname;" + Tabs(6),
      Tabs(13),
      Utf8ToCp1251("interface  //Описываются все констатны и глобальные переменные"),
      Tabs(14),
      "",
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);" + Tabs(9),
      Tabs(6),
      Tabs(15),
      "implementation\t" + Utf8ToCp1251("//Реализация работы") + Tabs(8),
      Tabs(11),
      Tabs(13),
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
      "{",
      "",
      "",
      "\t};\t",
      "",
      "",
      "end.",
      "",
      Tabs(5),
  };
}
// Zero-based positions in NewUnit(). Adding or removing a template line above one of them shifts
// it, so the two must change together.
constexpr int kInterfaceIndex = 2;
constexpr int kMainDeclarationIndex = 5;
constexpr int kImplementationIndex = 8;

// The two headers differ in one digit and have equal length, so their separator lines are
// identical. Only the header line tells their skeletons apart.
const std::string kP1 = "Procedure P1OnChange(NameComponent:TComponent);";
const std::string kP2 = "Procedure P2OnChange(NameComponent:TComponent);";

// Matches the whole line, trailing tabs and letter case included, and gives -1 when none is equal.
int IndexOf(const UnitLineList& lines, const std::string& line, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == line) return i;
  return -1;
}

// Checks the nine inserted lines from index at, which must not be negative, as only the upper end
// is tested. A failed ASSERT here leaves just this helper, and the calling test goes on.
void ExpectSkeletonAt(const UnitLineList& lines, int at, const std::string& header) {
  ASSERT_LE(at + 9, static_cast<int>(lines.size()));
  const UnitLineList expected = {SeparatorLine(header),   header,
                                 "{" + std::string(23, ' '), std::string(24, ' '),
                                 std::string(24, ' '),    std::string(24, ' '),
                                 std::string(24, ' '),    "      };",
                                 SeparatorLine(header)};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(lines[at + i], expected[i]) << "skeleton line " << i + 1;
}

TEST(SeparatorLine, RepeatsThreeDashesPerHeaderCharacterPlusOneThenForty) {
  EXPECT_EQ(kP1.size(), 47u);
  const std::string line = SeparatorLine(kP1);
  // For 47 characters: 3 * (47 + 1) = 144 dashes, 40 more make 184, and the two slashes give 186.
  // The empty header still gets 3 * 1 + 40 = 43 dashes.
  EXPECT_EQ(line.size(), 186u);
  EXPECT_EQ(line.substr(0, 2), "//");
  EXPECT_EQ(line.find_first_not_of('-', 2), std::string::npos);
  EXPECT_EQ(SeparatorLine(""), "//" + std::string(3 + 40, '-'));
}

// Cyrillic capitals and small letters have different codes in Windows-1251 and must match exactly.
// An empty search text counts as not found, unlike with std::string::find.
TEST(ContainsNoCase, FoldsOnlyLatinLetters) {
  struct Case { std::string line, text; bool expected; };
  const std::string cyrUpper = Utf8ToCp1251("ПРОЦЕДУРА");
  const std::string cyrLower = Utf8ToCp1251("процедура");
  const Case cases[] = {
      {"IMPLEMENTATION", "implementation", true},
      {"the Interface line", "INTERFACE", true},
      {cyrUpper, cyrLower, false},
      {cyrLower, cyrLower, true},
      {"abc", "", false},
      {"", "a", false},
      {"ab", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsNoCase(c.line, c.text), c.expected) << c.line << " / " << c.text;
}

TEST(SetHeaderLine, RewritesTheFirstLineContainingTheWord) {
  UnitLineList lines = NewUnit();
  // The answer is the index of the rewritten line, here 0. The whole line is replaced, so the
  // template's trailing tabs go too.
  EXPECT_EQ(SetHeaderLine(lines, "Unit", "model", 0), 0);
  EXPECT_EQ(lines[0], "Unit model;");

  // An earlier line holding "unit" inside a word is hit instead.
  UnitLineList earlier = {"// community notes", "Unit Noname;"};
  EXPECT_EQ(SetHeaderLine(earlier, "Unit", "m", 0), 0);
  EXPECT_EQ(earlier[0], "Unit m;");
  EXPECT_EQ(earlier[1], "Unit Noname;");

  UnitLineList fromStart = {"unit a;", "x", "UNIT b;"};
  // Searching from 1 passes over "unit a;", and the answer 2 counts from the start of the list,
  // not from the search position. The new line takes the spelling of the argument, "Unit", not the
  // "UNIT" it found.
  EXPECT_EQ(SetHeaderLine(fromStart, "Unit", "c", 1), 2);
  EXPECT_EQ(fromStart[2], "Unit c;");
  EXPECT_EQ(fromStart[0], "unit a;");
}

TEST(SetHeaderLine, WithoutTheWordChangesNothingAndAnswersZero) {
  UnitLineList lines = NewUnit();
  const UnitLineList before = lines;
  // Zero is also the answer for a hit in the first line, so a caller cannot tell the two apart by
  // the result; the comparison of the lines does it here.
  EXPECT_EQ(SetHeaderLine(lines, "nowhere", "x", 0), 0);
  EXPECT_EQ(lines, before);
}

TEST(AnyLineContains, SearchesFromStartIgnoringLatinCase) {
  const UnitLineList lines = NewUnit();
  EXPECT_TRUE(AnyLineContains(lines, "PROCEDURE MAIN", 0));
  // Found in the second Main header, at index 11, below the implementation line.
  EXPECT_TRUE(AnyLineContains(lines, "procedure main", kImplementationIndex));
  EXPECT_FALSE(AnyLineContains(lines, "Unit Noname", 1));
  EXPECT_FALSE(AnyLineContains(lines, "", 0));
  // A start past the end finds nothing and is no error.
  EXPECT_FALSE(AnyLineContains(lines, "end.", 1000));
}

TEST(CaretInInterface, OnlyStrictlyBetweenInterfaceAndImplementation) {
  const UnitLineList lines = NewUnit();
  struct Case { int caret; bool expected; };
  const Case cases[] = {{0, false}, {kInterfaceIndex, false}, {kInterfaceIndex + 1, true},
                        {kMainDeclarationIndex, true}, {kImplementationIndex - 1, true},
                        {kImplementationIndex, false}, {kImplementationIndex + 3, false}};
  for (const Case& c : cases) EXPECT_EQ(CaretInInterface(lines, c.caret), c.expected) << c.caret;
  // Both section lines are needed, and in this order: a missing implementation line or a reversed
  // pair means there is no interface section.
  EXPECT_FALSE(CaretInInterface({"interface", "x"}, 1));
  EXPECT_FALSE(CaretInInterface({"implementation", "x", "interface"}, 1));
}

TEST(CreateEventProcedure, FirstInsertionPlacesDeclarationAndSkeleton) {
  UnitLineList lines = NewUnit();
  std::string proc;
  EXPECT_TRUE(CreateEventProcedure(lines, kP1, proc, "OnChange"));
  EXPECT_EQ(proc, kP1);
  // Ten lines more: one declaration and nine of the skeleton.
  ASSERT_EQ(lines.size(), NewUnit().size() + 10);
  // The line of 14 tabs does not count as empty, so the declaration goes before the truly empty
  // line at index 4 and pushes it to 5.
  EXPECT_EQ(lines[kInterfaceIndex + 1], Tabs(14));
  EXPECT_EQ(lines[kInterfaceIndex + 2], kP1);
  EXPECT_EQ(lines[kInterfaceIndex + 3], "");
  EXPECT_EQ(lines[kInterfaceIndex + 4], NewUnit()[kMainDeclarationIndex]);
  // Searched for again because the declaration has moved the implementation line from 8 to 9.
  const int impl = IndexOf(lines, NewUnit()[kImplementationIndex]);
  ASSERT_GE(impl, 0);
  ExpectSkeletonAt(lines, impl + 1, kP1);
  EXPECT_EQ(lines[impl + 10], Tabs(11));
}

// Each declaration goes in before the same empty line, which gives calling order. Each skeleton
// goes directly below the implementation line, which gives reverse order, so the first one moves
// down by nine lines.
TEST(CreateEventProcedure, SecondDeclarationFollowsFirstSkeletonPrecedesIt) {
  UnitLineList lines = NewUnit();
  std::string p1, p2;
  CreateEventProcedure(lines, kP1, p1, "OnChange");
  CreateEventProcedure(lines, kP2, p2, "OnChange");
  EXPECT_EQ(p2, kP2);
  EXPECT_EQ(lines[kInterfaceIndex + 2], kP1);
  EXPECT_EQ(lines[kInterfaceIndex + 3], kP2);
  EXPECT_EQ(lines[kInterfaceIndex + 4], "");
  const int impl = IndexOf(lines, NewUnit()[kImplementationIndex]);
  ExpectSkeletonAt(lines, impl + 1, kP2);
  ExpectSkeletonAt(lines, impl + 10, kP1);
}

TEST(CreateEventProcedure, BoundElementOrHeaderAlreadyPresentChangesNoText) {
  // Already bound: nothing at all, even after its procedure was deleted from the text.
  UnitLineList lines = NewUnit();
  // A procedure text that is not empty marks the element as bound.
  std::string bound = kP1;
  EXPECT_FALSE(CreateEventProcedure(lines, kP1, bound, "OnChange"));
  EXPECT_EQ(lines, NewUnit());

  // Header standing anywhere, even in a comment: only bound.
  UnitLineList withComment = NewUnit();
  withComment.insert(withComment.begin(), "// " + kP1);
  const UnitLineList before = withComment;
  std::string proc;
  // The answer tells about the text, not the binding: it is false here although proc gets filled.
  EXPECT_FALSE(CreateEventProcedure(withComment, kP1, proc, "OnChange"));
  EXPECT_EQ(proc, kP1);
  EXPECT_EQ(withComment, before);
}

TEST(CreateEventProcedure, EdgesOfTheRebuilding) {
  // Implementation as the last line: no skeleton; no empty line after the interface line and
  // no line between it and the implementation line: no declaration.
  UnitLineList bare = {"interface", "implementation"};
  std::string proc;
  EXPECT_TRUE(CreateEventProcedure(bare, kP1, proc, "OnChange"));
  EXPECT_EQ(bare, (UnitLineList{"interface", "implementation"}));

  // Without an empty line the declaration goes before the line preceding the implementation line.
  UnitLineList dense = {"interface", "a", "b", "implementation", "c"};
  std::string denseProc;
  CreateEventProcedure(dense, kP1, denseProc, "OnChange");
  // The declaration lands at 2 and moves the implementation line from 3 to 4, so the skeleton
  // takes 5 to 13 and "c" ends at 14.
  ASSERT_EQ(dense.size(), 5u + 10u);
  EXPECT_EQ(dense[1], "a");
  EXPECT_EQ(dense[2], kP1);
  EXPECT_EQ(dense[3], "b");
  ExpectSkeletonAt(dense, 5, kP1);
  EXPECT_EQ(dense.back(), "c");

  UnitLineList noSections = {"a", "b"};
  std::string bound;
  CreateEventProcedure(noSections, kP1, bound, "OnChange");
  EXPECT_EQ(noSections, (UnitLineList{"a", "b"}));
  EXPECT_EQ(bound, kP1);  // still bound: the header mentions the event

  UnitLineList other = {"x"};
  std::string unbound;
  // This header does not hold "OnChange", so nothing is bound.
  CreateEventProcedure(other, "Procedure X;", unbound, "OnChange");
  EXPECT_EQ(unbound, "");
}

// The caret's line is the header exactly as it stands. With its nine tabs it differs from the Main
// header already below the implementation line, so that one does not count as its body.
TEST(CreateProcedureAtCaret, MainDeclarationWithTrailingTabsGetsSecondSkeleton) {
  UnitLineList lines = NewUnit();
  const std::string declaration = lines[kMainDeclarationIndex];
  EXPECT_TRUE(CreateProcedureAtCaret(lines, kMainDeclarationIndex));
  EXPECT_EQ(lines[kImplementationIndex], Utf8ToCp1251("implementation //Секция реализации;"));
  ExpectSkeletonAt(lines, kImplementationIndex + 1, declaration);
  // Nine, not ten: the declaration is already there, and the implementation line is replaced, not
  // added.
  EXPECT_EQ(lines.size(), NewUnit().size() + 9);

  // The same declaration now stands below the implementation line: only the line is rewritten.
  const UnitLineList after = lines;
  CreateProcedureAtCaret(lines, kMainDeclarationIndex);
  EXPECT_EQ(lines, after);
}

TEST(CreateProcedureAtCaret, OutsideTheInterfaceDoesNothing) {
  // Both section lines lie outside the section, as for CaretInInterface.
  for (int caret : {kInterfaceIndex, kImplementationIndex, kImplementationIndex + 4}) {
    UnitLineList lines = NewUnit();
    EXPECT_FALSE(CreateProcedureAtCaret(lines, caret)) << caret;
    EXPECT_EQ(lines, NewUnit()) << caret;
  }
}

}  // namespace
}  // namespace kaldo
