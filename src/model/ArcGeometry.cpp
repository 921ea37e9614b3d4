#include "model/ArcGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kaldo {

namespace {

// A model file may place an element at the very end of the integer range: its centre is kept
// within the range instead of wrapping round.
int Centre(int start, int extent) {
  const long long centre = static_cast<long long>(start) + extent / 2;
  return static_cast<int>(std::clamp<long long>(centre, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<ArcCentres> CentresOf(const TLinia& arc) {
  const TimageS* tail = arc.Posicii1;
  const TimageS* head = arc.Posicii2;
  if (tail == nullptr || head == nullptr) return std::nullopt;
  return ArcCentres{Centre(tail->Left, tail->Width), Centre(tail->Top, tail->Height),
                    Centre(head->Left, head->Width), Centre(head->Top, head->Height)};
}

std::optional<ArrowPoints> ArrowGeometry(int inset, int x1, int y1, int x2, int y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return std::nullopt;
  const double c = dx / length;
  const double s = dy / length;
  // Points along the line are rounded up, the wings down: that is what puts the tip on the
  // head's border in every direction.
  auto toInt = [](double v) {
    return static_cast<int>(std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  auto up = [&](double v) { return toInt(std::ceil(v)); };
  auto down = [&](double v) { return toInt(std::floor(v)); };
  const double back = length - kArrowWingDistance;
  const double side = kArrowWingHalfWidth;
  ArrowPoints points;
  points.lineEnd = {up(x1 + length * c), up(y1 + length * s)};
  points.wingA = {down(x1 + back * c - side * s), down(y1 + back * s + side * c)};
  points.wingB = {down(x1 + back * c + side * s), down(y1 + back * s - side * c)};
  points.tip = {up(x1 + (length - inset) * c), up(y1 + (length - inset) * s)};
  return points;
}

void DrawArrow(const TLinia& arc, DrawingSurface& surface, int inset, int x1, int y1, int x2, int y2,
               ArcSelection selection) {
  if (!arc.Visible) return;
  const std::optional<ArrowPoints> points = ArrowGeometry(inset, x1, y1, x2, y2);
  if (!points) return;
  const bool selected = arc.Down && selection == ArcSelection::Shown;
  surface.SetPen(selected ? arc.SellectColor : arc.Color, arc.Size);
  surface.Line(x1, y1, points->lineEnd.x, points->lineEnd.y);
  surface.Line(points->wingA.x, points->wingA.y, points->tip.x, points->tip.y);
  surface.Line(points->wingB.x, points->wingB.y, points->tip.x, points->tip.y);
}

void UpdateAndDraw(TLinia& arc, DrawingSurface& surface, ArcSelection selection) {
  if (!arc.Visible) return;
  const std::optional<ArcCentres> centres = CentresOf(arc);
  if (!centres) return;
  arc.PosiciiX1 = centres->x1;
  arc.PosiciiY1 = centres->y1;
  arc.PosiciiX2 = centres->x2;
  arc.PosiciiY2 = centres->y2;
  const int inset = static_cast<int>(static_cast<long long>(centres->x2) - arc.Posicii2->Left);
  DrawArrow(arc, surface, inset, centres->x1, centres->y1, centres->x2, centres->y2, selection);
}

int ArcHitTolerance(int size) { return size < 4 ? size : size / 2; }

namespace {

// The sample numbers k for which x1 + k * step can lie within [low, high]; every other sample
// misses. Widened by two samples either side against rounding, so that the exact test below
// decides every sample that may hit.
void NarrowSamples(double x1, double step, double low, double high, double& first, double& last) {
  if (step == 0) {
    if (x1 < low || x1 > high) last = -1;  // no sample can hit
    return;
  }
  double a = (low - x1) / step;
  double b = (high - x1) / step;
  if (a > b) std::swap(a, b);
  first = std::max(first, std::floor(a) - 2);
  last = std::min(last, std::ceil(b) + 2);
}

}  // namespace

bool ArcHit(int x, int y, int size, const ArcCentres& segment) {
  const double dx = static_cast<double>(segment.x2) - segment.x1;
  const double dy = static_cast<double>(segment.y2) - segment.y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return false;
  const int t = ArcHitTolerance(size);
  // Samples one pixel apart along the whole centre-to-centre segment. Only those near the
  // point are tried: a segment between far-off elements has billions of samples.
  const double stepX = dx / length;
  const double stepY = dy / length;
  double first = 0;
  double last = std::floor(length);
  const double low = static_cast<double>(x) - t;
  const double high = static_cast<double>(x) + t;
  NarrowSamples(segment.x1, stepX, low, high, first, last);
  NarrowSamples(segment.y1, stepY, static_cast<double>(y) - t, static_cast<double>(y) + t, first, last);
  for (double k = first; k <= last; ++k) {
    const double sx = segment.x1 + k * dx / length;
    const double sy = segment.y1 + k * dy / length;
    if (low <= sx && sx <= high && y - static_cast<double>(t) <= sy && sy <= y + static_cast<double>(t))
      return true;
  }
  return false;
}

}  // namespace kaldo
