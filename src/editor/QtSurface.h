#pragma once
// A DrawingSurface that paints with a QPainter: the working area, the net picture and any other
// window draw arcs and elements through it.
#include <QColor>
#include <QPainter>

#include "model/DrawingSurface.h"

namespace kaldo {

// The QColor of a colour value: plain colours by their red, green and blue; system colours by the
// matching palette role; "clNone" transparent.
QColor ToQColor(Colour colour);

class QtSurface : public DrawingSurface {
 public:
  explicit QtSurface(QPainter& painter) : painter_(painter) {}

  void SetPen(Colour colour, int width) override;
  void SetBrush(Colour colour) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Text(int x, int y, const std::string& cp1251Text) override;
  void TextCentred(int centreX, int y, const std::string& cp1251Text) override;

 private:
  QPainter& painter_;
};

}  // namespace kaldo
