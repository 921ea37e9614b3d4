/*
 * Fills a combo box from the plain colour table, keeping each value as item data for the setter to
 * search and the getter to read.
 */
#include "platform/ColourChooser.h"

#include <QPainter>
#include <QPixmap>

#include "model/ColourTable.h"

namespace kaldo {

namespace {

QIcon Swatch(Colour value) {
  QPixmap pixmap(16, 12);
  // Red is the low byte: 0x0000FF gives QColor(255, 0, 0).
  pixmap.fill(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // The outline reaches one pixel past the given size, so 15 by 11 edges the 16 by 12 pixmap.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent) {
  for (const ColourIdent& c : PlainColours())
    addItem(Swatch(c.value), QString::fromLatin1(c.name.substr(2).data(), static_cast<int>(c.name.size() - 2)),
            QVariant::fromValue<uint>(c.value));
}

void TColorComboBox::SetColour(Colour colour) {
  unlisted_ = colour;
  // An unlisted colour gives index -1, which clears the selection, so CurrentColour falls back to
  // unlisted_.
  setCurrentIndex(findData(QVariant::fromValue<uint>(colour)));
}

Colour TColorComboBox::CurrentColour() const {
  return currentIndex() < 0 ? unlisted_ : static_cast<Colour>(currentData().toUInt());
}

}  // namespace kaldo
