// The procedure check: each kind of warning on the smallest net and unit text that shows it,
// the near cases that must stay silent, and the examples, which must give none.
#include <gtest/gtest.h>

#include <functional>

#include "model/TextEncoding.h"
#include "script/ModelOpening.h"
#include "simulation/ProcedureCheck.h"
#include "simulation/ProcedureLayout.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

using Kind = ProcedureWarningKind;

// One warning expected: its kind, the text of the line it starts on (none: about the model), a
// piece of its text (UTF-8).
struct Expected {
  Kind kind;
  // Held in UTF-8 like the case's unit, and compared as a whole line, trailing blanks included.
  std::optional<std::string> line;
  std::string says;
};

struct CheckCase {
  // Becomes part of the test's name, so it must be unique within its suite and hold no blanks or
  // punctuation.
  std::string name;
  // May be nullptr, which leaves the net without elements.
  std::function<void(NetBuilder&)> net;
  // Written in UTF-8 here; the test converts a copy to CP1251 before the check sees it.
  UnitText unit;
  // Compared by position, so the order matters. An empty list says that the text must stay silent.
  std::vector<Expected> expected;
};

// Header wraps the name in the form elements are bound by: "Gone" becomes "Procedure
// Gone(NameComponent:TComponent);".
const std::string kP1 = Header("P1");
const std::string kC1 = Header("C1");

// CIRCLE1 -> PEREXOD1 -> CIRCLE2, PEREXOD1's procedure P1.
void PlainTransition(NetBuilder& b) {
  // These references are used after later calls of Add, so an element must keep its address while
  // the net grows.
  TimageS& c1 = b.Add(kCircle);
  TimageS& p1 = b.Add(kPerexod, 0, kP1);
  TimageS& c2 = b.Add(kCircle);
  b.Chain({&c1, &p1, &c2});
}

// The same with KVAD1 joined to PEREXOD1.
void ResolutionTransition(NetBuilder& b) {
  TimageS& c1 = b.Add(kCircle);
  TimageS& p1 = b.Add(kPerexod, 0, kP1);
  TimageS& c2 = b.Add(kCircle);
  TimageS& k1 = b.Add(kKvad);
  b.Chain({&c1, &p1, &c2});
  b.Arc(k1, p1);
  // The join is recorded twice, as the arc above and as KVAD1's name in Name2.
  p1.Name2 = k1.Name;
}

// MARK1 -> PEREXOD1 -> CIRCLE1: a generator.
void GeneratorTransition(NetBuilder& b) {
  // The transition's input is a MARK instead of a CIRCLE, which is what sets this net apart from
  // the plain one.
  TimageS& m1 = b.Add(kMark);
  TimageS& p1 = b.Add(kPerexod, 0, kP1);
  TimageS& c1 = b.Add(kCircle);
  b.Chain({&m1, &p1, &c1});
}

// CIRCLE1 with procedure C1.
void Position(NetBuilder& b) { b.Add(kCircle, 0, kC1); }

// The second argument fills the body of Main, for cases where a starting token matters; left out,
// Main is empty.
UnitText WithP1(const std::vector<std::string>& body, const std::vector<std::string>& mainLines = {}) {
  return MakeUnit(mainLines, {{kP1, body}});
}

// Warnings come back in CP1251 while the expectations in this source are UTF-8, so text passes
// through here before it is compared or printed.
std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

std::string Describe(const std::vector<ProcedureWarning>& warnings) {
  std::string text;
  for (const ProcedureWarning& w : warnings)
    text += "  [" + std::to_string(static_cast<int>(w.kind)) + "] " +
            (w.line ? std::to_string(*w.line) + "-" + std::to_string(w.lastLine) : "-") + " " + Utf8(w.procedure) +
            ": " + Utf8(w.text) + "\n";
  return text;
}

