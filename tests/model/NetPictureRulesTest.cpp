/*
 * These tests check the picture of a net by letting DrawNetPicture draw on a RecordingSurface,
 * which logs each call as text with its numbers. The arcs drive the drawing: they are taken from
 * the last to the first, and each draws its own strokes and then its tail and head elements. An
 * element therefore appears once for every drawn arc it belongs to, and not at all without one.
 * Arcs use their own colour and Size, while elements take brush and pen from the NetPictureStyle.
 */
#include "model/NetPictureRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Net.h"
#include "RecordingSurface.h"

namespace kaldo {
namespace {

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
// Red is in the lowest byte, so the log shows this colour as 255.
constexpr Colour kRed = 0x0000FF;
constexpr NetPictureStyle kStyle{kWhite, kBlack, 2};

// The size is set directly, so the expected coordinates follow from the test's own numbers. The
// name must be new and well formed: CreateElement returns null for an empty one and throws for a
// used or malformed one.
TimageS* Element(Net& net, const std::string& name, int x, int y, int w, int h) {
  TimageS* e = net.CreateElement(name, x, y, true, false);
  e->Width = w;
  e->Height = h;
  return e;
}

// Both ends must exist already, because CreateArc looks them up at once and leaves an end unset
// when nothing matches. Red is the selection colour and black the arc's own, so the log tells
// which was used.
TLinia* Arc(Net& net, const std::string& name, const std::string& tail, const std::string& head,
            int size = 2) {
  return net.CreateArc(name, TToshki{tail, head}, kRed, kBlack, true, size);
}

// CIRCLE1 -> PEREXOD1 -> OVAL1, an isolated CIRCLE2 and MARK1 -> PEREXOD1.
struct EdgeCaseNet {
  Net net;
  EdgeCaseNet() {
    Element(net, "CIRCLE1", 10, 100, 28, 28);
    Element(net, "PEREXOD1", 100, 90, 4, 45);
    Element(net, "OVAL1", 200, 100, 30, 30);
    Element(net, "CIRCLE2", 300, 300, 28, 28);
    Element(net, "MARK1", 100, 10, 20, 20);
    Arc(net, "ARROW1", "CIRCLE1", "PEREXOD1");
    Arc(net, "ARROW2", "PEREXOD1", "OVAL1");
    Arc(net, "ARROW3", "MARK1", "PEREXOD1");
  }
};

// ARROW3 would come first in the backward order, but its tail is a MARK, so the picture starts
// with ARROW2.
TEST(NetPictureRulesTest, DrawsArcsFromTheEndEachWithItsTailAndHead) {
  EdgeCaseNet fixture;
  RecordingSurface surface;
  DrawNetPicture(fixture.net, surface, kStyle);

  // Two arcs of three strokes each: the arc from MARK1 is left out.
  EXPECT_EQ(surface.CountOf("line"), 6);
  const std::vector<std::string> expected = {
      "rect 100 90 104 135",     // ARROW2's tail PEREXOD1
      "ellipse 200 100 230 130", // ARROW2's head OVAL1
      "ellipse 10 100 38 128",   // ARROW1's tail CIRCLE1
      "rect 100 90 104 135",     // ARROW1's head PEREXOD1, drawn a second time
  };
  EXPECT_EQ(surface.Shapes(), expected);
  for (const auto& c : surface.calls) {
    // Any shape of CIRCLE2 would begin at its corner (300, 300), so the absence of that pair in
    // every call shows it was not drawn.
    EXPECT_EQ(c.find("300 300"), std::string::npos) << "CIRCLE2 drawn: " << c;
    EXPECT_EQ(c.find("100 10 120 30"), std::string::npos) << "MARK1 drawn: " << c;
  }
}

// Arc before elements matters because later calls paint over earlier ones: the strokes run to the
// centres, and the shapes then cover their ends.
TEST(NetPictureRulesTest, EachArcComesBeforeItsElementsAndElementsTakeTheStyle) {
  EdgeCaseNet fixture;
  RecordingSurface surface;
  DrawNetPicture(fixture.net, surface, NetPictureStyle{kRed, kWhite, 5});
  // ARROW2 is first: its three strokes, then brush, pen and the shape of its tail.
  ASSERT_GE(surface.calls.size(), 8u);
  EXPECT_EQ(surface.calls[0], "pen 0 2");  // the arc's own colour and Size
  // The line joins the centres: PEREXOD1 at (100 + 4/2, 90 + 45/2) = (102, 112), with 45/2 cut to
  // 22, and OVAL1 at (215, 115).
  EXPECT_EQ(surface.calls[1].rfind("line 102 112 215 115", 0), 0u) << surface.calls[1];
  EXPECT_EQ(surface.calls[4], "brush 255");
  EXPECT_EQ(surface.calls[5], "pen 16777215 5");
  EXPECT_EQ(surface.calls[6], "rect 100 90 104 135");
}

TEST(NetPictureRulesTest, ArcPenWidthFollowsTheArcsSize) {
  Net net;
  Element(net, "CIRCLE1", 0, 0, 28, 28);
  Element(net, "PEREXOD1", 100, 0, 4, 45);
  Arc(net, "ARROW1", "CIRCLE1", "PEREXOD1", 7);
  RecordingSurface surface;
  DrawNetPicture(net, surface, kStyle);
  ASSERT_FALSE(surface.calls.empty());
  EXPECT_EQ(surface.calls[0], "pen 0 7");
  // The worked arc: centres (14, 14) and (102, 22).
  EXPECT_EQ(surface.calls[1], "line 14 14 102 22");
}

// Width and height differ by one pixel, so a square drawn from a single size would fail: 40 + 28 =
// 68, but 60 + 29 = 89. The shape is at index 0 because the tail is drawn before the head.
TEST(NetPictureRulesTest, ResolutionPositionIsDrawnAtItsOwnSize) {
  Net net;
  Element(net, "KVAD1", 40, 60, 28, 29);
  Element(net, "PEREXOD1", 140, 60, 4, 45);
  Arc(net, "ARROW1", "KVAD1", "PEREXOD1");
  RecordingSurface surface;
  DrawNetPicture(net, surface, kStyle);
  ASSERT_FALSE(surface.Shapes().empty());
  EXPECT_EQ(surface.Shapes()[0], "rect 40 60 68 89");  // 28 wide, 29 high
}

// Drawing clears Down on every arc, including ARROW3, which is not drawn itself. The arcs then
// appear in their own black.
TEST(NetPictureRulesTest, NoArcStaysSelectedAndSelectedArcsAreDrawnInTheirColour) {
  EdgeCaseNet fixture;
  for (const NetObject& o : fixture.net.NetList())
    if (auto* arc = std::get_if<TLinia*>(&o)) (*arc)->Down = true;
  RecordingSurface surface;
  DrawNetPicture(fixture.net, surface, kStyle);
  for (const NetObject& o : fixture.net.NetList()) {
    if (auto* arc = std::get_if<TLinia*>(&o)) {
      EXPECT_FALSE((*arc)->Down) << (*arc)->Name;
    }
  }
  // kStyle holds white and black only, so a red pen could come from nothing but an arc's selection
  // colour.
  EXPECT_EQ(surface.CountOf("pen " + std::to_string(kRed)), 0);  // never the selection colour
}

// The stored centres are each 50 too large: 64 for 14, 152 for 102 and 72 for 22. Drawing must
// work them out again from the elements and write them back to the arc, not trust what it finds
// there.
TEST(NetPictureRulesTest, CentresFollowTheElementsEvenBeforeTheWorkAreaRepainted) {
  Net net;
  Element(net, "CIRCLE1", 0, 0, 28, 28);
  Element(net, "PEREXOD1", 100, 0, 4, 45);
  TLinia* arc = Arc(net, "ARROW1", "CIRCLE1", "PEREXOD1");
  // Centres stored by a painting before the working area was scrolled by (50, 50).
  arc->PosiciiX1 = 64; arc->PosiciiY1 = 64; arc->PosiciiX2 = 152; arc->PosiciiY2 = 72;
  RecordingSurface surface;
  DrawNetPicture(net, surface, kStyle);
  EXPECT_EQ(surface.calls[1], "line 14 14 102 22");
  EXPECT_EQ(arc->PosiciiX1, 14);
  EXPECT_EQ(arc->PosiciiX2, 102);
}

// Both pairs of elements are visible, yet not even a pen call is logged: an arc that cannot be
// drawn takes its elements out of the picture too.
TEST(NetPictureRulesTest, HiddenArcsAndArcsWithAnUnsetEndDrawNothing) {
  Net net;
  Element(net, "CIRCLE1", 0, 0, 28, 28);
  Element(net, "PEREXOD1", 100, 0, 4, 45);
  TimageS* circle2 = Element(net, "CIRCLE2", 0, 100, 28, 28);
  Element(net, "PEREXOD2", 100, 100, 4, 45);
  TLinia* hidden = Arc(net, "ARROW1", "CIRCLE1", "PEREXOD1");
  net.HideArc(*hidden);
  TLinia* loose = Arc(net, "ARROW2", "CIRCLE2", "PEREXOD2");
  net.SetArcEnds(*loose, circle2, nullptr);
  RecordingSurface surface;
  DrawNetPicture(net, surface, kStyle);
  EXPECT_TRUE(surface.calls.empty());
}

// Only the flag is changed, not HideElement called, so the element keeps its position and the arc
// its end. The visible head must still be drawn.
TEST(NetPictureRulesTest, HiddenElementAtTheEndOfAVisibleArcIsNotDrawn) {
  Net net;
  TimageS* circle = Element(net, "CIRCLE1", 0, 0, 28, 28);
  Element(net, "PEREXOD1", 100, 0, 4, 45);
  Arc(net, "ARROW1", "CIRCLE1", "PEREXOD1");
  circle->Visible = false;  // a damaged file may leave such an arc behind
  RecordingSurface surface;
  DrawNetPicture(net, surface, kStyle);
  const std::vector<std::string> expected = {"rect 100 0 104 45"};
  EXPECT_EQ(surface.Shapes(), expected);
}

// The three values all differ, so a mix-up of fields would show. Note that
// ColorPen_DefaultObjectRis feeds the brush, and ColorLinia_DefObjectRis the pen.
TEST(NetPictureRulesTest, StyleComesFromTheSettings) {
  TSettings settings;
  settings.ColorPen_DefaultObjectRis = kWhite;
  settings.ColorLinia_DefObjectRis = kRed;
  settings.SizePen_DefaulrObjectRis = 3;
  const NetPictureStyle style = NetPictureStyleOf(settings);
  EXPECT_EQ(style.elementBrush, kWhite);
  EXPECT_EQ(style.elementPen, kRed);
  EXPECT_EQ(style.elementPenWidth, 3);
}

}  // namespace
}  // namespace kaldo
