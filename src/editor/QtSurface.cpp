/*
 * Carries out the drawing calls of the model on a QPainter, translating colour values, rectangle
 * edges and text positions into what Qt expects. The pen and brush set here stay in the painter
 * and apply to the shapes drawn after them, so a caller sets them first. Text is drawn in the
 * pen's colour and the painter's current font. The painter is only referenced, so it must outlive
 * the surface.
 */
#include "editor/QtSurface.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPen>

#include "editor/ElementPictures.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

constexpr Colour kSystemColourFlag = 0x80000000u;

// System colour indexes in their table order (clScrollBar = 0 ... clInfoBk = 24).
QColor SystemColour(unsigned index) {
  // Read afresh on every call, so a changed application palette shows the next time a colour is
  // set.
  const QPalette palette = QGuiApplication::palette();
  switch (index) {
    case 0: return palette.color(QPalette::Button);           // clScrollBar
    case 1: return palette.color(QPalette::Window);           // clBackground
    case 2: return palette.color(QPalette::Highlight);        // clActiveCaption
    case 3: return palette.color(QPalette::Inactive, QPalette::Highlight);  // clInactiveCaption
    case 4: return palette.color(QPalette::Window);           // clMenu
    case 5: return palette.color(QPalette::Base);             // clWindow
    case 6: return palette.color(QPalette::Shadow);           // clWindowFrame
    case 7: return palette.color(QPalette::WindowText);       // clMenuText
    case 8: return palette.color(QPalette::Text);             // clWindowText
    case 9: return palette.color(QPalette::HighlightedText);  // clCaptionText
    case 10: case 11: return palette.color(QPalette::Mid);    // clActiveBorder, clInactiveBorder
    case 12: return palette.color(QPalette::Dark);            // clAppWorkSpace
    case 13: return palette.color(QPalette::Highlight);       // clHighlight
    case 14: return palette.color(QPalette::HighlightedText); // clHighlightText
    case 15: return palette.color(QPalette::Button);          // clBtnFace
    case 16: return palette.color(QPalette::Dark);            // clBtnShadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);  // clGrayText
    case 18: return palette.color(QPalette::ButtonText);      // clBtnText
    case 19: return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return palette.color(QPalette::Light);           // clBtnHighlight
    case 21: return palette.color(QPalette::Shadow);          // cl3DDkShadow
    case 22: return palette.color(QPalette::Midlight);        // cl3DLight
    case 23: return palette.color(QPalette::ToolTipText);     // clInfoText
    case 24: return palette.color(QPalette::ToolTipBase);     // clInfoBk
    // Indexes above 24 have no palette role here and come out black.
    default: return Qt::black;
  }
}

}  // namespace

QColor ToQColor(Colour colour) {
  // Tested first, so that this value is never split into an index or into red, green and blue.
  if (colour == kColourNone) return Qt::transparent;
  // The low byte is the index: 0x8000000F gives 15, the button face.
  if (colour & kSystemColourFlag) return SystemColour(colour & 0xFFu);
  // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void QtSurface::SetPen(Colour colour, int width) {
  // A width of 0 is still visible: Qt draws it one pixel wide at any scale.
  QPen pen(ToQColor(colour));
  pen.setWidth(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_.setPen(pen);
}

void QtSurface::SetBrush(Colour colour) { painter_.setBrush(ToQColor(colour)); }

void QtSurface::Line(int x1, int y1, int x2, int y2) { painter_.drawLine(x1, y1, x2, y2); }

void QtSurface::Rectangle(int left, int top, int right, int bottom) {
  // The right and bottom edges are exclusive, while Qt's outline reaches one pixel past the width
  // it is given. With a one-pixel pen, left 10 and right 20 give width 9 and cover columns 10 to
  // 19.
  painter_.drawRect(left, top, right - left - 1, bottom - top - 1);
}

void QtSurface::Ellipse(int left, int top, int right, int bottom) {
  painter_.drawEllipse(left, top, right - left - 1, bottom - top - 1);
}

void QtSurface::Text(int x, int y, const std::string& cp1251Text) {
  const QString text = QString::fromStdString(Cp1251ToUtf8(cp1251Text));
  // Qt places text by its baseline, so the ascent is added to make y the top of the line.
  painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), text);
}

void QtSurface::TextCentred(int centreX, int y, const std::string& cp1251Text) {
  const QString text = QString::fromStdString(Cp1251ToUtf8(cp1251Text));
  const int width = painter_.fontMetrics().horizontalAdvance(text);
  // Integer halving: a text 31 wide centred on 100 starts at 85.
  painter_.drawText(QPoint(centreX - width / 2, y + painter_.fontMetrics().ascent()), text);
}

void QtSurface::Picture(std::string_view kindWord, int left, int top, int right, int bottom) {
  if (form_ == PictureForm::Vector) {
    // Converted to double before subtracting, so that far-apart edges can't overflow an int.
    DrawElementShape(painter_, kindWord, QRectF(left, top, double(right) - left, double(bottom) - top));
    return;
  }
  const QPixmap& picture = ElementPicture(kindWord);
  // The bitmap keeps its own size, placed by left and top alone; a null picture draws nothing.
  if (!picture.isNull()) painter_.drawPixmap(left, top, picture);
}

}  // namespace kaldo