// Holds no state of its own. The three instantiations below share it, so the one test body runs
// for the cases of all three.
class ProcedureCheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ProcedureCheckCases, FindsWhatTheRunWouldPassOver) {
  const CheckCase& c = GetParam();
  Net net;
  NetBuilder builder(net);
  // An empty std::function would throw if called, hence the test before it.
  if (c.net) c.net(builder);
  UnitText unit = c.unit;
  // Converts line by line, so line numbers in the converted text still fit the UTF-8 original in
  // c.unit.
  for (std::string& line : unit) line = Utf8ToCp1251(line);
  const std::vector<ProcedureWarning> warnings = CheckProcedures(net, unit);
  // Stops here on a wrong count, because the loop indexes the expected list with the warnings'
  // positions.
  ASSERT_EQ(warnings.size(), c.expected.size()) << Describe(warnings);
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    const Expected& e = c.expected[k];
    EXPECT_EQ(warnings[k].kind, e.kind) << k << "\n" << Describe(warnings);
    if (e.line) {
      // Must be an ASSERT: the next line dereferences the optional.
      ASSERT_TRUE(warnings[k].line) << Describe(warnings);
      // The warning's line is an index from 0 into the unit. Looking the text up in c.unit keeps
      // the expectations free of line numbers.
      EXPECT_EQ(c.unit.at(*warnings[k].line), *e.line) << Describe(warnings);
    } else {
      EXPECT_FALSE(warnings[k].line) << Describe(warnings);
    }
    // Looks for a piece of the message only, so the rest of its wording may change without
    // touching the case.
    EXPECT_NE(Utf8(warnings[k].text).find(e.says), std::string::npos) << e.says << "\n" << Describe(warnings);
  }
}

// Which built-ins are read depends on the element that runs the procedure: Install_Parametr draws
// a warning in a plain transition and none once KVAD1 is joined. A starting token placed on
// PEREXOD1 by Main makes Install_Znak valid there. A called procedure is judged by its caller, so
// Helper's Install_Znak is silent under CIRCLE1 and reported under PEREXOD1. A generator's
// Install_Parametr is the exception: it counts in the procedure's own body, not in one it calls.
// Names match inside longer words, so Install_ZnakX is reported as Install_Znak.
INSTANTIATE_TEST_SUITE_P(
    UnreadBuiltins, ProcedureCheckCases,
    ::testing::Values(
        CheckCase{"InstallParametrInAPlainTransition", PlainTransition, WithP1({"Install_Parametr := 3;"}),
                  {{Kind::UnreadBuiltin, "Install_Parametr := 3;",
                    "«Install_Parametr» здесь не действует: процедура выполняется для PEREXOD1 (переход без "
                    "разрешающей позиции), а прогон читает Install_Parametr только у переходов с разрешающей "
                    "позицией и переходов-генераторов маркеров."}}},
        CheckCase{"ResolutionTransitionReadsItsOwn", ResolutionTransition,
                  WithP1({"Install_Parametr := 3;", "Install_Position := 2;", "Create_Fishka;", "Install_Znak := 1;"}),
                  {}},
        CheckCase{"JoinNameInAResolutionTransition", ResolutionTransition, WithP1({"Sum_Size;"}),
                  {{Kind::UnreadBuiltin, "Sum_Size;", "только у переходов без разрешающей позиции"}}},
        CheckCase{"GeneratorReadsDelayAndMessageAndTheTokenBuiltins", GeneratorTransition,
                  WithP1({"Install_Parametr := 1;", "ShowMessage := hello;", "Install_Znak := 2;", "Install_Position := 1;"}),
                  {{Kind::UnreadBuiltin, "Install_Position := 1;", "переход-генератор маркера"}}},
        CheckCase{"PositionReadsNoTransitionBuiltins", Position,
                  MakeUnit({}, {{kC1, {"Install_Size := 4;", "Sum_Size;", "Create_Fishka;"}}}),
                  {{Kind::UnreadBuiltin, "Sum_Size;", "CIRCLE1 (простая позиция)"},
                   {Kind::UnreadBuiltin, "Create_Fishka;", "только у переходов с разрешающей позицией."}}},
        CheckCase{"MainReadsOnlyItsStartingTokens", nullptr,
                  MakeUnit({"CreateFishka_One := CIRCLE1;", "Install_Znak := 1;"}),
                  {{Kind::UnreadBuiltin, "Install_Znak := 1;", "это процедура Main"}}},
        CheckCase{"CreateFishkaOneOutsideMain", Position, MakeUnit({}, {{kC1, {"CreateFishka_One := CIRCLE1;"}}}),
                  {{Kind::UnreadBuiltin, "CreateFishka_One := CIRCLE1;", "только в процедуре Main."}}},
        CheckCase{"NameFoundInsideALongerWord", PlainTransition, WithP1({"Install_ZnakX := 3;"}),
                  {{Kind::UnreadBuiltin, "Install_ZnakX := 3;", "«Install_Znak»"}}},
        CheckCase{"AttributeOfTheTokenItself", PlainTransition, WithP1({"Return_NameFishka[0] := 5;"}),
                  {{Kind::UnreadBuiltin, "Return_NameFishka[0] := 5;", "«Return_NameFishka[…]»"}}},
        CheckCase{"StartingTokenOnATransitionTakesTheTokenBuiltins", PlainTransition,
                  WithP1({"Install_Znak := 2;"}, {"CreateFishka_One := PEREXOD1;"}), {}},
        CheckCase{"CalledProcedureGetsItsCallersReadings", PlainTransition,
                  MakeUnit({}, {{kP1, {"Sum_Size;", "Helper();"}}, {"Procedure Helper();", {"Install_Znak := 1;"}}}),
                  {{Kind::UnreadBuiltin, "Install_Znak := 1;", "PEREXOD1 (переход без разрешающей позиции)"}}},
        CheckCase{"CalledFromAPositionIsRead", Position,
                  MakeUnit({}, {{kC1, {"Helper();"}}, {"Procedure Helper();", {"Install_Znak := 1;"}}}), {}},
        CheckCase{"GeneratorsOwnReadingDoesNotInline", GeneratorTransition,
                  MakeUnit({}, {{kP1, {"Helper();"}}, {"Procedure Helper();", {"Install_Parametr := 1;"}}}),
                  {{Kind::UnreadBuiltin, "Install_Parametr := 1;", "переход-генератор маркера"}}}),
    [](const auto& info) { return info.param.name; });

