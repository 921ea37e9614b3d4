/*
 * Paints the net in three passes over the NetList, and measures such a painting without showing
 * it. ExtentSurface takes the same calls as a real surface, turns each into a rectangle and merges
 * it into the extent through Add. The pen set last decides how far lines and outlines reach, so
 * SetPen has to precede the shapes it applies to. Sums are made in long long and clamped to int at
 * the end, so extreme coordinates do not wrap.
 */
#include "model/NetDrawing.h"

#include <algorithm>
#include <limits>

#include "model/NetTexts.h"

namespace kaldo {

namespace {

// Null stands both for an arc and for a hidden element, so callers need a single test.
const TimageS* ShownElement(const NetObject& object) {
  TimageS* const* element = std::get_if<TimageS*>(&object);
  return element != nullptr && (*element)->Visible ? *element : nullptr;
}

// Example: 2147483600 + 100 becomes 2147483647 instead of wrapping to a negative edge.
int ToInt(long long value) {
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An element's far edge; a hand-edited file may place it at the end of the integer range.
int FarEdge(int start, int extent) { return ToInt(static_cast<long long>(start) + extent); }

}  // namespace

void DrawNet(Net& net, DrawingSurface& surface, const NetDrawing& drawing) {
  const auto& list = net.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (TLinia* const* arc = std::get_if<TLinia*>(&*it); arc && (*arc)->Visible)
      UpdateAndDraw(**arc, surface, drawing.selection);
  }
  for (const NetObject& object : list) {
    const TimageS* element = ShownElement(object);
    // An element without a picture is skipped in this pass but still reaches the pass for the
    // names.
    if (element == nullptr || element->PictureKind.empty()) continue;
    surface.Picture(element->PictureKind, element->Left, element->Top, FarEdge(element->Left, element->Width),
                    FarEdge(element->Top, element->Height));
  }
  if (!drawing.names) return;
  for (const NetObject& object : list)
    if (const TimageS* element = ShownElement(object)) DrawElementName(*element, surface);
}

// ---- the extent of a drawing ----

void ExtentSurface::SetPen(Colour colour, int width) {
  penWidth_ = std::max(width, 1);
  penShows_ = colour != kColourNone;
}

// Example: a pen of 1 reaches 0 + 1 = 1, a pen of 5 reaches 2 + 1 = 3.
long long ExtentSurface::PenReach() const {
  // A stroke reaches half its pen beyond its ends and sides (round caps), and an antialiased
  // edge one pixel more.
  return penShows_ ? penWidth_ / 2 + 1 : 0;
}

void ExtentSurface::Add(long long left, long long top, long long right, long long bottom, long long by) {
  const TRect added{ToInt(left - by), ToInt(top - by), ToInt(right + by), ToInt(bottom + by)};
  // The first rectangle is taken as it is. Merging it with a zero rectangle would pull the point
  // (0, 0) into every extent.
  if (!extent_) {
    extent_ = added;
    return;
  }
  extent_->left = std::min(extent_->left, added.left);
  extent_->top = std::min(extent_->top, added.top);
  extent_->right = std::max(extent_->right, added.right);
  extent_->bottom = std::max(extent_->bottom, added.bottom);
}

void ExtentSurface::Line(int x1, int y1, int x2, int y2) {
  if (!penShows_) return;
  // The ends of a line come in any order, while Add expects left and top to be the smaller values.
  Add(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), PenReach());
}

// Unlike a line, a shape counts even when the pen does not show, then with its bare bounds; the
// brush is not tracked.
void ExtentSurface::Rectangle(int left, int top, int right, int bottom) { Add(left, top, right, bottom, PenReach()); }

void ExtentSurface::Ellipse(int left, int top, int right, int bottom) { Add(left, top, right, bottom, PenReach()); }

void ExtentSurface::Text(int x, int y, const std::string& cp1251Text) {
  const TextSize size = measure_(cp1251Text);
  Add(x, y, static_cast<long long>(x) + size.width, static_cast<long long>(y) + size.height, 1);
}

void ExtentSurface::TextCentred(int centreX, int y, const std::string& cp1251Text) {
  const TextSize size = measure_(cp1251Text);
  // Example: a width of 31 centred on 100 gives left 100 - 15 = 85 and right 116, before the
  // margin of 1.
  const long long left = static_cast<long long>(centreX) - size.width / 2;
  Add(left, y, left + size.width, static_cast<long long>(y) + size.height, 1);
}

void ExtentSurface::Picture(std::string_view, int left, int top, int right, int bottom) {
  Add(left, top, right, bottom, 0);
}

}  // namespace kaldo
