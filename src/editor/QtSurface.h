#pragma once
// A DrawingSurface that paints with a QPainter: the working area, the net picture, the picture
// exports and printing draw arcs and elements through it.
#include <QColor>
#include <QPainter>

#include "model/DrawingSurface.h"

namespace kaldo {

// The QColor of a colour value: plain colours by their red, green and blue; system colours by the
// matching palette role; "clNone" transparent.
QColor ToQColor(Colour colour);

// How the element pictures are drawn: as their bitmaps (the screen, PNG), or as the same shapes
// in lines and fills (SVG, PDF, paper), which stay sharp at any size.
enum class PictureForm { Bitmap, Vector };

class QtSurface : public DrawingSurface {
 public:
  explicit QtSurface(QPainter& painter, PictureForm form = PictureForm::Bitmap) : painter_(painter), form_(form) {}

  void SetPen(Colour colour, int width) override;
  void SetBrush(Colour colour) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Text(int x, int y, const std::string& cp1251Text) override;
  void TextCentred(int centreX, int y, const std::string& cp1251Text) override;
  void Picture(std::string_view kindWord, int left, int top, int right, int bottom) override;

 private:
  QPainter& painter_;
  PictureForm form_;
};

}  // namespace kaldo