// A body "{", an if statement closed with "};", and a statement after it: the "};" closes the
// procedure.
const std::vector<std::string> kAfterIf = {"if Return_Znak > 1 then", "Install_Znak := 1;", "};",
                                           "Install_Size := 4;", "Install_Znak := 2;"};

INSTANTIATE_TEST_SUITE_P(
    TextShape, ProcedureCheckCases,
    ::testing::Values(
        CheckCase{"StatementsAfterTheClosingOfAnIf", Position, MakeUnit({}, {{kC1, kAfterIf}}),
                  {{Kind::UnreachableLines, "Install_Size := 4;",
                    "не выполняются: «};» в строке 13 закрывает не только условный оператор, но и всю "
                    "процедуру"}}},
        CheckCase{"IfInABlockOfItsOwnGoesOn", Position,
                  MakeUnit({}, {{kC1, {"{", "if Return_Znak > 1 then", "Install_Znak := 1;", "};",
                                       "Install_Size := 4;"}}}),
                  {}},
        CheckCase{"BlanksRightAfterTheHeaderCloseTheBody", Position,
                  {"Unit Test;", "interface", kC1, "implementation", kC1, "   ", "{", "Install_Size := 4;", "};",
                   "end."},
                  {{Kind::UnreachableLines, "Install_Size := 4;", "первой после заголовка, нет «{»"}}},
        CheckCase{"BraceInACommentClosesTheBody", Position,
                  MakeUnit({}, {{kC1, {"Install_Size := 4; // the end }", "Install_Znak := 1;"}}}),
                  {{Kind::UnreachableLines, "Install_Size := 4; // the end }", "ею заканчивается тело процедуры"},
                   {Kind::UnreachableLines, "Install_Znak := 1;", "«}» в комментарии строки 11"}}},
        CheckCase{"TextOnTheClosingLineIsDropped", Position,
                  {"Unit Test;", "interface", kC1, "implementation", kC1, "{", "Install_Size := 4; };", "end."},
                  {{Kind::UnreachableLines, "Install_Size := 4; };", "ею заканчивается тело процедуры"}}},
        CheckCase{"StatementBetweenProcedures", Position,
                  {"Unit Test;", "interface", kC1, "implementation", kC1, "{", "};", "Install_Size := 4;",
                   "Install_Znak := 1;", "end."},
                  {{Kind::UnreachableLines, "Install_Size := 4;", "Строки 8–9 не выполняются: тело процедуры "
                                                                  "закрывается раньше, в строке 7."}}},
        CheckCase{"BodyRunningIntoTheNextProcedure", [](NetBuilder& b) {
                    b.Add(kCircle, 0, kC1);
                    // PEREXOD1 could read Sum_Size itself, so the expected warning on that line
                    // must come from CIRCLE1: its unclosed C1 body runs on through P1's header and
                    // takes in P1's statements.
                    b.Add(kPerexod, 0, kP1);
                  },
                  {"Unit Test;", "interface", kC1, kP1, "implementation", kC1, "{", "Stop_ped;", kP1, "{",
                   "Sum_Size;", "};", "end."},
                  {{Kind::UnclosedBody, kC1, "не закрыто до заголовка в строке 9: прогон читает"},
                   {Kind::UnreadBuiltin, "Sum_Size;", "CIRCLE1 (простая позиция)"}}},
        CheckCase{"BodyRunningToTheEnd", Position, {"Unit Test;", "interface", kC1, "implementation", kC1, "{", "Stop_ped;"},
                  {{Kind::UnclosedBody, kC1, "не закрыто до конца текста"}}},
        CheckCase{"StrayClosingAndTextAfterEndAreQuiet", Position,
                  {"Unit Test;", "interface", kC1, "implementation", kC1, "{", "};", "};", "end.", "notes"}, {}},
        CheckCase{"MisspeltBuiltin", Position, MakeUnit({}, {{kC1, {"Install_Znk := 1;", "install_znak := 2;"}}}),
                  {{Kind::MisspeltBuiltin, "Install_Znk := 1;",
                    "«Install_Znk» похоже на «Install_Znak» с опечаткой в одну букву"}}},
        CheckCase{"MisspeltWithARussianLetter", Position, MakeUnit({}, {{kC1, {"Stop_pеd;"}}}),
                  {{Kind::MisspeltBuiltin, "Stop_pеd;", "В слове есть русская буква."}}},
        CheckCase{"MisspeltValueName", Position, MakeUnit({}, {{kC1, {"if Return_Znk = 1 then", "Stop_ped;", "};"}}}),
                  {{Kind::MisspeltBuiltin, "if Return_Znk = 1 then", "«Return_Znak»"}}},
        CheckCase{"OneUnderscoreForOneAttribute", Position, MakeUnit({}, {{kC1, {"Install_Atrib[1] := 8;"}}}),
                  {{Kind::MisspeltBuiltin, "Install_Atrib[1] := 8;", "с одним подчёркиванием — это Install_Atrib"}}},
        CheckCase{"ThreeUnderscores", Position, MakeUnit({}, {{kC1, {"Install___Atrib[1] := 8;"}}}),
                  {{Kind::MisspeltBuiltin, "Install___Atrib[1] := 8;", "«Install__Atrib»"}}},
        CheckCase{"CommentsAndCorrectNamesAreQuiet", Position,
                  MakeUnit({}, {{kC1, {"Install__Atrib[1] := 8; // not Install_Znk", "Install_ZnakX := 1;"}}}), {}}),
    [](const auto& info) { return info.param.name; });

