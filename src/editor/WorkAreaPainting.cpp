// Painting of the working area: the grid under the net, then the net (arcs, elements and their
// names, painted as every picture of the net paints it) in net coordinates scaled by the zoom;
// then, in window pixels, the dotted marks of the selection, of a drag and of the rubber band.
#include <QPainter>

#include "editor/NetPainting.h"
#include "editor/WorkArea.h"
#include "model/Settings.h"
#include "model/ViewRules.h"

namespace kaldo {
namespace {

const QColor kGridColour(0xDC, 0xDC, 0xDC);

QPen FocusPen() {
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  pen.setWidth(1);
  return pen;
}

void DrawFocusRect(QPainter& painter, const QRect& rect) {
  painter.setPen(FocusPen());
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

TRect Shifted(const TRect& rect, int dx, int dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

QRect TRabForm::ClientRectOf(const TRect& netRect) const {
  const QPoint topLeft = ClientPointOf({netRect.left, netRect.top});
  const QPoint bottomRight = ClientPointOf({netRect.right, netRect.bottom});
  return QRect(topLeft, bottomRight - QPoint(1, 1));
}

void TRabForm::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const double scale = double(zoom_) / kZoomNormal;
  painter.scale(scale, scale);
  if (Settings.Extensions.GridShow) PaintGrid(painter);
  PaintNet(painter, *net_, PictureForm::Bitmap, NetDrawing{Settings.Extensions.ShowNames, ArcSelection::Shown});
  painter.resetTransform();
  PaintMarks(painter);
}

void TRabForm::PaintGrid(QPainter& painter) {
  const TPoint origin = Origin();
  const int width = NetExtent(viewport()->width(), zoom_);
  const int height = NetExtent(viewport()->height(), zoom_);
  QPen pen(kGridColour);
  pen.setCosmetic(true);
  pen.setWidth(0);
  painter.setPen(pen);
  const int step = Settings.Extensions.GridStep;
  for (int x : GridLines(0, width, origin.x, step, zoom_)) painter.drawLine(x, 0, x, height);
  for (int y : GridLines(0, height, origin.y, step, zoom_)) painter.drawLine(0, y, width, y);
}

void TRabForm::PaintMarks(QPainter& painter) {
  // The selected elements' dotted rectangles (DownKnopka).
  for (const NetObject& object : net_->NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element != nullptr && (*element)->Visible && (*element)->Down) DrawFocusRect(painter, ClientRectOf(BoundsOf(**element)));
  }
  // A drag: the held element's rectangle, and the other selected elements' that move with it.
  if (pressed_ != nullptr && drag_.dragging) {
    DrawFocusRect(painter, ClientRectOf(drag_.rect));
    const int dx = drag_.rect.left - pressed_->Left;
    const int dy = drag_.rect.top - pressed_->Top;
    if (pressSelection_ != PressSelection::Only) {
      for (const TimageS* element : SelectedElements(*net_))
        if (element != pressed_) DrawFocusRect(painter, ClientRectOf(Shifted(BoundsOf(*element), dx, dy)));
    }
  }
  if (banding_) DrawFocusRect(painter, QRect(bandStart_, bandEnd_).normalized().adjusted(0, 0, 1, 1));
}

}  // namespace kaldo
