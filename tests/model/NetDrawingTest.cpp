#include "model/NetDrawing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "RecordingSurface.h"
#include "model/Net.h"
#include "model/NetTexts.h"

namespace kaldo {
namespace {

constexpr Colour kBlue = 0xFF0000;
constexpr Colour kRed = 0x0000FF;

TimageS* Place(Net& net, std::string_view kind, int x, int y) {
  const std::string name = net.NextName(kind);
  TimageS* element = net.CreateElement(name, x, y, true, false);
  net.LoadPicture(kind, name);
  return element;
}

TLinia* Join(Net& net, const TimageS* tail, const TimageS* head) {
  return net.CreateArc(net.NextName(kArrow), TToshki{tail->Name, head->Name}, kRed, kBlue, true, 2);
}

// The calls that begin with one of the words, in order.
std::vector<std::string> Calls(const RecordingSurface& surface, std::initializer_list<const char*> words) {
  std::vector<std::string> kept;
  for (const std::string& call : surface.calls)
    for (const char* word : words)
      if (call.rfind(std::string(word) + " ", 0) == 0) kept.push_back(call);
  return kept;
}

// CIRCLE1 -> PEREXOD1 -> OVAL1, a deleted CIRCLE2 and a hidden arc, as an edited net has them.
struct EditedNet {
  Net net;
  TimageS* circle = Place(net, kCircle, 10, 100);
  TimageS* perexod = Place(net, kPerexod, 100, 90);
  TimageS* oval = Place(net, kOval, 200, 100);
  TimageS* deleted = Place(net, kCircle, 300, 300);
  TLinia* first = Join(net, circle, perexod);
  TLinia* second = Join(net, perexod, oval);
  TLinia* hidden = Join(net, oval, deleted);
  EditedNet() {
    net.HideArc(*hidden);
    net.HideElement(*deleted);
  }
};

TEST(NetDrawing, ArcsFromTheEndThenPicturesInListOrderThenNames) {
  EditedNet fixture;
  RecordingSurface surface;
  DrawNet(fixture.net, surface, NetDrawing{true, ArcSelection::Shown});
  // Three strokes per arc, the later arc first; nothing of the hidden arc.
  const std::vector<std::string> lines = Calls(surface, {"line"});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "line 102 112 215 110");  // ARROW2 from PEREXOD1's centre to OVAL1's
  EXPECT_EQ(lines[3], "line 24 114 102 112");   // ARROW1 from CIRCLE1's centre to PEREXOD1's
  const std::vector<std::string> pictures = {"picture CIRCLE 10 100 38 128", "picture PEREXOD 100 90 104 135",
                                             "picture OVAL 200 100 230 120"};
  EXPECT_EQ(Calls(surface, {"picture"}), pictures);
  const std::vector<std::string> names = {"centred CIRCLE1 24 130", "centred PEREXOD1 102 137",
                                          "centred OVAL1 215 122"};
  EXPECT_EQ(Calls(surface, {"centred"}), names);
  // The kinds of calls follow each other: every stroke before the first picture, every picture
  // before the first name.
  std::string kinds;
  for (const std::string& call : surface.calls)
    if (call.rfind("line", 0) == 0 || call.rfind("picture", 0) == 0 || call.rfind("centred", 0) == 0)
      if (kinds.empty() || kinds.back() != call[0]) kinds += call[0];
  EXPECT_EQ(kinds, "lpc");
  // The arcs' centres are stored as the working area's hit test reads them.
  EXPECT_EQ((ArcCentres{fixture.first->PosiciiX1, fixture.first->PosiciiY1, fixture.first->PosiciiX2,
                        fixture.first->PosiciiY2}),
            (ArcCentres{24, 114, 102, 112}));
}

TEST(NetDrawing, NamesOnlyWhenAskedAndTheSelectionOnlyWhenShown) {
  struct Case {
    const char* what;
    NetDrawing drawing;
    int names;
    Colour selectedArcPen;
  };
  const Case cases[] = {
      {"the working area", {true, ArcSelection::Shown}, 3, kRed},
      {"a picture with names", {true, ArcSelection::Left}, 3, kBlue},
      {"a picture without names", {false, ArcSelection::Left}, 0, kBlue},
  };
  for (const Case& c : cases) {
    EditedNet fixture;
    fixture.second->Down = true;  // ARROW2 selected: drawn first
    RecordingSurface surface;
    DrawNet(fixture.net, surface, c.drawing);
    EXPECT_EQ(surface.CountOf("centred"), c.names) << c.what;
    ASSERT_FALSE(surface.calls.empty()) << c.what;
    EXPECT_EQ(surface.calls[0], "pen " + std::to_string(int(c.selectedArcPen)) + " 2") << c.what;
    EXPECT_TRUE(fixture.second->Down) << c.what << ": drawing leaves the selection as it was";
  }
}

// Text is measured as 7 pixels a character and 13 high.
ExtentSurface::TextSize Measure(const std::string& text) { return {7 * int(text.size()), 13}; }

TEST(NetDrawing, TheExtentHoldsEveryPictureStrokeAndName) {
  struct Case {
    const char* what;
    NetDrawing drawing;
    TRect extent;
  };
  // CIRCLE1 (10, 100) 28 x 28, PEREXOD1 (100, 90) 4 x 45, OVAL1 (200, 100) 30 x 20; the arcs'
  // strokes lie between the centres, their pens reach 2 pixels beyond. Each name is centred
  // under its element, 2 pixels below it, and reaches a pixel beyond its measure: "CIRCLE1"
  // (49 wide) from 24 - 24, "OVAL1" (35) to 215 - 17 + 35, "PEREXOD1" down to 137 + 13.
  const Case cases[] = {
      {"without names", {false, ArcSelection::Left}, {10, 90, 230, 135}},
      {"with names", {true, ArcSelection::Left}, {-1, 90, 234, 151}},
  };
  for (const Case& c : cases) {
    EditedNet fixture;
    ExtentSurface extent(Measure);
    DrawNet(fixture.net, extent, c.drawing);
    ASSERT_TRUE(extent.Extent().has_value()) << c.what;
    EXPECT_EQ(*extent.Extent(), c.extent) << c.what;
  }
}

TEST(NetDrawing, TheExtentOfStrokesWithTheirPens) {
  struct Case {
    const char* what;
    int penWidth;
    Colour colour;
    std::optional<TRect> extent;
  };
  const Case cases[] = {
      {"a pen 1 wide reaches one pixel beyond", 1, kRed, TRect{9, 19, 51, 41}},
      {"a pen 6 wide reaches 4", 6, kRed, TRect{6, 16, 54, 44}},
      {"a pen that draws nothing", 6, kColourNone, std::nullopt},
  };
  for (const Case& c : cases) {
    ExtentSurface extent(Measure);
    extent.SetPen(c.colour, c.penWidth);
    extent.Line(50, 20, 10, 40);  // either direction
    EXPECT_EQ(extent.Extent(), c.extent) << c.what;
  }
}

TEST(NetDrawing, TheExtentOfNothingIsNoneAndOfTheRangesEndsStaysInIt) {
  Net empty;
  ExtentSurface none(Measure);
  DrawNet(empty, none, NetDrawing{});
  EXPECT_FALSE(none.Extent().has_value());

  // An element a hand-edited file put at the end of the integer range.
  Net far;
  TimageS* element = Place(far, kKvad, 0, 0);
  element->Left = std::numeric_limits<int>::max() - 5;
  element->Top = std::numeric_limits<int>::min();
  ExtentSurface extent(Measure);
  DrawNet(far, extent, NetDrawing{true, ArcSelection::Left});
  ASSERT_TRUE(extent.Extent().has_value());
  EXPECT_EQ(extent.Extent()->right, std::numeric_limits<int>::max());
  EXPECT_EQ(extent.Extent()->top, std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace kaldo