// CIRCLE1 bound to a header the text does not hold.
void BoundToNowhere(NetBuilder& b) { b.Add(kCircle, 0, Header("Gone")); }

// A missing procedure has no line when the text lacks its header altogether; when just the
// declaration is left, the warning sits on that. Calls from Main do not make a procedure used, nor
// do calls from a procedure that was itself called. The two tabs after the second C1 header make
// its line differ from the first, so the case proves which one is reported. Count(1, 2) is looked
// up under its header with the blanks taken out, which the spaced header does not match; one text
// therefore gives two warnings, on the call and on the header.
INSTANTIATE_TEST_SUITE_P(
    Procedures, ProcedureCheckCases,
    ::testing::Values(
        CheckCase{"BoundProcedureMissing", BoundToNowhere, MakeUnit({}),
                  {{Kind::MissingProcedure, std::nullopt,
                    "Процедуры с заголовком «Procedure Gone(NameComponent:TComponent);» нет в разделе "
                    "реализации, и для элемента CIRCLE1 прогон выполняет пустую процедуру."}}},
        CheckCase{"OneMissingProcedureOfManyElements",
                  [](NetBuilder& b) {
                    // Five elements with one header give one warning, not five. It names the first
                    // three and counts the rest: 5 - 3 = 2.
                    for (int i = 0; i < 5; ++i) b.Add(kOval, 0, Header("Gone"));
                  },
                  MakeUnit({}), {{Kind::MissingProcedure, std::nullopt, "для элементов OVAL1, OVAL2, OVAL3 и ещё 2 прогон"}}},
        CheckCase{"BoundProcedureWithOnlyItsDeclarationLeft", BoundToNowhere,
                  {"Unit Test;", "interface", Header("Gone"), "implementation", "end."},
                  {{Kind::MissingProcedure, Header("Gone"), "для элемента CIRCLE1"}}},
        CheckCase{"ResolutionPositionsProcedure",
                  [](NetBuilder& b) { b.Add(kKvad, 0, kP1); }, WithP1({"Install_Znak := 1;"}),
                  {{Kind::NeverCarriedOut, kP1, "разрешающей позиции KVAD1, а процедуры разрешающих позиций"}}},
        CheckCase{"MarkingElementsProcedure", [](NetBuilder& b) { b.Add(kMark, 0, Header("M")); }, MakeUnit({}),
                  {{Kind::NeverCarriedOut, std::nullopt, "маркеру MARK1, а процедуры маркеров"}}},
        CheckCase{"HiddenElementBindsNothing",
                  [](NetBuilder& b) { b.Add(kCircle, 0, kP1).Visible = false; }, WithP1({}),
                  {{Kind::UnusedProcedure, kP1, "не назначена ни одному элементу"}}},
        CheckCase{"ProcedureNobodyRuns", nullptr, WithP1({}),
                  {{Kind::UnusedProcedure, kP1, "это не Main, она не назначена ни одному элементу и не "
                                                "вызывается из процедур элементов"}}},
        CheckCase{"CalledOnlyFromMain", nullptr, MakeUnit({"Helper();"}, {{"Procedure Helper();", {}}}),
                  {{Kind::UnusedProcedure, "Procedure Helper();", "вызов в строке 8 стоит в процедуре «Main»"}}},
        CheckCase{"CalledOnlyFromACalledProcedure", Position,
                  MakeUnit({}, {{kC1, {"Outer();"}}, {"Procedure Outer();", {"Inner();"}}, {"Procedure Inner();", {}}}),
                  {{Kind::UnusedProcedure, "Procedure Inner();", "стоит в процедуре «Outer»"}}},
        CheckCase{"SecondHeaderOfTheSameProcedure", Position,
                  {"Unit Test;", "interface", kC1, "implementation", kC1, "{", "};", kC1 + "\t\t", "{", "Stop_ped;",
                   "};", "end."},
                  {{Kind::UnusedProcedure, kC1 + "\t\t", "такой же заголовок стоит выше, в строке 5"}}},
        CheckCase{"CallOfAHeaderWithBlanksInItsParentheses", Position,
                  {"Unit Test;", "interface", kC1, "Procedure Count(a: integer; b: integer);", "implementation",
                   kC1, "{", "Count(1, 2);", "};", "Procedure Count(a: integer; b: integer);", "{", "};", "end."},
                  {{Kind::MissingProcedure, "Count(1, 2);",
                    "нет заголовка «procedure count(a:integer;b:integer);»"},
                   {Kind::UnusedProcedure, "Procedure Count(a: integer; b: integer);", "не назначена"}}}),
    [](const auto& info) { return info.param.name; });

