/*
 * Checks the rules behind the inspector grid. Rows are built from an element, an arc or the work
 * area, and FillGrid turns them into label and value cells with a count of fixed rows. Going the
 * other way, the apply functions take the whole value column, indexed by row, and return an
 * ApplyOutcome: cells to put back, warnings and a new width or height. ApplyElement and ApplyArc
 * also write accepted values into the net. An outcome equal to ApplyOutcome{} means there is
 * nothing to put back or report.
 */
#include "model/InspectorRules.h"

#include <gtest/gtest.h>

#include "model/ColourTable.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

// Keeps the row order, so that constants such as kRowSize index the same cells here as in the
// apply functions.
std::vector<std::string> ValuesOf(const TArrayGrid& rows) {
  std::vector<std::string> values;
  for (const GridRow& row : rows) values.push_back(row.value);
  return values;
}

TEST(InspectorRows, LabelsValuesAndFixedRowsPerObject) {
  Net net;
  TimageS* circle = net.CreateElement("CIRCLE1", 40, 60, true, false);
  circle->Width = 28;
  circle->Height = 28;
  circle->Parametr = 3;
  circle->IndexMain = 7;
  const FilledGrid element = FillGrid(ElementRows(*circle));
  // Name, size and position are fixed, which leaves Parametr and Index, the last two of seven
  // rows, open to editing.
  EXPECT_EQ(element.fixedRows, 5);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {Utf8ToCp1251(" Имя"), "CIRCLE1"}, {Utf8ToCp1251(" Ширина"), "28"}, {Utf8ToCp1251(" Высота"), "28"},
      {" X", "40"}, {" Y", "60"}, {Utf8ToCp1251(" Параметр"), "3"}, {Utf8ToCp1251(" Индекс"), "7"}};
  EXPECT_EQ(element.cells, expected);

  TimageS* perexod = net.CreateElement("PEREXOD1", 140, 52, true, false);
  // CreateArc takes the selection colour before the ordinary one: red shows up under SellectColor
  // below and the mixed colour under Color.
  TLinia* arc = net.CreateArc("ARROW1", {"CIRCLE1", "PEREXOD1"}, kColourRed, RgbColour(10, 20, 30), true, 4);
  arc->PosiciiX1 = 54;
  const FilledGrid arcGrid = FillGrid(ArcRows(*arc));
  // Rows 0 to 6 are fixed, down to the names of the two ends in rows 5 and 6. Size and the two
  // colours stay editable.
  EXPECT_EQ(arcGrid.fixedRows, 7);
  ASSERT_EQ(arcGrid.cells.size(), 10u);
  EXPECT_EQ(arcGrid.cells[1], (std::pair<std::string, std::string>{" PosX_1", "54"}));
  EXPECT_EQ(arcGrid.cells[5].second, "CIRCLE1");
  EXPECT_EQ(arcGrid.cells[6].second, perexod->Name);
  EXPECT_EQ(arcGrid.cells[7], (std::pair<std::string, std::string>{" Size", "4"}));
  // A colour without an identifier is shown as eight hexadecimal digits with blue ahead of green
  // and red: 10, 20, 30 are 0A, 14, 1E and give $001E140A.
  EXPECT_EQ(arcGrid.cells[8], (std::pair<std::string, std::string>{" Color", "$001E140A"}));
  EXPECT_EQ(arcGrid.cells[9], (std::pair<std::string, std::string>{" SellectColor", "clRed"}));

  const FilledGrid area = FillGrid(WorkAreaRows({500, 400, 10, 20}));
  // Just the name is fixed, so X and Y can be typed over although ApplyWorkArea does not apply
  // them.
  EXPECT_EQ(area.fixedRows, 1);
  EXPECT_EQ(area.cells[0].second, "RabForm");
  EXPECT_EQ(area.cells[3], (std::pair<std::string, std::string>{" X", "10"}));

  EXPECT_EQ(FillGrid(WorkAreaEventRows()).cells[0].first, " Create");
  EXPECT_EQ(FillGrid(ElementEventRows(*circle)).cells[0].first, "OnChange");
}

