/*
 * Does the integer arithmetic between window pixels, net coordinates and grid points. Net
 * coordinates are relative to the scroll origin, so the grid functions add the origin, round on
 * the whole surface, and subtract it again. Sums and products that could exceed int are made in 64
 * bits.
 */
#include "model/ViewRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace kaldo {
namespace {

// The multiple of `step` nearest to `value`; a value halfway between two goes to the larger.
std::int64_t NearestMultiple(std::int64_t value, std::int64_t step) {
  // Division truncates towards zero, so negative values are rounded down by hand: -7 with step 5
  // gives -10, and the nearest multiple is then -5.
  const std::int64_t below = (value >= 0 ? value / step : -((-value + step - 1) / step)) * step;
  return value - below >= step - (value - below) ? below + step : below;
}

}  // namespace

int ClampZoom(int zoom) { return std::clamp(zoom, std::begin(kZoomSteps)[0], std::end(kZoomSteps)[-1]); }

int NextZoom(int zoom, bool in) {
  if (in) {
    for (int step : kZoomSteps)
      if (step > zoom) return step;
    return std::end(kZoomSteps)[-1];
  }
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < zoom) return *it;
  return std::begin(kZoomSteps)[0];
}

int ToNet(double windowCoordinate, int zoom) {
  const double pixelCentre = std::floor(windowCoordinate) + 0.5;
  // At 25 percent, window pixel 0 has its centre at 0.5 and shows net pixel 2.
  return static_cast<int>(std::floor(pixelCentre * kZoomNormal / zoom));
}

int NetExtent(int windowExtent, int zoom) {
  return static_cast<int>((static_cast<std::int64_t>(windowExtent) * kZoomNormal + zoom - 1) / zoom);
}

std::vector<int> GridLines(int first, int extent, int origin, int step, int zoom) {
  std::vector<int> lines;
  if (step <= 0 || extent <= 0 || zoom <= 0) return lines;
  // A step of 10 at 25 percent spans 2.5 window pixels, so it is doubled once to 20.
  std::int64_t spacing = step;
  while (spacing * zoom < std::int64_t{kGridMinScreenGap} * kZoomNormal) spacing *= 2;
  // Surface coordinates of the visible extent; the first line at or after its start.
  const std::int64_t start = std::int64_t{first} + origin;
  const std::int64_t end = start + extent;
  // With spacing 5, a start of 7 gives 10 and a start of -7 gives -5.
  std::int64_t line = start >= 0 ? (start + spacing - 1) / spacing * spacing : -((-start) / spacing * spacing);
  for (; line < end; line += spacing) lines.push_back(static_cast<int>(line - origin));
  return lines;
}

TPoint SnapPlace(TPoint place, int width, int height, TPoint origin, int step) {
  if (step <= 0) return place;
  auto snap = [step](int corner, int size, int originPart) {
    // Corner 3, size 20, step 8: centre 13 snaps to 16, giving corner 6.
    const std::int64_t centre = std::int64_t{corner} + originPart + size / 2;
    return static_cast<int>(NearestMultiple(centre, step) - size / 2 - originPart);
  };
  return {snap(place.x, width, origin.x), snap(place.y, height, origin.y)};
}

}  // namespace kaldo