// The check finds procedures through an index; it must answer exactly as the run's own search,
// which looks at every line: for every line of these texts taken as a key, and a few more keys.
TEST(ProcedureCheck, IndexedSearchFindsWhatTheRunFinds) {
  // The texts gather what could set an index apart from a plain scan: headers inside comments and
  // longer lines, repeated headers, other case, blanks within parentheses, no implementation line
  // at all, and one on the very first line with Main sharing its line with P1's header.
  const std::vector<UnitText> units = {
      MakeUnit({"CreateFishka_One := CIRCLE1;"}, {{kP1, {"Stop_ped;"}}, {kC1, {}}}),
      {"Unit U;", "interface", kP1, "implementation // " + kP1, "// see " + kP1, "x" + kP1, kP1 + "x",
       "PROCEDURE p1(namecomponent:tcomponent);", kP1, "{", "};", "Procedure count(a: integer);",
       "procedure count(a:integer);", "{", "}", "main", "{", "};"},
      {"Unit U;", "interface", kP1, kC1, "{", "};"},  // no implementation line
      {"implementation", "Procedure Main(); " + kP1, "{", "  {", "};", "}"},
  };
  // Keys that need not be whole lines: the empty string, a single blank, the beginning or end of a
  // header, and one that occurs nowhere.
  const std::vector<std::string> extra = {"main", "Main", "", " ", "procedure p1(", "P1", "count(a:integer);",
                                          "procedure count(a:integer);", "(NameComponent:TComponent);", "absent word"};
  for (const UnitText& unit : units) {
    const procedure_check::UnitLayout layout(unit);
    // The finder is built from the layout, so the layout is declared first and outlives it.
    const procedure_check::ProcedureFinder finder(layout);
    std::vector<std::string> keys = extra;
    // Taking the unit's own lines as keys brings in braces, statements and comments, not just
    // headers.
    keys.insert(keys.end(), unit.begin(), unit.end());
    // LocateProcedure is the reference. EXPECT lets the remaining keys run after a difference, and
    // the message shows the key that caused it.
    for (const std::string& key : keys) EXPECT_EQ(finder.Locate(key), LocateProcedure(key, unit)) << key;
  }
}

