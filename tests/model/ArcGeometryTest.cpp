/*
 * Checks how an arc between two elements is turned into a line with an arrowhead, and which points
 * count as hitting it. UpdateAndDraw takes the centres from the elements the arc points to, stores
 * them in the arc and draws up to three strokes, which a recording surface keeps for comparison.
 * ArrowGeometry is also called directly for the arrowhead's points. The hit tests work on such
 * stored centres alone, so they need no elements, and a slow sampling of the segment serves as the
 * reference for ArcHit.
 */
#include "model/ArcGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kaldo {
namespace {

// Records what is drawn so that the strokes can be compared.
class RecordingSurface : public DrawingSurface {
 public:
  // The defaulted comparison lets whole vectors of strokes be compared, so their order and the
  // direction of each line count too.
  struct Stroke {
    int x1, y1, x2, y2;
    bool operator==(const Stroke&) const = default;
  };
  // Each call overwrites the last, so the tests see the pen that was set last.
  void SetPen(Colour colour, int width) override {
    penColour = colour;
    penWidth = width;
  }
  void SetBrush(Colour) override {}
  void Line(int x1, int y1, int x2, int y2) override { strokes.push_back({x1, y1, x2, y2}); }
  void Rectangle(int, int, int, int) override {}
  void Ellipse(int, int, int, int) override {}
  void Text(int, int, const std::string&) override {}
  void Picture(std::string_view, int, int, int, int) override {}

  Colour penColour = 0;
  int penWidth = 0;
  std::vector<Stroke> strokes;
};

// Sets the place and size but no kind, so whatever the arrowhead needs to know about its head
// element must come from these numbers. An arc keeps pointers to its ends, so the result has to be
// held in a variable that outlives the drawing.
TimageS Element(int left, int top, int width, int height) {
  TimageS e;
  e.Left = left;
  e.Top = top;
  e.Width = width;
  e.Height = height;
  return e;
}

TEST(ArcGeometry, HorizontalArcIntoSimplePosition) {
  // The first argument is how far before the head's centre the tip lies: 110 - 14 = 96. The wings
  // start 20 pixels before the centre, at x = 90, and 5 pixels to either side of the line.
  const auto points = ArrowGeometry(14, 10, 50, 110, 50);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->lineEnd, (TPoint{110, 50}));
  EXPECT_EQ(points->wingA, (TPoint{90, 55}));
  EXPECT_EQ(points->wingB, (TPoint{90, 45}));
  EXPECT_EQ(points->tip, (TPoint{96, 50}));
}

TEST(ArcGeometry, CircleToTransitionStoresCentresAndDrawsThreeStrokes) {
  TimageS circle = Element(0, 0, 28, 28);
  TimageS perexod = Element(100, 0, 4, 45);
  TLinia arc;
  arc.Posicii1 = &circle;
  arc.Posicii2 = &perexod;
  arc.Size = 3;
  arc.Color = 0x0000FF;
  RecordingSurface surface;
  UpdateAndDraw(arc, surface);

  // Half the size is taken in whole numbers: the transition's centre is 100 + 4 / 2 = 102 and 45 /
  // 2 = 22.
  EXPECT_EQ((ArcCentres{arc.PosiciiX1, arc.PosiciiY1, arc.PosiciiX2, arc.PosiciiY2}),
            (ArcCentres{14, 14, 102, 22}));
  EXPECT_EQ(surface.penWidth, 3);
  EXPECT_EQ(surface.penColour, 0x0000FFu);
  // Direction (88, 8) / 88.3629...: the tip 2 pixels and the wings 20 pixels before the centre.
  const std::vector<RecordingSurface::Stroke> expected = {
      {14, 14, 102, 22},  // line, end rounded up
      {81, 25, 101, 22},  // wing A (81.63.., 25.17..) down; tip (100.007.., 21.818..) up
      {82, 15, 101, 22},  // wing B (82.53.., 15.21..)
  };
  EXPECT_EQ(surface.strokes, expected);
}

