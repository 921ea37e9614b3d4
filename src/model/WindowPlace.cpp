#include "model/WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kaldo {

namespace {

std::int64_t Overlap(const WindowRect& a, const WindowRect& b) {
  const std::int64_t width =
      std::min<std::int64_t>(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width) - std::max(a.left, b.left);
  const std::int64_t height =
      std::min<std::int64_t>(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance between the centres, for the area nearest a strip that no area holds.
std::int64_t Distance(const WindowRect& a, const WindowRect& b) {
  const std::int64_t dx = (std::int64_t{a.left} * 2 + a.width) - (std::int64_t{b.left} * 2 + b.width);
  const std::int64_t dy = (std::int64_t{a.top} * 2 + a.height) - (std::int64_t{b.top} * 2 + b.height);
  return dx * dx + dy * dy;
}

// Within [low, low + length - size], or at low when size does not fit.
int Fit(int position, int size, int low, int length) {
  if (size >= length) return low;
  return std::clamp(position, low, low + length - size);
}

}  // namespace

WindowRect PlaceOnScreen(const WindowRect& frame, WindowGrip grip, const std::vector<WindowRect>& available) {
  if (available.empty()) return frame;
  const WindowRect strip{frame.left, frame.top, std::max(std::min(grip.width, frame.width), 1),
                         std::max(std::min(grip.height, frame.height), 1)};
  // The areas of different screens do not overlap, so the strip is covered when the parts of it
  // they hold add up to the whole.
  std::int64_t covered = 0;
  const WindowRect* best = nullptr;
  std::int64_t bestOverlap = 0;
  for (const WindowRect& area : available) {
    const std::int64_t overlap = Overlap(strip, area);
    covered += overlap;
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = &area;
    }
  }
  if (covered >= std::int64_t{strip.width} * strip.height) return frame;
  if (best == nullptr) {
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (const WindowRect& area : available) {
      if (const std::int64_t d = Distance(strip, area); d < nearest) {
        nearest = d;
        best = &area;
      }
    }
  }
  WindowRect placed = frame;
  placed.left = Fit(frame.left, strip.width, best->left, best->width);
  placed.top = Fit(frame.top, strip.height, best->top, best->height);
  return placed;
}

}  // namespace kaldo