TEST(ProcedureCheck, ExamplesGiveNoWarnings) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    // A fresh net for each example keeps elements of the previous model out of the check.
    Net net;
    NoProgress progress;
    const OpenedModel opened = OpenModelFiles(std::string(KALDO_EXAMPLES) + "/" + name + ".ALF", net, progress);
    // Both conditions are asserted before the check, because an empty list of warnings says
    // nothing about an example whose model or unit text was not read.
    ASSERT_TRUE(opened.modelRead) << name;
    ASSERT_EQ(opened.unitTextFound, UnitTextFound::Read) << name;
    EXPECT_EQ(CheckProcedures(net, opened.unit), std::vector<ProcedureWarning>{}) << name;
  }
}

TEST(ProcedureCheck, ModelWarningsComeFirstThenByLine) {
  Net net;
  NetBuilder builder(net);
  builder.Add(kCircle, 0, Header("Gone"));
  builder.Add(kCircle, 0, kC1);
  // Gives four warnings: Gone is missing from the text, Stop_pad is misspelt, Sum_Size is not read
  // in a position, and P1 is bound to no element.
  const UnitText unit = MakeUnit({}, {{kC1, {"Stop_pad;", "Sum_Size;"}}, {kP1, {}}});
  const auto warnings = CheckProcedures(net, unit);
  ASSERT_EQ(warnings.size(), 4u) << Describe(warnings);
  EXPECT_FALSE(warnings[0].line);
  // Starts at 2 because warning 0 has no line to dereference; the pairs compared are 1 with 2 and
  // 2 with 3. The comparison is strict, so no two of these may start on the same line.
  for (std::size_t k = 2; k < warnings.size(); ++k) EXPECT_LT(*warnings[k - 1].line, *warnings[k].line);
}

TEST(ProcedureCheck, LinesCarryTheWarningsThatCoverThem) {
  Net net;
  NetBuilder builder(net);
  builder.Add(kCircle, 0, Header("Gone"));
  builder.Add(kCircle, 0, kC1);
  UnitText unit = MakeUnit({}, {{kC1, kAfterIf}});
  const auto warnings = CheckProcedures(net, unit);
  const auto byLine = WarningsByLine(warnings, unit.size());
  // The result has one entry for each line of the text, warned about or not, so it can be indexed
  // by line number.
  ASSERT_EQ(byLine.size(), unit.size());
  std::vector<std::size_t> marked;
  for (std::size_t line = 0; line < byLine.size(); ++line)
    if (!byLine[line].empty()) marked.push_back(line);
  // Lines 13 and 14 (from 0) follow the if's "};"; the missing procedure has no line.
  EXPECT_EQ(marked, (std::vector<std::size_t>{13, 14})) << Describe(warnings);
  // One warning spans both lines, so it has to appear under each of them and not just under the
  // line it starts on.
  EXPECT_EQ(byLine[13], byLine[14]);
  EXPECT_TRUE(WarningsByLine(warnings, 5).size() == 5);  // a shorter text than the warnings' is fine
}

}  // namespace
}  // namespace kaldo::test