TEST(FillGrid, FixedFlags) {
  struct Case {
    std::vector<std::string> flags;
    int fixedRows;
  };
  // Flags equal to 1 are counted, not summed: 2, -1, 1, 0 gives 1, where a sum would give 2. The
  // count stops one short of the number of rows, so a single fixed row gives 0.
  const Case cases[] = {
      {{"1", "1", "0"}, 2},   {{"1", "1", "1"}, 2},  // one row always stays editable
      {{"1"}, 0},             {{"", "1", "1"}, 2},    // an empty flag counts as 0, later ones still add
      {{"2", "-1", "1", "0"}, 1}, {{"x", "1", "0"}, 1}, {{}, 0},
  };
  for (const Case& c : cases) {
    TArrayGrid rows;
    for (const std::string& flag : c.flags) rows.push_back({"l", "v", flag});
    EXPECT_EQ(FillGrid(rows).fixedRows, c.fixedRows) << ::testing::PrintToString(c.flags);
  }
}

TEST(FitColumns, HalvesTheWidth) {
  // The first column is half the width less 5, the second is the rest of the width, and the third
  // number is the second argument plus 5. For 151 the half is 75, giving 70 and 76, so the odd
  // pixel goes to the second column. A width of 5 gives 2 - 5 = -3, which is returned as it is.
  EXPECT_EQ(FitColumns(150, 13), (ColumnLayout{70, 75, 18}));
  EXPECT_EQ(FitColumns(151, 13), (ColumnLayout{70, 76, 18}));
  EXPECT_EQ(FitColumns(5, 10), (ColumnLayout{-3, 3, 15}));
}

TEST(InspectorInteger, Forms) {
  // Blanks in front are accepted, but one behind the number makes the text no integer.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"9", 9},     {"  12", 12},       {"-1", -1},         {"+4", 4},         {"$A", 10},
      {"0x0A", 10}, {"", std::nullopt}, {"abc", std::nullopt}, {"5 ", std::nullopt},
      {"2147483647", 2147483647},      {"2147483648", std::nullopt}, {"1.5", std::nullopt}};
  for (auto [text, value] : cases) EXPECT_EQ(InspectorInteger(text), value) << '"' << text << '"';
}

// Every test gets a new net with the same two elements and one arc. The starting values, Parametr
// 3, IndexMain 4 and Size 2, are the ones the cases expect to see put back.
class ApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    element = net.CreateElement("CIRCLE1", 40, 60, true, false);
    element->Parametr = 3;
    element->IndexMain = 4;
    net.CreateElement("PEREXOD1", 140, 52, true, false);
    arc = net.CreateArc("ARROW1", {"CIRCLE1", "PEREXOD1"}, kColourRed, kColourBlack, true, 2);
  }
  Net net;
  TimageS* element = nullptr;
  TLinia* arc = nullptr;
};