TEST(ArcGeometry, ArrowheadLengthFollowsHeadWidth) {
  // Horizontal arcs from the left into each kind of head: the head is 20 - inset pixels long.
  struct Case {
    const char* kind;
    int width;
    int height;
    int length;
  };
  // The inset is half the head's width, so OVAL gives 20 - 30 / 2 = 5 and PEREXOD 20 - 4 / 2 = 18.
  const Case cases[] = {{"KVAD", 28, 29, 6}, {"CIRCLE", 28, 28, 6}, {"OVAL", 30, 20, 5},
                        {"MARK", 20, 21, 10}, {"PEREXOD", 4, 45, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TimageS tail = Element(0, 100 - 14, 28, 28);
    // Subtracting the same truncated half puts the centre at y = 100 for odd heights too: for 45
    // the top is 78, and 78 + 22 = 100. Otherwise the arc would slope and the lengths would no
    // longer be exact.
    TimageS head = Element(300, 100 - c.height / 2, c.width, c.height);
    TLinia arc;
    arc.Posicii1 = &tail;
    arc.Posicii2 = &head;
    RecordingSurface surface;
    UpdateAndDraw(arc, surface);
    // This has to stop the test on failure, since the strokes are indexed below.
    ASSERT_EQ(surface.strokes.size(), 3u);
    const auto& wing = surface.strokes[1];
    EXPECT_EQ(wing.x2 - wing.x1, c.length);
    EXPECT_EQ(std::abs(surface.strokes[1].y1 - surface.strokes[2].y1), 10);  // 10 wide
    EXPECT_EQ(wing.x2, head.Left);  // the tip touches the head's left edge
  }
}

TEST(ArcGeometry, SelectedArcUsesSelectColour) {
  TimageS a = Element(0, 0, 28, 28);
  TimageS b = Element(100, 0, 28, 28);
  TLinia arc;
  arc.Posicii1 = &a;
  arc.Posicii2 = &b;
  arc.Color = 0x000000;
  arc.SellectColor = 0x0000FF;
  arc.Down = true;
  RecordingSurface surface;
  UpdateAndDraw(arc, surface);
  EXPECT_EQ(surface.penColour, 0x0000FFu);
}

TEST(ArcGeometry, NothingDrawnOrStoredWithoutBothEndsHiddenOrCoinciding) {
  TimageS a = Element(0, 0, 28, 28);
  TimageS b = Element(100, 0, 28, 28);
  struct Case {
    const char* what;
    TimageS* tail;
    TimageS* head;
    bool visible;
  };
  const Case cases[] = {{"no head", &a, nullptr, true},
                        {"no tail", nullptr, &b, true},
                        {"hidden", &a, &b, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLinia arc;
    arc.Posicii1 = c.tail;
    arc.Posicii2 = c.head;
    arc.Visible = c.visible;
    // A marker that differs from the tail's real centre, 14, so an early store would show.
    arc.PosiciiX1 = 7;
    RecordingSurface surface;
    UpdateAndDraw(arc, surface);
    EXPECT_TRUE(surface.strokes.empty());
    EXPECT_EQ(arc.PosiciiX1, 7);
  }
  // With both ends on one element the length is zero and the arrow has no direction.
  TLinia same;
  same.Posicii1 = &a;
  same.Posicii2 = &a;
  RecordingSurface surface;
  UpdateAndDraw(same, surface);
  EXPECT_TRUE(surface.strokes.empty());
  EXPECT_EQ(same.PosiciiX1, 14);  // centres are stored even though nothing can be drawn
}

TEST(ArcGeometry, DraggedHeadMovesTheArrowAtNextDrawing) {
  TimageS a = Element(0, 0, 28, 28);
  TimageS b = Element(100, 0, 28, 28);
  TLinia arc;
  arc.Posicii1 = &a;
  arc.Posicii2 = &b;
  RecordingSurface first;
  UpdateAndDraw(arc, first);
  b.Left = 200;
  // A fresh surface is needed, or strokes[1] would still be the first drawing's wing.
  RecordingSurface second;
  UpdateAndDraw(arc, second);
  // The centres are read from the elements again at each drawing: 200 + 14 = 214, and the tip is
  // 14 pixels before that.
  EXPECT_EQ(arc.PosiciiX2, 214);
  EXPECT_EQ(second.strokes[1].x2, 200);
}

TEST(ArcGeometry, ElementsAtTheEndOfTheIntegerRange) {
  // The tail's centre would be 4 past the largest integer and is held at it. The vertical distance
  // between the centres is 2147483648, one more than an int holds, so the direction can't be
  // worked out in int.
  TimageS tail = Element(2147483647 - 10, 0, 28, 28);
  TimageS head = Element(2147483647 - 300, -2147483647 - 1, 28, 28);
  TLinia arc;
  arc.Posicii1 = &tail;
  arc.Posicii2 = &head;
  RecordingSurface surface;
  UpdateAndDraw(arc, surface);
  EXPECT_EQ((ArcCentres{arc.PosiciiX1, arc.PosiciiY1, arc.PosiciiX2, arc.PosiciiY2}),
            (ArcCentres{2147483647, 14, 2147483647 - 286, -2147483647 + 13}));
  EXPECT_EQ(surface.strokes.size(), 3u);
  // A wing beyond the range's end stays at the end.
  const auto points = ArrowGeometry(14, 2147483647, 0, 2147483647, 100);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->wingB.x, 2147483647);
  EXPECT_EQ(points->wingA.x, 2147483647 - 5);
}

TEST(ArcHit, ToleranceBySize) {
  // Sizes 1 to 3 are their own tolerance, and from 4 on it is half the size rounded down, so size
  // 3 reaches further than size 4.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 2},
                                       {6, 3}, {7, 3}, {8, 4}, {9, 4}};
  for (auto [size, tolerance] : cases) EXPECT_EQ(ArcHitTolerance(size), tolerance) << size;
}

