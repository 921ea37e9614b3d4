#pragma once
// How an arc is drawn and hit: a straight line between the centres of its two elements with an
// open arrowhead whose tip lies on the head's border, and the pixel tolerance of a click.
#include <optional>

#include "model/DrawingSurface.h"
#include "model/Net.h"

namespace kaldo {

// The arrowhead's fixed shape.
inline constexpr int kArrowWingDistance = 20;  // wings lie this far back from the head's centre
inline constexpr int kArrowWingHalfWidth = 5;  // and this far to either side of the line

struct ArcCentres {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  bool operator==(const ArcCentres&) const = default;
};

// The points of one drawn arc: the line runs from (x1, y1) to lineEnd, the two wing strokes end
// at the tip.
struct ArrowPoints {
  TPoint lineEnd;
  TPoint wingA;
  TPoint wingB;
  TPoint tip;
  bool operator==(const ArrowPoints&) const = default;
};

// Centres of the arc's tail and head elements; none when an end is not set.
std::optional<ArcCentres> CentresOf(const TLinia& arc);

// The arrow between the two centres; none when they coincide (no direction).
std::optional<ArrowPoints> ArrowGeometry(int inset, int x1, int y1, int x2, int y2);

// Whether a selected arc is drawn in its selection colour (the working area) or like any other
// arc (a picture of the net for a report).
enum class ArcSelection { Shown, Left };

// Draws line and arrowhead on the surface in the colour chosen by the arc's Down, with the arc's
// Size as pen width. A hidden arc or coinciding centres draw nothing.
void DrawArrow(const TLinia& arc, DrawingSurface& surface, int inset, int x1, int y1, int x2, int y2,
               ArcSelection selection = ArcSelection::Shown);

// Recomputes and stores the arc's centres from its ends, then draws it with the head's half width
// as inset. A hidden arc, or one with an end not set, is neither updated nor drawn.
void UpdateAndDraw(TLinia& arc, DrawingSurface& surface, ArcSelection selection = ArcSelection::Shown);

// The click tolerance for an arc of that pen size: the size itself below 4, half of it above.
int ArcHitTolerance(int size);

// Whether (x, y) lies within the tolerance of the segment between the two stored centres.
bool ArcHit(int x, int y, int size, const ArcCentres& segment);

}  // namespace kaldo
