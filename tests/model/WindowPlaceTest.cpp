// Saved window places: kept when the title strip is on a screen, moved back the least distance
// when it is not.
#include <gtest/gtest.h>

#include "model/WindowPlace.h"

namespace kaldo {
namespace {

TEST(WindowPlace, TheTitleStripIsKeptOnAnAvailableArea) {
  const WindowRect one{0, 0, 1600, 1000};
  // Two screens side by side, the right one lower and with a panel along its top.
  const std::vector<WindowRect> two = {{0, 0, 1600, 1000}, {1600, 40, 1280, 984}};
  struct Case {
    const char* what;
    WindowRect frame;
    int grip;
    std::vector<WindowRect> screens;
    WindowRect placed;
  };
  const Case cases[] = {
      {"inside", {275, 175, 654, 387}, 24, {one}, {275, 175, 654, 387}},
      {"at the corner", {0, 0, 1600, 125}, 60, {one}, {0, 0, 1600, 125}},
      {"the rest of the window may hang below", {100, 990, 400, 300}, 10, {one}, {100, 990, 400, 300}},
      {"title above the screen", {2, -500, 1000, 125}, 60, {one}, {2, 0, 1000, 125}},
      {"title just below the bottom", {100, 980, 400, 300}, 24, {one}, {100, 976, 400, 300}},
      {"far right", {1500, 100, 400, 300}, 24, {one}, {1200, 100, 400, 300}},
      {"far left and above", {-3000, -3000, 400, 300}, 24, {one}, {0, 0, 400, 300}},
      {"wider than the screen", {-50, 10, 2000, 125}, 60, {one}, {0, 10, 2000, 125}},
      {"grip taller than the window", {10, -5, 200, 30}, 60, {one}, {10, 0, 200, 30}},
      {"across two screens", {1400, 100, 500, 300}, 24, two, {1400, 100, 500, 300}},
      {"in the panel of the right screen", {1700, 20, 500, 300}, 24, two, {1700, 40, 500, 300}},
      {"beyond the right screen: the nearest", {4000, 500, 500, 300}, 24, two, {2380, 500, 500, 300}},
      {"below both screens", {100, 3000, 500, 300}, 24, two, {100, 976, 500, 300}},
      {"no screen known", {-9000, -9000, 10, 10}, 24, {}, {-9000, -9000, 10, 10}},
  };
  for (const Case& c : cases) {
    const WindowRect placed = PlaceOnScreen(c.frame, c.grip, c.screens);
    EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.left << ", " << placed.top;
    // A place once corrected stays where it is.
    EXPECT_EQ(PlaceOnScreen(placed, c.grip, c.screens), placed) << c.what;
  }
}

}  // namespace
}  // namespace kaldo
