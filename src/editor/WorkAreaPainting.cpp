// Painting of the working area: the grid under the net, the arcs, the elements and their names
// in net coordinates scaled by the zoom; then, in window pixels, the dotted marks of the
// selection, of a drag and of the rubber band.
#include <QPainter>

#include "editor/ElementPictures.h"
#include "editor/QtSurface.h"
#include "editor/WorkArea.h"
#include "model/ArcGeometry.h"
#include "model/NetTexts.h"
#include "model/Settings.h"
#include "model/ViewRules.h"

namespace kaldo {
namespace {

const QColor kGridColour(0xDC, 0xDC, 0xDC);
constexpr int kNamePointSize = 8;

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
  // The element pictures are small bitmaps: smoothed when scaled, so that rings stay rings.
  if (zoom_ != kZoomNormal) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (Settings.Extensions.GridShow) PaintGrid(painter);
  RepaintArcs(painter);
  PaintElements(painter);
  if (Settings.Extensions.ShowNames) PaintNames(painter);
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

void TRabForm::RepaintArcs(QPainter& painter) {
  QtSurface surface(painter);
  const auto& list = net_->NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (TLinia* const* arc = std::get_if<TLinia*>(&*it); arc && (*arc)->Visible) UpdateAndDraw(**arc, surface);
  }
}

void TRabForm::PaintElements(QPainter& painter) {
  for (const NetObject& object : net_->NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible) continue;
    const TimageS& e = **element;
    const QPixmap& picture = ElementPicture(e.PictureKind);
    if (!picture.isNull()) painter.drawPixmap(e.Left, e.Top, picture);
  }
}

void TRabForm::PaintNames(QPainter& painter) {
  QFont font = painter.font();
  font.setPointSize(kNamePointSize);
  painter.setFont(font);
  QtSurface surface(painter);
  for (const NetObject& object : net_->NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element != nullptr && (*element)->Visible) DrawElementName(**element, surface);
  }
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
