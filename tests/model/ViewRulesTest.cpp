/*
 * Checks the arithmetic behind the view and the short texts shown about the net. The zoom, grid
 * and snap functions are plain calculations, so tables of inputs and results cover them. The text
 * functions read a Net built in the test and return Windows-1251 bytes, which are turned into
 * UTF-8 where Cyrillic is compared.
 */
#include "model/ViewRules.h"

#include <gtest/gtest.h>

#include "model/NetTexts.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

TEST(Zoom, StepsInAndOutStopAtTheEnds) {
  struct Case {
    int zoom;
    bool in;
    int next;
  };
  // A zoom between two steps goes to the next step in the direction asked: 110 gives 125 inwards
  // and 100 outwards.
  const Case cases[] = {
      {100, true, 125}, {100, false, 75}, {25, false, 25},  {400, true, 400},
      {110, true, 125}, {110, false, 100}, {30, false, 25}, {390, true, 400},
  };
  for (const Case& c : cases) EXPECT_EQ(NextZoom(c.zoom, c.in), c.next) << c.zoom << (c.in ? " in" : " out");
  EXPECT_EQ(ClampZoom(10), 25);
  EXPECT_EQ(ClampZoom(1000), 400);
  EXPECT_EQ(ClampZoom(110), 110);
}

// A window pixel stands for the net pixel under its centre, negative ones included.
TEST(Zoom, WindowPointsInNetCoordinates) {
  struct Case {
    double window;
    int zoom;
    int net;
  };
  // The window value is first rounded down to a whole pixel, then its centre is scaled and rounded
  // down again. At 400 %, 11.75 becomes 11, and 11.5 / 4 = 2.875 gives 2; scaling 11.75 directly
  // would give 3. For -1, -0.5 / 4 gives -1, where cutting off towards zero would give 0.
  const Case cases[] = {{10, 100, 10}, {10, 25, 42},  {10, 400, 2},   {11.75, 400, 2}, {0.5, 100, 0},
                        {-1, 400, -1}, {-0.25, 25, -2}, {3, 33, 10}, {15, 400, 3},   {16, 400, 4}};
  for (const Case& c : cases) EXPECT_EQ(ToNet(c.window, c.zoom), c.net) << c.window << " at " << c.zoom;
  EXPECT_EQ(NetExtent(600, 100), 600);
  EXPECT_EQ(NetExtent(600, 25), 2400);
  EXPECT_EQ(NetExtent(601, 400), 151);  // rounded up: the last partly shown net pixel counts
}

TEST(Grid, LinesAreFixedOnTheSurfaceAndThinnedWhenDense) {
  // Step 16 at 100 %: the lines at surface multiples of 16, seen from scroll position 10.
  EXPECT_EQ(GridLines(0, 50, 10, 16, 100), (std::vector<int>{6, 22, 38}));
  // The results are net pixels, not window pixels, which is why the thinned lines at 25 % below
  // are 16 apart although they appear 4 apart.
  EXPECT_EQ(GridLines(0, 50, 0, 16, 100), (std::vector<int>{0, 16, 32, 48}));
  // Step 2 at 25 % would be half a window pixel apart: every eighth line is kept (4 pixels).
  EXPECT_EQ(GridLines(0, 40, 0, 2, 25), (std::vector<int>{0, 16, 32}));
  EXPECT_TRUE(GridLines(0, 40, 0, 0, 100).empty());
}

TEST(Grid, SnapMovesTheCentreToTheNearestGridPoint) {
  struct Case {
    TPoint place;
    int width;
    int height;
    TPoint origin;
    int step;
    TPoint snapped;
  };
  // Half sizes are whole numbers, so a height of 45 counts as 22. In the scrolled row the centre
  // 114 lies at 119 on the surface, snaps to 112, and 112 - 5 - 14 gives 93.
  const Case cases[] = {
      {{100, 80}, 28, 28, {0, 0}, 16, {98, 82}},    // centre (114, 94) -> (112, 96)
      {{100, 80}, 4, 45, {0, 0}, 16, {94, 74}},     // centre (102, 102) -> (96, 96)
      {{100, 80}, 28, 28, {5, 0}, 16, {93, 82}},    // the grid stays on the surface when scrolled
      {{-20, -20}, 28, 28, {0, 0}, 16, {-14, -14}}, // centre (-6, -6) -> (0, 0)
      {{10, 10}, 28, 28, {0, 0}, 0, {10, 10}},      // no grid
  };
  for (const Case& c : cases) {
    const TPoint snapped = SnapPlace(c.place, c.width, c.height, c.origin, c.step);
    EXPECT_EQ(snapped, c.snapped) << c.place.x << "," << c.place.y;
  }
}

TEST(NetTexts, TooltipStartsWithTheNameAndStatusSaysWhatIsSelected) {
  Net net;
  TimageS* circle = net.CreateElement(net.NextName(kCircle), 0, 0, true, false);
  net.LoadPicture(kCircle, circle->Name);
  circle->Parametr = 3;
  circle->IndexMain = 2;
  EXPECT_EQ(Cp1251ToUtf8(ElementTooltip(*circle)),
            "CIRCLE1\nПростая позиция\nПараметр: 3\nИндекс: 2\nПроцедура: нет");
  circle->ProcNameOnChange = "Procedure CIRCLE1OnChange(NameComponent:TComponent);";
  EXPECT_EQ(Cp1251ToUtf8(ElementTooltip(*circle)).substr(std::string("CIRCLE1\nПростая позиция\n").size()),
            "Параметр: 3\nИндекс: 2\nПроцедура: Procedure CIRCLE1OnChange(NameComponent:TComponent);");

  TimageS* oval = net.CreateElement(net.NextName(kOval), 50, 0, true, false);
  EXPECT_EQ(Cp1251ToUtf8(SelectionText(net, "OVAL1")), "OVAL1 (Позиция очереди)");
  EXPECT_EQ(SelectionText(net, "RabForm"), "");
  // Down marks an element as selected. With two marked, the count replaces the name, although
  // OVAL1 is still the name passed in.
  circle->Down = true;
  oval->Down = true;
  EXPECT_EQ(Cp1251ToUtf8(SelectionText(net, "OVAL1")), "Выделено элементов: 2");
  EXPECT_EQ(Cp1251ToUtf8(KindCaption("ARROW4")), "Стрелка, дуга");
  EXPECT_EQ(KindCaption("x1"), "");
  EXPECT_EQ(Cp1251ToUtf8(ZoomText(25)), "Масштаб: 25 %");
  EXPECT_EQ(PointerPlaceText({12, -3}), "X: 12  Y: -3");
}

}  // namespace
}  // namespace kaldo
