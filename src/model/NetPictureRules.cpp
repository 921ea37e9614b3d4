/*
 * Paints the net's arcs and elements in a fixed stacking order. DrawNetPicture walks the NetList
 * backwards, lets DrawnArc choose the arcs, then hands each chosen arc to DrawArcTo and its two
 * ends to DrawElementTo. ElementOnNetPicture answers from the same DrawnArc and DrawnKind tests
 * without drawing, so its answer follows the picture when either test changes.
 */
#include "model/NetPictureRules.h"

#include "model/ArcGeometry.h"
#include "model/ModelQueries.h"

namespace kaldo {

NetPictureStyle NetPictureStyleOf(const TSettings& settings) {
  return NetPictureStyle{settings.ColorPen_DefaultObjectRis, settings.ColorLinia_DefObjectRis,
                         settings.SizePen_DefaulrObjectRis};
}

namespace {

// Reads both ends unchecked, so the caller must have ruled out null first.
bool TouchesMark(const TLinia& arc) {
  return KindLetter(arc.Posicii1->Name) == kKindMark || KindLetter(arc.Posicii2->Name) == kKindMark;
}

// The null tests stand before TouchesMark because && stops at the first false term.
bool DrawnArc(const TLinia& arc) {
  return arc.Visible && arc.Posicii1 != nullptr && arc.Posicii2 != nullptr && !TouchesMark(arc);
}

bool DrawnKind(const TimageS& element) {
  const char kind = KindLetter(element.Name);
  return kind == kKindKvad || kind == kKindPerexod || kind == kKindCircle || kind == kKindOval;
}

}  // namespace

void DrawNetPicture(Net& net, DrawingSurface& surface, const NetPictureStyle& style) {
  const auto& list = net.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TLinia* const* arcEntry = std::get_if<TLinia*>(&*it);
    if (arcEntry == nullptr) continue;
    TLinia& arc = **arcEntry;
    // No arc stays selected after the picture, those left off it included.
    arc.Down = false;
    if (!DrawnArc(arc)) continue;
    DrawArcTo(arc, surface);  // the pen takes the arc's Size there
    // The ends come after the arc so that their fill covers the line inside them. An element
    // shared by several drawn arcs is painted again with each.
    DrawElementTo(*arc.Posicii1, surface, style);
    DrawElementTo(*arc.Posicii2, surface, style);
  }
}

void DrawArcTo(TLinia& arc, DrawingSurface& surface) {
  arc.Down = false;
  // Centres from the elements' current places, as the working area draws them.
  UpdateAndDraw(arc, surface);
}

void DrawElementTo(const TimageS& element, DrawingSurface& surface, const NetPictureStyle& style) {
  if (!element.Visible || !DrawnKind(element)) return;
  const char kind = KindLetter(element.Name);
  const bool box = kind == kKindKvad || kind == kKindPerexod;
  surface.SetBrush(style.elementBrush);
  surface.SetPen(style.elementPen, style.elementPenWidth);
  const int right = element.Left + element.Width;
  const int bottom = element.Top + element.Height;
  if (box) {
    surface.Rectangle(element.Left, element.Top, right, bottom);
  } else {
    surface.Ellipse(element.Left, element.Top, right, bottom);
  }
}

// One drawn arc in either list is enough; a visible element without arcs gives false.
bool ElementOnNetPicture(const TimageS& element) {
  if (!element.Visible || !DrawnKind(element)) return false;
  for (const auto* arcs : {&element.ArcsOut, &element.ArcsIn})
    for (const TLinia* arc : *arcs)
      if (DrawnArc(*arc)) return true;
  return false;
}

}  // namespace kaldo