TEST_F(ApplyTest, ArcSizeAndColours) {
  struct Case {
    const char* size;
    const char* colour;
    int newSize;
    Colour newColour;
    ApplyOutcome outcome;
  };
  // Sizes 2 and 9 are accepted, while 1 and 10 are put back without a warning; a text that is no
  // integer is put back with one. A colour has to be an identifier, in any letter case, so "green"
  // and "$0000FF" restore the current colour's name. The two cells are judged separately.
  const Case cases[] = {
      {"10", "clBlack", 2, kColourBlack, {{{kRowSize, "2"}}, {}, {}, {}}},
      {"9", "clgreen", 9, kColourGreen, {}},
      {"abc", "clBlack", 2, kColourBlack, {{{kRowSize, "2"}}, {"Is Not Integer : "}, {}, {}}},
      {"1", "green", 2, kColourBlack, {{{kRowSize, "2"}, {kRowColor, "clBlack"}}, {}, {}, {}}},
      {"2", "$0000FF", 2, kColourBlack, {{{kRowColor, "clBlack"}}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size + std::string(" ") + c.colour);
    // The cases share one arc, so it is reset before its rows are taken; otherwise the untouched
    // cells would carry over what an earlier case applied.
    arc->Size = 2;
    arc->Color = kColourBlack;
    std::vector<std::string> values = ValuesOf(ArcRows(*arc));
    values[kRowSize] = c.size;
    values[kRowColor] = c.colour;
    EXPECT_EQ(ApplyArc(net, "ARROW1", values), c.outcome);
    EXPECT_EQ(arc->Size, c.newSize);
    EXPECT_EQ(arc->Color, c.newColour);
  }
  EXPECT_EQ(ColourText(kColourGreen), "clGreen");  // what the next refill shows
}

TEST_F(ApplyTest, ElementParametrAndIndex) {
  struct Case {
    const char* parametr;
    const char* index;
    int newParametr;
    int newIndex;
    ApplyOutcome outcome;
  };
  // An empty text or a word is put back with a warning, one for each such cell. -1 is an integer
  // but out of range, so it is put back silently, while 0 is accepted.
  const Case cases[] = {
      {"", "4", 3, 4, {{{kRowParametr, "3"}}, {"Is Not Integer"}, {}, {}}},
      {"-1", "4", 3, 4, {{{kRowParametr, "3"}}, {}, {}, {}}},
      {"0", "4", 0, 4, {}},
      {"x", "y", 3, 4, {{{kRowParametr, "3"}, {kRowIndex, "4"}}, {"Is Not Integer", "Is Not Integer"}, {}, {}}},
      {"3", "12", 3, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parametr + std::string(" / ") + c.index);
    element->Parametr = 3;
    element->IndexMain = 4;
    std::vector<std::string> values = ValuesOf(ElementRows(*element));
    values[kRowParametr] = c.parametr;
    values[kRowIndex] = c.index;
    EXPECT_EQ(ApplyElement(net, "CIRCLE1", values, std::string("Procedure X;")), c.outcome);
    EXPECT_EQ(element->Parametr, c.newParametr);
    EXPECT_EQ(element->IndexMain, c.newIndex);
    // The procedure text is stored even when both numbers were refused.
    EXPECT_EQ(element->ProcNameOnChange, "Procedure X;");
  }
}

TEST_F(ApplyTest, NamesThatShowNothingApplyNothing) {
  std::vector<std::string> values = ValuesOf(ElementRows(*element));
  // Had any of the ApplyElement calls below reached an element, this text would bring a warning
  // and a cell to put back. An empty outcome therefore shows that nothing was applied.
  values[kRowParametr] = "abc";
  EXPECT_EQ(ApplyElement(net, "", values, std::string("p")), ApplyOutcome{});
  EXPECT_EQ(ApplyElement(net, "circle1", values, std::string("p")), ApplyOutcome{});  // exact names
  EXPECT_EQ(ApplyElement(net, "ARROW1", values, std::string("p")), ApplyOutcome{});
  EXPECT_EQ(ApplyArc(net, "CIRCLE1", ValuesOf(ArcRows(*arc))), ApplyOutcome{});
  // Once hidden, the element is not matched even by its exact name.
  net.HideElement(*element);
  EXPECT_EQ(ApplyElement(net, "CIRCLE1", values, std::string("p")), ApplyOutcome{});
  EXPECT_EQ(element->ProcNameOnChange, "");
  // An arc's grid under an element's name: rows beyond the element's are left alone.
  EXPECT_EQ(ApplyArc(net, "ARROW1", {"ARROW1", "0", "0"}), ApplyOutcome{});
}

TEST(ApplyWorkArea, WidthAndHeightOnly) {
  const WorkAreaBounds current{500, 400, 10, 20};
  std::vector<std::string> values = ValuesOf(WorkAreaRows(current));
  values[1] = "640";
  values[2] = "-5";
  values[3] = "300";  // X and Y are not applied
  // No object is passed in, so the accepted sizes come back in the outcome for the caller to use.
  // A refused cell leaves its size empty: -5 gives no height, and the current 400 is put back.
  ApplyOutcome outcome = ApplyWorkArea("RabForm", values, current);
  EXPECT_EQ(outcome.width, 640);
  EXPECT_EQ(outcome.height, std::nullopt);
  EXPECT_EQ(outcome.putBack, (std::vector<std::pair<int, std::string>>{{2, "400"}}));
  EXPECT_TRUE(outcome.warnings.empty());

  values[1] = "wide";
  values[2] = "400";
  outcome = ApplyWorkArea("RabForm", values, current);
  EXPECT_EQ(outcome.width, std::nullopt);
  EXPECT_EQ(outcome.warnings, std::vector<std::string>{"Is Not Integer"});
  EXPECT_EQ(ApplyWorkArea("", values, current), ApplyOutcome{});
}

TEST(ApplyTargetOf, KindLetterOfTheNameCell) {
  struct Case {
    const char* name;
    ApplyTarget target;
  };
  // Letter case does not matter here, unlike in ApplyElement, which wants the exact name. The last
  // name is KVAD in Cyrillic letters, which look the same but are other bytes. Its literal is
  // split so that the digit 1 is not read as part of the escape before it.
  const Case cases[] = {
      {"CIRCLE1", ApplyTarget::Element}, {"KVAD2", ApplyTarget::Element},  {"MARK1", ApplyTarget::Element},
      {"OVAL3", ApplyTarget::Element},   {"PEREXOD1", ApplyTarget::Element}, {"perexod1", ApplyTarget::Element},
      {"ARROW7", ApplyTarget::Arc},      {"RabForm", ApplyTarget::WorkArea}, {"", ApplyTarget::None},
      {"Fishka1", ApplyTarget::None},    {"\xCA\xC2\xC0\xC4" "1", ApplyTarget::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyTargetOf(c.name), c.target) << c.name;
}

TEST(InspectorRows, ColourRowsAndTheProcedureListingText) {
  for (const GridRow& row : ArcRows(TLinia{}))
    EXPECT_EQ(IsColourRow(row.label), row.label == " Color" || row.label == " SellectColor") << row.label;
  // The label has to match whole, with its leading blank and its letter case.
  EXPECT_FALSE(IsColourRow("Color"));
  EXPECT_FALSE(IsColourRow(" color"));
  EXPECT_EQ(ProcedureListingText("OnChange"), "OnChange(NameComponent:TComponent);");
  EXPECT_EQ(ProcedureListingText(""), "(NameComponent:TComponent);");
}

// Each character counts 1 pixel, the ellipsis 1 too.
TEST(FittedProcedureHeader, TheParameterListGivesWayInItsMiddleNeverTheName) {
  const auto widthOf = [](std::string_view text) { return static_cast<int>(text.size()); };
  const std::string header = "Procedure CIRCLE1OnChange(NameComponent:TComponent)";  // 51
  struct Case {
    int width;
    std::string shown;
  };
  // "Procedure CIRCLE1OnChange(" takes 26 characters, the closing bracket and the ellipsis 2 more,
  // so 28 is the least width that fits. The rest is shared between both ends of the list: 40
  // leaves 12, six from each end. An odd character goes to the front, as the N at 29 shows.
  const Case cases[] = {
      {51, header},
      {200, header},
      {50, "Procedure CIRCLE1OnChange(NameCompone\x85:TComponent)"},
      {40, "Procedure CIRCLE1OnChange(NameCo\x85ponent)"},
      {29, "Procedure CIRCLE1OnChange(N\x85)"},
      {28, "Procedure CIRCLE1OnChange(\x85)"},
      {5, "Procedure CIRCLE1OnChange(\x85)"},  // the name stays whole though the cell cuts it
  };
  for (const Case& c : cases) {
    const std::string shown = FittedProcedureHeader(header, c.width, widthOf);
    EXPECT_EQ(shown, c.shown) << c.width;
    // Below 28 the text is wider than the cell, because the name and brackets are not cut.
    if (c.width >= 28) {
      EXPECT_LE(widthOf(shown), c.width) << c.width;
    }
  }
  // What follows the list stays too; without a list nothing is shortened.
  EXPECT_EQ(FittedProcedureHeader("Procedure P(a, b);", 15, widthOf), "Procedure P(\x85);");
  // The parts that stay take 14 characters and the ellipsis 1, so 16 leaves room for one character
  // of the list and 17 for two.
  EXPECT_EQ(FittedProcedureHeader("Procedure P(a, b);", 16, widthOf), "Procedure P(a\x85);");
  EXPECT_EQ(FittedProcedureHeader("Procedure P(a, b);", 17, widthOf), "Procedure P(a\x85" "b);");
  EXPECT_EQ(FittedProcedureHeader("Procedure VeryLongName", 5, widthOf), "Procedure VeryLongName");
  EXPECT_EQ(FittedProcedureHeader("Procedure P()", 5, widthOf), "Procedure P()");
  EXPECT_EQ(FittedProcedureHeader("", 0, widthOf), "");
}

}  // namespace
}  // namespace kaldo
