#pragma once
// The net painted with a QPainter as the working area shows it: the screen, the picture exports
// and printing all paint it through PaintNet, in the net's own coordinates (the painter's
// transform puts them on the device, scaled by a zoom or fitted to a page).
#include <QFont>
#include <QRect>

#include "editor/QtSurface.h"
#include "model/Net.h"
#include "model/NetDrawing.h"

class QPaintDevice;
class QPainter;

namespace kaldo {

// One pixel of the net on paper: 1/96 inch, the size it has on a common screen.
inline constexpr int kNetDotsPerInch = 96;

// The font of the element names on a device: 8 points at the net's 96 dots per inch, so that a
// name takes the same place beside its element on every device, whatever its resolution.
QFont NetNameFont(QFont base, const QPaintDevice& device);

// Paints the net (DrawNet) antialiased, with the names in NetNameFont of the painter's font.
// The painter's state is as it was afterwards.
void PaintNet(QPainter& painter, Net& net, PictureForm form, const NetDrawing& drawing);

// The rectangle of the net that PaintNet paints into, in net coordinates (right and bottom
// exclusive): every element, arc and name. Null when nothing of the net is visible. `base` is
// the font the names' font is made from.
QRect NetPaintedBounds(Net& net, const NetDrawing& drawing, const QFont& base);

}  // namespace kaldo
