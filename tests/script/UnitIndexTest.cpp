// The indexed look-ups of a unit text and a procedure table give the plain walks' answers: the
// same header line for every key (the first occurrence rule and the word edges included), the
// same table row (the last of equal names), the same inlined text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "script/BuiltinLookup.h"
#include "script/Statements.h"
#include "script/UnitIndex.h"
#include "script/UnitLines.h"

namespace kaldo {
namespace {

using test::W;
using test::Ws;

// No expected answer is stored: the plain ExtractProcedure supplies it, so a new case needs only a
// text and a key.
struct ExtractCase {
  const char* what;
  UnitText lines;
  std::string key;
};

// Tricky texts, each with a key whose header the index must find exactly where the walk does.
std::vector<ExtractCase> ExtractCases() {
  // In the first case the key's first occurrence in "xmain main" is at offset 1, inside a longer
  // word, and that settles the line although a whole "main" stands at offset 6. The header is the
  // later line "main", so the body holds "b;" and not "a;".
  return {
      {"first occurrence inside a longer word hides a later whole word",
       {"implementation", "xmain main", "{", "a;", "};", "main", "{", "b;", "};"}, "main"},
      {"the whole line is the key", {"implementation", "MAIN", "{", "a;", "};"}, "main"},
      {"the implementation line itself holds the key",
       {"interface", "implementation main", "{", "a;", "};"}, "main"},
      {"a header before the implementation line is not one",
       {"interface", "Procedure P1OnChange(NameComponent:TComponent);", "implementation",
        "Procedure P1OnChange(NameComponent:TComponent);", "{", "x;", "};"},
       "Procedure P1OnChange(NameComponent:TComponent);"},
      {"no implementation line", {"interface", "main", "{", "};"}, "main"},
      {"a key without words", {"implementation", "a ;", "{", "b;", "};", ";"}, ";"},
      {"a key of punctuation standing inside a line", {"implementation", "x();", "{", "};", "();"}, "();"},
      {"an empty key", {"implementation", "", "x", "{", "};"}, ""},
      {"a word of the key nowhere in the text", {"implementation", "Procedure A(b:c);", "{", "};"},
       "Procedure A(b:d);"},
      {"letters of another case", {"implementation", "procedure count(a:integer);", "{", "x;", "};"},
       "Procedure COUNT(A:Integer);"},
      {"lower-case Cyrillic letters belong to the word",
       {"implementation", W("mainы"), W("main Ы"), "{", "};"}, "main"},
      {"the key's word also stands in a body line before a later header",
       {"implementation", "Procedure Other();", "{", "call Count;", "};", "Procedure Count();", "{",
        "};"},
       "count"},
      {"the key stands at the end of a line", {"implementation", "x := count", "{", "};"}, "count"},
      {"the body never closes", {"implementation", "main", "{", "a;", "{", "b;"}, "main"},
      {"the key repeats its own words", {"implementation", "a a", "a a a", "{", "};"}, "a a a"},
      {"a digit next to the key", {"implementation", "main1 main", "1main", "main", "{", "};"}, "main"},
      {"an underscore next to the key", {"implementation", "_main", "main_", "Main", "{", "};"}, "main"},
  };
}

TEST(UnitIndex, FindsTheHeaderTheWalkFinds) {
  for (const ExtractCase& c : ExtractCases()) {
    // The range-for keeps the temporary vector of cases alive until the loop ends, so c.lines
    // outlives the index built on it.
    const UnitIndex index(c.lines);
    EXPECT_EQ(index.ExtractProcedure(c.key), ExtractProcedure(c.key, c.lines)) << c.what;
  }
}

// Random texts from fragments that make word edges, case, Cyrillic letters and braces meet in
// every way; keys taken from the lines themselves and made up.
std::string RandomLine(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "main", "Main", "MAIN", "xmain", "main1", "_", " ", "\t", "(", ")", ";", ":", "{", "}",
      "};", "Procedure ", "procedure", "P1", "p1", "OnChange", "a", "b", "A", W("ы"), W("Ы"),
      "implementation", "interface", "1", "//"};
  std::string line;
  const int count = static_cast<int>(random() % 7);
  // Nothing is put between the pieces, so words grow across a join: "main" then "1" gives "main1",
  // while "main", " ", "1" leaves a whole word. With count 0 the line is empty.
  for (int i = 0; i < count; ++i) line += pieces[random() % pieces.size()];
  return line;
}

TEST(UnitIndex, AgreesWithTheWalkOnRandomTexts) {
  // The fixed seed and plain % on the generator's output make the same texts come up in each run,
  // so a failing round can be repeated. A draw added or removed changes the texts after it.
  std::mt19937 random(18);
  for (int round = 0; round < 3000; ++round) {
    UnitText lines;
    const int count = static_cast<int>(random() % 14);
    for (int i = 0; i < count; ++i) lines.push_back(RandomLine(random));
    const UnitIndex index(lines);
    for (int k = 0; k < 6; ++k) {
      std::string key;
      // The emptiness test must come first: without lines, % lines.size() would divide by zero.
      if (!lines.empty() && random() % 2 == 0) {
        const std::string& line = lines[random() % lines.size()];
        // An empty line would divide by zero here as well, hence offset 0. The length drawn below
        // may be 0 up to the rest of the line: "main1" with from 3 gives "", "n" or "n1", so keys
        // also begin and end inside words.
        const std::size_t from = line.empty() ? 0 : random() % line.size();
        key = line.substr(from, random() % (line.size() - from + 1));
      } else {
        key = RandomLine(random);
      }
      ASSERT_EQ(index.ExtractProcedure(key), ExtractProcedure(key, lines))
          << "round " << round << " key \"" << key << "\"";
    }
  }
}

// A procedure is looked up by its name with exactly one ";" behind it, Latin case ignored.
// "count;" fits rows 0 and 2 and must give row 2.
TEST(ProcedureTableIndex, GivesTheLastRowOfThatName) {
  const TArrayProcedur table = {{"count", "a:integer", ""}, {"other", "", ""},
                                {"COUNT", "b:integer", ""}, {"x", "", ""}};
  const ProcedureTableIndex index(table);
  const struct {
    const char* text;
    int row;  // -1: none
  } cases[] = {{"count;", 2}, {"Count;", 2}, {"other;", 1}, {"OTHER;", 1}, {"x;", 3},
               {"count", -1}, {"count;;", -1}, {"", -1}, {";", -1}, {"coun;", -1}};
  for (const auto& c : cases) {
    // Addresses are compared, not contents, so both look-ups must return a pointer into table
    // itself and not to a copy of the row.
    const ProcedureRow* expected = c.row < 0 ? nullptr : &table[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(index.Find(c.text), expected) << c.text;
    // The plain walk is held to the same written-out rows, because the random test below uses it
    // as the reference.
    EXPECT_EQ(FindProcedure(c.text, table), expected) << c.text;
  }
}

TEST(ProcedureTableIndex, AgreesWithTheWalkOnRandomTables) {
  std::mt19937 random(19);
  // "a" and "A" collide once case is folded, and the text ";;" is both "" with two marks and ";"
  // with one.
  const std::vector<std::string> names = {"a", "A", "ab", "aB", "b", "", ";", "main", "MAIN", "p1"};
  for (int round = 0; round < 500; ++round) {
    TArrayProcedur table;
    const int rows = static_cast<int>(random() % 8);
    for (int i = 0; i < rows; ++i) table.push_back({names[random() % names.size()], "", ""});
    // The index is built after the last push_back, since growing the vector can move the rows
    // whose addresses Find returns.
    const ProcedureTableIndex index(table);
    for (const std::string& name : names) {
      for (const std::string& text : {name, name + ";", name + ";;"})
        ASSERT_EQ(index.Find(text), FindProcedure(text, table)) << round << " " << text;
    }
  }
}

// The pass as its rules read: every call looked up in the whole table, every body taken from
// the whole text.
UnitText PlainInline(const UnitText& list, const TArrayProcedur& table, const UnitText& editorLines) {
  UnitText result;
  for (const auto& line : list) {
    const ProcedureRow* row = FindProcedure(StripCallArguments(line), table);
    if (row == nullptr) {
      result.push_back(line);
      continue;
    }
    // The key is rebuilt from the row, so the parameters tell procedures of one name apart: the
    // last row of count gives "procedure count(w:integer);", which is the second Count in the
    // unit.
    const std::string header = "procedure " + row->name + "(" + row->parameters + ");";
    UnitText body = NormaliseLines(ExtractProcedure(header, editorLines));
    body = SubstituteParameters(std::move(body), row->parameters, ArgumentText(line));
    // The first line of the body is the header, which must not reach the result; the braces do.
    // The test for an empty body guards begin() + 1, and a call of a procedure that is only
    // declared, like Missing, leaves no line at all.
    if (!body.empty()) result.insert(result.end(), body.begin() + 1, body.end());
  }
  return result;
}

TEST(Inliner, InlinesAsThePlainPassDoes) {
  // The "Count(1);" inside the second Count must come out unchanged, because the pass does not
  // look again at lines it has inserted. "Count(5);" becomes "{", "Install_Parametr := 5;",
  // "Count(1);", "};".
  const UnitText unit = Ws({
      "interface",
      "Procedure Count(v:integer);",
      "Procedure Pair(p:integer;q:integer);",
      "Procedure Count(w:integer);",
      "Procedure Empty();",
      "Procedure Missing(a:b);",
      "implementation",
      "Procedure Count(v:integer);",
      "{",
      "Install_Znak := v; // the first Count",
      "};",
      "Procedure Count(w:integer);",
      "{",
      "Install_Parametr := w;",
      "Count(1);",
      "};",
      "Procedure Pair(p:integer;q:integer);",
      "{",
      "",
      "Install_Znak := p;",
      "Install_Size := q;",
      "};",
      "Procedure Empty();",
      "{",
      "};",
  });
  const TArrayProcedur table = BuildProcedureTable(NormaliseLines(unit));
  const std::vector<UnitText> lists = {
      Ws({"Count(5);", "  count( 7 );  ", "Pair(1, 2);", "PAIR(3,4);", "Empty();", "Missing(1);",
          "x := Count(5);", "Count;", "Pair(1);"}),
      Ws({"Count(8);", "Pair(a, b, c);"}),
      {},
  };
  // One inliner serves the three lists, so the body of Count is asked for with the arguments 5, 7
  // and then 8.
  Inliner inliner(unit, table);
  for (const UnitText& list : lists) {
    const UnitText expected = PlainInline(list, table, unit);
    EXPECT_EQ(InlineProcedures(list, table, unit), expected);
    // The same inliner again and again: the bodies it keeps do not carry one call's arguments.
    EXPECT_EQ(inliner.Inline(list), expected);
    EXPECT_EQ(inliner.Inline(list), expected);
  }
}

}  // namespace
}  // namespace kaldo
