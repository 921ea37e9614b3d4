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

// What of a window's top-left must lie on a screen for the user to reach it: its title bar's
// height (and for the main window the menu row below it), and a width from its left edge (enough
// of the title bar to drag it by; for the main window the menu buttons). A window narrower or
// lower than that needs all of its own.
struct WindowGrip {
  int width = 0;
  int height = 0;
};

// The outer bounds `frame` unchanged when its grip lies whole within the available areas. The rest
// of the window may hang off a screen's edge, as the user may have dragged it. Otherwise the
// window is moved, keeping its size, into the area that holds most of the grip (the nearest one
// when none holds any of it), as little as it takes for the grip to lie inside. Without any area
// the frame is unchanged.
WindowRect PlaceOnScreen(const WindowRect& frame, WindowGrip grip, const std::vector<WindowRect>& available);

}  // namespace kaldo
