// The rules under the script editor's commands: the language's word list, highlighting,
// the word at the caret, bracket matching, commenting lines, the unit's procedures, completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ScriptTestSupport.h"
#include "model/TextHelpers.h"
#include "script/Completion.h"
#include "script/EditingRules.h"
#include "script/Expressions.h"
#include "script/Highlighting.h"
#include "script/LanguageWords.h"
#include "script/UnitOutline.h"

namespace kaldo {
namespace {

using test::W;
using test::Ws;

// ---------------------------------------------------------------- the word list

TEST(LanguageWords, NamesAreUniqueUnderLatinFolding) {
  // insert().second turns false when the folded name is already in the set. Two entries that
  // differ only in Latin case would fail here, because FindLanguageWord accepts a name in any
  // Latin case and could not tell them apart.
  std::set<std::string> folded;
  for (const LanguageWord& word : kLanguageWords) {
    EXPECT_FALSE(word.name.empty());
    EXPECT_TRUE(folded.insert(LowerLatin(word.name)).second) << word.name;
  }
}

// A hit returns the list's own entry, so "INSTALL_ZNAK" comes back spelled "Install_Znak". The
// match covers the whole text: one letter short or one too many finds nothing, and the double
// underscore of Install__Atrib makes it a different word from Install_Atrib.
TEST(LanguageWords, FoundInAnyLatinCaseAndNothingElse) {
  const struct {
    std::string_view text;
    const char* expected;  // nullptr: not a word
  } cases[] = {
      {"Install_Znak", "Install_Znak"}, {"install_znak", "Install_Znak"}, {"INSTALL_ZNAK", "Install_Znak"},
      {"Install__Atrib", "Install__Atrib"}, {"Install_Atrib", "Install_Atrib"}, {"procedure", "Procedure"},
      {"IF", "if"}, {"Sin", "sin"}, {"*", "*"}, {"Install_Zna", nullptr}, {"Install_ZnakX", nullptr},
      {"", nullptr}, {"CIRCLE1", nullptr},
  };
  for (const auto& c : cases) {
    const LanguageWord* found = FindLanguageWord(c.text);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.text;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the pointer; a null here
      // ends the test at this row.
      ASSERT_NE(found, nullptr) << c.text;
      EXPECT_EQ(found->name, c.expected);
    }
  }
}

// The expression pass takes its operation table, in its order, from the list.
TEST(LanguageWords, ExpressionOperationsAreTheListsFunctionsAndOperators) {
  std::vector<std::string_view> fromList;
  for (const LanguageWord& word : kLanguageWords)
    if (word.kind == WordKind::Function || word.kind == WordKind::Operator) fromList.push_back(word.name);
  // Comparing whole vectors checks order and count as well as the names, so an operation added,
  // removed or moved on one side alone fails.
  EXPECT_EQ(fromList, std::vector<std::string_view>(OperationNames.begin(), OperationNames.end()));
}

// Every function of the list is one an expression calls (an unknown one is an expression error).
TEST(LanguageWords, EveryFunctionIsEvaluated) {
  // Stays alive to the end of the test, so every evaluation in the loop runs under the fixed
  // clock.
  test::FixedClockScope clock(0);
  for (const LanguageWord& word : kLanguageWords) {
    if (word.kind != WordKind::Function) continue;
    // Each function is called with the single argument 1 inside an assignment, for example "x :=
    // rnd(1);". Only the absence of an exception is checked, not the value.
    const UnitText line = {"x := " + std::string(word.name) + "(1);"};
    EXPECT_NO_THROW(EvaluateFunctions(line)) << word.name;
  }
}

// ---------------------------------------------------------------- highlighting

struct Coloured {
  // A highlighted piece as its text instead of its offsets, which keeps the expected tables
  // readable. The defaulted == lets EXPECT_EQ compare whole vectors of them.
  std::string text;
  TextCategory category;
  bool operator==(const Coloured&) const = default;
};
// GoogleTest prints mismatches through this operator; the category appears as its integer value.
std::ostream& operator<<(std::ostream& out, const Coloured& c) {
  return out << "'" << c.text << "':" << static_cast<int>(c.category);
}

// Spans count bytes of the CP1251 line, so the pieces must be cut from the converted text and only
// then turned back into UTF-8. The word "Заявка" is 6 bytes long there but 12 in UTF-8, and
// cutting the original string would split letters.
std::vector<Coloured> Colours(std::string_view utf8Line, const ElementNames& elements = {}) {
  const std::string line = W(utf8Line);
  std::vector<Coloured> found;
  for (const TextSpan& span : HighlightLine(line, elements))
    found.push_back({Cp1251ToUtf8(line.substr(span.start, span.length)), span.category});
  return found;
}

// Text without a category yields no span, so whatever a row leaves out is expected to be plain. In
// the first row PEREXOD1OnChange stays plain although PEREXOD1 is an element, because element
// names match whole words only. The comment start wins over an open quote: 'a//b' ends as the
// string "'a" and a comment from "//" on.
TEST(Highlighting, EachCategoryWhereThePassesSeeIt) {
  using enum TextCategory;
  const ElementNames elements = {"CIRCLE3", "PEREXOD1"};
  const struct {
    const char* line;
    std::vector<Coloured> expected;
  } cases[] = {
      {"Procedure PEREXOD1OnChange(NameComponent:TComponent);",
       {{"Procedure", Keyword}, {"NameComponent", Builtin}}},
      {"Install_Znak := 2;", {{"Install_Znak", Builtin}, {"2", Number}}},
      {"install_znak := 3.5;", {{"install_znak", Builtin}, {"3.5", Number}}},
      {"Install__Atrib[1] := 8;", {{"Install__Atrib", Builtin}, {"1", Number}, {"8", Number}}},
      {"if Return_ZnazhFishka[0] = 5 then", {{"if", Keyword}, {"Return_ZnazhFishka", Builtin}, {"0", Number},
                                              {"5", Number}, {"then", Keyword}}},
      {"In_NamePos_Par := CIRCLE3, 2;", {{"In_NamePos_Par", Builtin}, {"CIRCLE3", ElementName}, {"2", Number}}},
      // Elements are found by their exact name.
      {"CreateFishka_One := circle3;", {{"CreateFishka_One", Builtin}}},
      // Functions are called only in lower case.
      {"x := sin(0)+Sin(0)+rnd(3);", {{"sin", Function}, {"0", Number}, {"0", Number}, {"rnd", Function},
                                      {"3", Number}}},
      // A comment from the first "//", quotes or not.
      {"ShowMessage := 'a//b'; // note", {{"ShowMessage", Builtin}, {"'a", String}, {"//b'; // note", Comment}}},
      {"ShowMessage := \"Заявка\";", {{"ShowMessage", Builtin}, {"\"Заявка\"", String}}},
      {"ShowMessage := 'не закрыта", {{"ShowMessage", Builtin}, {"'не закрыта", String}}},
      // Words are whole: no keyword inside "Diff", no number inside a name.
      {"Diff := CIRCLE31 + 12abc;", {}},
      {"end.", {{"end", Keyword}}},
      {"// Procedure Main", {{"// Procedure Main", Comment}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Colours(c.line, elements), c.expected) << c.line;
}

// ---------------------------------------------------------------- the word at the caret

TEST(WordAtCaret, TheWordTheCaretStandsInOrTouches) {
  // The index is a caret position between characters. Install_Znak is 12 letters long, so 12 still
  // touches its end, while 13 lies behind the blank and gives an empty word. An index past the
  // line, such as 99 on "a", counts as the end of the line.
  const struct {
    const char* line;
    std::size_t index;
    const char* word;
  } cases[] = {
      {"Install_Znak := 5;", 0, "Install_Znak"},  {"Install_Znak := 5;", 4, "Install_Znak"},
      {"Install_Znak := 5;", 12, "Install_Znak"}, {"Install_Znak := 5;", 13, ""},
      {"x := rnd(3);", 8, "rnd"},                  {"Install__Atrib[1]", 14, "Install__Atrib"},
      {"", 0, ""},                                 {"a", 99, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(WordAt(c.line, c.index), c.word) << c.line << " @" << c.index;
}

// Operators count here too, from either side: the "/" of "x := 8/2;" sits at index 6 and is found
// with the caret at 6 or 7. Names outside the word list and text inside a comment give null.
TEST(WordAtCaret, TheLanguagesWordForTheReference) {
  const struct {
    const char* line;
    std::size_t index;
    const char* word;  // nullptr: none
  } cases[] = {
      {"install_znak := 5;", 3, "Install_Znak"}, {"x := rnd(3);", 6, "rnd"},   {"x := 8/2;", 6, "/"},
      {"x := 8/2;", 7, "/"},                    {"x := 0-7;", 7, "-"},       {"CIRCLE1 := 2", 2, nullptr},
      {"// a/b", 4, nullptr},                   {"a := 2", 1, nullptr},      {"", 0, nullptr},
      {"*", 0, "*"},
  };
  for (const auto& c : cases) {
    const LanguageWord* found = LanguageWordAt(c.line, c.index);
    if (c.word == nullptr) {
      EXPECT_EQ(found, nullptr) << c.line << " @" << c.index;
    } else {
      ASSERT_NE(found, nullptr) << c.line << " @" << c.index;
      EXPECT_EQ(found->name, c.word) << c.line << " @" << c.index;
    }
  }
}

// Only the text left of the caret matters, so a caret at 4 in the middle of "Inst" still gives
// start 2. When the result equals the caret, as after "x := ", the prefix is empty.
TEST(WordAtCaret, WhatCompletionCompletesEndsAtTheCaret) {
  EXPECT_EQ(WordStartBefore("  Inst", 6), 2u);
  EXPECT_EQ(WordStartBefore("  Inst", 4), 2u);
  EXPECT_EQ(WordStartBefore("x := ", 5), 5u);
  EXPECT_EQ(WordStartBefore("", 0), 0u);
}

// ---------------------------------------------------------------- brackets

LineReader Reader(const UnitText& lines) {
  // The lambda captures the lines by value, so the reader stays usable after the caller's list is
  // gone.
  return {static_cast<int>(lines.size()), [lines](int i) { return lines[static_cast<std::size_t>(i)]; }};
}

TEST(Brackets, MatchOverLinesWithNestingAndComments) {
  const UnitText lines = {
      "Procedure P(a:integer);",  // 0
      "{",                        // 1
      "x := 2*(3+(4));",          // 2
      "// }",                     // 3
      "y := [1];",                // 4
      "};",                       // 5
      "(",                        // 6 unmatched
  };
  // Nested pairs have to be counted off: from the "(" at 2:7 the inner pair at 10 and 12 is
  // skipped and the match is 2:13. A closing bracket searches backwards in the same way. A start
  // in a comment, on another character or past the last line has no match.
  const struct {
    TextPosition from;
    std::optional<TextPosition> to;
  } cases[] = {
      {{0, 11}, TextPosition{0, 21}}, {{0, 21}, TextPosition{0, 11}},
      {{1, 0}, TextPosition{5, 0}},   {{5, 0}, TextPosition{1, 0}},  // the comment's "}" does not count
      {{2, 7}, TextPosition{2, 13}},  {{2, 10}, TextPosition{2, 12}}, {{2, 13}, TextPosition{2, 7}},
      {{4, 5}, TextPosition{4, 7}},   {{6, 0}, std::nullopt},         {{3, 3}, std::nullopt},
      {{2, 0}, std::nullopt},         {{9, 0}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchingBracket(Reader(lines), c.from), c.to) << c.from.line << ":" << c.from.column;
}

// The result is the column of the bracket itself, not of the caret, so it can be passed to
// MatchingBracket as the starting point. The character after the caret is tried only when the one
// before it is no bracket.
TEST(Brackets, TheBracketBeforeTheCaretComesFirst) {
  const UnitText lines = {"f(x)(y)", "// (", "a"};
  EXPECT_EQ(BracketAtCaret(Reader(lines), {0, 4}), (TextPosition{0, 3}));  // ")" before, "(" after
  EXPECT_EQ(BracketAtCaret(Reader(lines), {0, 1}), (TextPosition{0, 1}));  // "f" before, "(" after
  EXPECT_EQ(BracketAtCaret(Reader(lines), {1, 4}), std::nullopt);          // in a comment
  EXPECT_EQ(BracketAtCaret(Reader(lines), {2, 1}), std::nullopt);
  EXPECT_EQ(BracketAtCaret(Reader(lines), {5, 0}), std::nullopt);
}

// ---------------------------------------------------------------- comment toggling

TEST(CommentToggle, OutUnlessEveryLineIsAComment) {
  // Both bounds are inclusive and are clamped to the list. Blank lines are left alone and do not
  // affect the decision. In a mixed range the lines that are already comments get a second "//",
  // which lets the next toggle restore them exactly; removal therefore takes just one "//" per
  // line. The result tells whether a line was changed.
  const struct {
    const char* name;
    UnitText before;
    int first, last;
    UnitText after;
    bool changed;
  } cases[] = {
      {"out", {"a;", "  b;", "", "\t"}, 0, 3, {"//a;", "//  b;", "", "\t"}, true},
      {"in", {"//a;", "  //  b;", ""}, 0, 2, {"a;", "    b;", ""}, true},
      {"mixed goes out", {"//a;", "b;"}, 0, 1, {"////a;", "//b;"}, true},
      {"in takes one //", {"////a;"}, 0, 0, {"//a;"}, true},
      {"range clamped", {"a;", "b;"}, -3, 7, {"//a;", "//b;"}, true},
      {"blank lines only", {"", "  "}, 0, 1, {"", "  "}, false},
      {"empty range", {"a;"}, 1, 0, {"a;"}, false},
  };
  for (const auto& c : cases) {
    // The toggle edits the list in place, so it works on a copy and leaves the table row as it
    // was.
    UnitText lines = c.before;
    EXPECT_EQ(ToggleLineComments(lines, c.first, c.last), c.changed) << c.name;
    EXPECT_EQ(lines, c.after) << c.name;
  }
  // The marker goes to column 0, in front of the indentation, so toggling twice gives back the
  // same leading blanks.
  UnitText twice = {"  Install_Znak := 1;", "x"};
  ToggleLineComments(twice, 0, 1);
  ToggleLineComments(twice, 0, 1);
  EXPECT_EQ(twice, (UnitText{"  Install_Znak := 1;", "x"}));
}

// ---------------------------------------------------------------- procedures of the unit

TEST(UnitOutline, HeadersOfTheImplementationSection) {
  const UnitText lines = Ws({
      "Unit a;",                                                     // 0
      "interface",                                                   // 1
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",   // 2 a declaration
      "implementation\t//Реализация работы",                         // 3
      "//---------",                                                 // 4
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",   // 5
      "{",                                                           // 6
      "};",                                                          // 7
      "  PROCEDURE  Count (a:integer);",                             // 8
      "Procedures are listed here",                                  // 9 not a header
      "procedure Stop_it;",                                          // 10
      "// Procedure Old(x:integer);",                                // 11 a comment
      "Procedure ;",                                                 // 12 no name
  });
  EXPECT_EQ(UnitProcedures(lines),
            (std::vector<UnitProcedure>{{"Main", 5}, {"Count", 8}, {"Stop_it", 10}}));
  EXPECT_TRUE(UnitProcedures(Ws({"Procedure A();"})).empty());  // no implementation line
}

TEST(UnitOutline, TheProcedureALineBelongsTo) {
  const std::vector<UnitProcedure> procedures = {{"A", 5}, {"B", 9}};
  const std::pair<int, int> cases[] = {{0, -1}, {4, -1}, {5, 0}, {8, 0}, {9, 1}, {100, 1}};
  for (auto [line, expected] : cases) EXPECT_EQ(ProcedureAtLine(procedures, line), expected) << line;
  EXPECT_EQ(ProcedureAtLine({}, 3), -1);
}

// ---------------------------------------------------------------- completion

TEST(Completion, OffersTheLanguageTheModelAndTheUnitOnce) {
  // Elements come first and procedures second. "Main" and "main" fold to the same word, and the
  // spelling that comes first is kept.
  const std::vector<std::string> words = CompletionWords({"CIRCLE1", "PEREXOD1"}, {"Main", "main", "Count"});
  EXPECT_EQ(std::count(words.begin(), words.end(), "Main"), 1);
  EXPECT_EQ(std::count(words.begin(), words.end(), "main"), 0);
  for (const char* expected : {"Install_Parametr", "Create_Fishka", "rnd", "if", "CIRCLE1", "Count"})
    EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
  // Operators are in the language's word list but are not offered, as they have no letters to
  // complete.
  EXPECT_EQ(std::find(words.begin(), words.end(), "*"), words.end());
  // The order ignores Latin case, so a plain byte comparison, which puts all capitals before small
  // letters, would not do here.
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return LowerLatin(a) < LowerLatin(b);
  }));
}

TEST(Completion, PrefixInAnyCaseGivesTheWrittenCase) {
  const std::vector<std::string> words = CompletionWords({"CIRCLE1"}, {});
  // The prefix is compared without regard to case, but the words come back as written and in list
  // order. An empty prefix matches the whole list, and one that fits nothing gives an empty list.
  EXPECT_EQ(CompletionsFor("install_p", words), (std::vector<std::string>{"Install_Parametr", "Install_Position"}));
  EXPECT_EQ(CompletionsFor("cir", words), std::vector<std::string>{"CIRCLE1"});
  EXPECT_EQ(CompletionsFor("zzz", words), std::vector<std::string>{});
  EXPECT_EQ(CompletionsFor("", words).size(), words.size());
}

}  // namespace
}  // namespace kaldo