TEST(ArcHit, PointsNearTheCentreLine) {
  const ArcCentres horizontal{10, 50, 110, 50};
  struct Case {
    int x, y, size;
    bool hit;
  };
  // The tolerance also applies past the ends: with size 2 the arc from x = 10 is hit at 8 but not
  // at 7.
  const Case cases[] = {
      {60, 52, 2, true},  {60, 53, 2, false}, {60, 48, 2, true}, {60, 47, 2, false},
      {60, 53, 6, true},  {60, 54, 6, false}, {8, 50, 2, true},  {7, 50, 2, false},
      {112, 50, 2, true}, {113, 50, 2, false}, {60, 50, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArcHit(c.x, c.y, c.size, horizontal), c.hit) << c.x << "," << c.y << " size " << c.size;
  EXPECT_FALSE(ArcHit(0, 0, 9, ArcCentres{}));  // never drawn: centres (0,0,0,0)
  EXPECT_TRUE(ArcHit(40, 42, 2, ArcCentres{10, 10, 70, 70}));  // diagonal within the box
  // The line meets the corner (42, 42) of the square around this point, but the samples next to it
  // lie at about 41.82 and 42.53 on both axes, so neither falls inside. An exact distance test
  // would answer differently.
  EXPECT_FALSE(ArcHit(40, 44, 2, ArcCentres{10, 10, 70, 70}));
}

// Every sample of the segment, one pixel apart, as the hit rule states it.
bool HitBySampling(int x, int y, int size, const ArcCentres& s) {
  // Widening before the subtraction keeps far-apart ends from overflowing int.
  const double dx = static_cast<double>(s.x2) - s.x1;
  const double dy = static_cast<double>(s.y2) - s.y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) return false;
  const int t = ArcHitTolerance(size);
  // The far end is sampled only when the length is whole: from (50, 50) to (51, 51) the last
  // sample is about (50.71, 50.71). Reversing a segment can therefore change the answer near its
  // ends.
  for (long k = 0; k <= static_cast<long>(std::floor(d)); ++k) {
    const double sx = s.x1 + k * dx / d;
    const double sy = s.y1 + k * dy / d;
    if (x - t <= sx && sx <= x + t && y - t <= sy && sy <= y + t) return true;
  }
  return false;
}

TEST(ArcHit, SameAnswerAsEverySampleOfTheSegment) {
  // Segments in every direction, points on, near and off them, at the ends and past them.
  const ArcCentres segments[] = {{10, 50, 110, 50}, {110, 50, 10, 50}, {40, 10, 40, 90}, {40, 90, 40, 10},
                                 {14, 14, 102, 22}, {102, 22, 14, 14}, {0, 0, 3, 97},  {50, 50, 51, 51},
                                 {5, 80, 90, 3},    {-20, -5, 30, 60}};
  for (const ArcCentres& segment : segments) {
    for (int size : {1, 2, 3, 6, 9}) {
      for (int x = -30; x <= 120; x += 1) {
        for (int y = -10; y <= 100; y += 3) {
          // Stops at the first difference, as a broken rule could otherwise report many thousands
          // of points.
          ASSERT_EQ(ArcHit(x, y, size, segment), HitBySampling(x, y, size, segment))
              << x << "," << y << " size " << size << " segment " << segment.x1 << "," << segment.y1 << "-"
              << segment.x2 << "," << segment.y2;
        }
      }
    }
  }
}

TEST(ArcHit, SegmentsBetweenFarOffElements) {
  // A model file may place elements anywhere in the integer range.
  const ArcCentres far{0, 0, 2000000000, 0};
  EXPECT_TRUE(ArcHit(1999999999, 2, 2, far));
  EXPECT_FALSE(ArcHit(1999999999, 3, 2, far));
  EXPECT_FALSE(ArcHit(2000000003, 0, 2, far));
  // The ends differ by 4294967294 on each axis, which doesn't fit an int.
  const ArcCentres across{-2147483647, -2147483647, 2147483647, 2147483647};
  EXPECT_TRUE(ArcHit(0, 1, 2, across));
  EXPECT_FALSE(ArcHit(0, 5, 2, across));
}

}  // namespace
}  // namespace kaldo
