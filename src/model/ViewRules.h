#pragma once
// How the working area shows the net: the zoom (a view setting, never stored in the model), the
// grid under the net and snapping to it. The net keeps its own coordinates at every zoom: a
// point of the window is turned into net coordinates first, and every hit test and edit works
// on those.
#include <string>
#include <vector>

#include "model/Net.h"

namespace kaldo {

// The zoom steps of Ctrl+Plus and Ctrl+Minus, in percent; 100 is the net's own size.
inline constexpr int kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
inline constexpr int kZoomNormal = 100;

// The next step up (in) or down from `zoom`; a zoom between two steps goes to the nearer one in
// that direction, and the ends stay where they are.
int NextZoom(int zoom, bool in);
// `zoom` kept within the first and last step.
int ClampZoom(int zoom);

// A window coordinate at that zoom in net coordinates: the net pixel under the centre of the
// window pixel that holds the coordinate (zoomed out, a window pixel covers several net pixels).
int ToNet(double windowCoordinate, int zoom);
// How many net pixels a window extent shows at that zoom (rounded up).
int NetExtent(int windowExtent, int zoom);

// Where the grid lines of that step lie in net coordinates, for the visible extent starting at
// `first` (net coordinates) when the positions are measured from `origin` (the scroll position):
// the lines are fixed on the whole surface, so that scrolling does not move them against the net.
// Lines that would lie closer than kGridMinScreenGap window pixels at that zoom are thinned to
// every second, fourth, … line.
inline constexpr int kGridMinScreenGap = 4;
std::vector<int> GridLines(int first, int extent, int origin, int step, int zoom);

// The top-left corner an element of that size gets when its centre snaps to the nearest grid
// point of the surface; `place` and the result are in net coordinates measured from `origin`.
TPoint SnapPlace(TPoint place, int width, int height, TPoint origin, int step);

}  // namespace kaldo
