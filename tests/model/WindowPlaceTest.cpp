// Saved window places: kept when the title bar's grip is on a screen, moved back the least
// distance when it is not.
#include <gtest/gtest.h>

#include "model/WindowPlace.h"

namespace kaldo {
namespace {

TEST(WindowPlace, TheTitleStripIsKeptOnAnAvailableArea) {
  const WindowRect one{0, 0, 1600, 1000};
  // Two screens side by side, the right one lower and with a panel along its top.
  const std::vector<WindowRect> two = {{0, 0, 1600, 1000}, {1600, 40, 1280, 984}};
  const WindowGrip title{100, 24};
  const WindowGrip menus{260, 60};  // the main window: title bar and menu row, the menu buttons' width
  struct Case {
    const char* what;
    WindowRect frame;
    WindowGrip grip;
    std::vector<WindowRect> screens;
    WindowRect placed;
  };
  const Case cases[] = {
      {"inside", {275, 175, 654, 387}, title, {one}, {275, 175, 654, 387}},
      {"at the corner", {0, 0, 1600, 125}, menus, {one}, {0, 0, 1600, 125}},
      {"the rest may hang below", {100, 990, 400, 300}, {100, 10}, {one}, {100, 990, 400, 300}},
      {"the rest may hang off the right", {1450, 100, 400, 300}, title, {one}, {1450, 100, 400, 300}},
      {"title above the screen", {2, -500, 1000, 125}, menus, {one}, {2, 0, 1000, 125}},
      {"title half above", {300, -10, 400, 300}, title, {one}, {300, 0, 400, 300}},
      {"title just below the bottom", {100, 980, 400, 300}, title, {one}, {100, 976, 400, 300}},
      {"too little of the title on the right", {1550, 100, 400, 300}, title, {one}, {1500, 100, 400, 300}},
      {"menu buttons off the left", {-100, 4, 1000, 125}, menus, {one}, {0, 4, 1000, 125}},
      {"far left and above", {-3000, -3000, 400, 300}, title, {one}, {0, 0, 400, 300}},
      {"narrower than its grip", {1590, 10, 50, 30}, title, {one}, {1550, 10, 50, 30}},
      {"grip taller than the window", {10, -5, 200, 30}, menus, {one}, {10, 0, 200, 30}},
      {"across two screens", {1550, 100, 500, 300}, title, two, {1550, 100, 500, 300}},
      {"in the panel of the right screen", {1700, 20, 500, 300}, title, two, {1700, 40, 500, 300}},
      {"beyond the right screen: the nearest", {4000, 500, 500, 300}, title, two, {2780, 500, 500, 300}},
      {"below both screens", {100, 3000, 500, 300}, title, two, {100, 976, 500, 300}},
      {"no screen known", {-9000, -9000, 10, 10}, title, {}, {-9000, -9000, 10, 10}},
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
