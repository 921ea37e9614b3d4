// The working area's status line: where it lies under the scroll bars, and what it says (the
// selection, the pointer's place in net coordinates, the zoom; a refused arc's reason comes as
// its message).
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

#include "editor/WorkArea.h"
#include "model/NetTexts.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

QString ToQ(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

}  // namespace

void TRabForm::CreateStatusBar() {
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);
  selectionLabel_ = new QLabel(statusBar_);
  selectionLabel_->setObjectName(QStringLiteral("SelectionLabel"));
  placeLabel_ = new QLabel(statusBar_);
  placeLabel_->setObjectName(QStringLiteral("PlaceLabel"));
  zoomLabel_ = new QLabel(statusBar_);
  zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
  // Room for the widest texts, so that the line does not jump as the pointer moves.
  placeLabel_->setMinimumWidth(placeLabel_->fontMetrics().horizontalAdvance(QStringLiteral("X: -00000  Y: -00000")));
  zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(ToQ(ZoomText(400))) + 8);
  // The selection and the pointer's place step aside while a refused arc's reason is shown.
  statusBar_->addWidget(selectionLabel_, 1);
  statusBar_->addWidget(placeLabel_);
  statusBar_->addPermanentWidget(zoomLabel_);
}

bool TRabForm::event(QEvent* event) {
  const bool handled = QAbstractScrollArea::event(event);
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::Show: PlaceStatusBar(); break;
    default: break;
  }
  return handled;
}

void TRabForm::PlaceStatusBar() {
  // The scroll area lays its viewport and scroll bars out over the whole window, whatever its
  // margins; after each layout the status line takes the bottom strip and they move up above it.
  // A range set while the viewport is resized lays the scroll area out once more (through
  // UpdateScrollRanges, which places the status line again afterwards).
  if (placingStatusBar_) return;
  placingStatusBar_ = true;
  const int statusHeight = statusBar_->sizeHint().height();
  const int bottom = height() - statusHeight;
  // A fixed size: its texts changing then ask no new layout of the scroll area.
  statusBar_->setFixedSize(width(), statusHeight);
  statusBar_->move(0, bottom);
  QWidget* horizontal = horizontalScrollBar()->parentWidget();
  QWidget* vertical = verticalScrollBar()->parentWidget();
  if (horizontal != this && vertical != this && horizontal->geometry().bottom() + 1 != bottom) {
    horizontal->move(horizontal->x(), bottom - horizontal->height());
    vertical->resize(vertical->width(), std::max(0, horizontal->y() - vertical->y()));
    viewport()->resize(viewport()->width(), std::max(0, horizontal->y() - viewport()->y()));
  }
  placingStatusBar_ = false;
}

QSize TRabForm::ViewSize() const {
  // While the scroll area's own layout still gives the viewport the strip of the status line,
  // the viewport is not yet as high as it will be.
  const int highest = height() - statusBar_->sizeHint().height() - horizontalScrollBar()->parentWidget()->height() -
                      viewport()->y();
  return {viewport()->width(), std::max(0, std::min(viewport()->height(), highest))};
}

void TRabForm::UpdateStatus() {
  zoomLabel_->setText(ToQ(ZoomText(zoom_)));
  selectionLabel_->setText(ToQ(SelectionText(*net_, InspectedName())));
}

void TRabForm::ShowPointerPlace(TPoint place) { placeLabel_->setText(ToQ(PointerPlaceText(place))); }

}  // namespace kaldo
