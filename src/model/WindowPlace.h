#pragma once
// Where a window goes when its saved place would leave it out of reach: a window manager lets a
// window be dragged by its title bar only, and the main window's menus are in its first row, so
// that strip must lie on the screen. Screens are given by their available areas (the screen
// without task bars and panels).
#include <vector>

namespace kaldo {

// A rectangle in screen pixels.
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The outer bounds `frame` unchanged when its top strip of `gripHeight` pixels (its title bar,
// and for the main window the menu row below it) lies whole within the available areas.
// Otherwise the window is moved, keeping its size, into the area that holds most of that strip
// (the nearest one when none holds any of it): as little as it takes for the strip to lie inside,
// or to the area's left edge when the window is wider than the area, or to its top edge when the
// area is lower than the strip. Without any area the frame is unchanged.
WindowRect PlaceOnScreen(const WindowRect& frame, int gripHeight, const std::vector<WindowRect>& available);

}  // namespace kaldo
