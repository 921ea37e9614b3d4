#pragma once
// What the net picture shown behind a run holds and in which order it is drawn: every visible
// arc that touches no marking element, from the end of the NetList, each followed by its tail and
// its head. Element shapes are filled, so this order decides what covers what.
#include "model/Colour.h"
#include "model/DrawingSurface.h"
#include "model/Net.h"
#include "model/Settings.h"

namespace kaldo {

// The pen and brush of the elements on the picture.
struct NetPictureStyle {
  Colour elementBrush = 0;   // ColorPen_DefaultObjectRis
  Colour elementPen = 0;     // ColorLinia_DefObjectRis
  int elementPenWidth = 0;   // SizePen_DefaulrObjectRis
};

NetPictureStyle NetPictureStyleOf(const TSettings& settings);

// Draws the whole picture. Every arc loses its selection (Down), also those left off it.
void DrawNetPicture(Net& net, DrawingSurface& surface, const NetPictureStyle& style);

// One arc, deselected first so that it is drawn in its Color and stays deselected. Its centres
// are taken from its ends as the working area's painting takes them (and stored as it stores
// them), so a working area that has not repainted since its last scroll still gives the arcs
// where the elements are.
void DrawArcTo(TLinia& arc, DrawingSurface& surface);

// One element: a rectangle for resolution positions and transitions, an inscribed ellipse for
// simple and queue positions, nothing for other kinds or a hidden element.
void DrawElementTo(const TimageS& element, DrawingSurface& surface, const NetPictureStyle& style);

// Whether DrawNetPicture draws the element: a visible element of a drawn kind at an end of a
// visible arc that touches no marking element.
bool ElementOnNetPicture(const TimageS& element);

}  // namespace kaldo
