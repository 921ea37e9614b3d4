#pragma once
// The small drawing interface shared by the working area, the net picture made before a run,
// the picture exports and printing, and the tests (a recording surface), so that all of them draw
// arcs and elements the same way.
#include <string>
#include <string_view>

#include "model/Colour.h"

namespace kaldo {

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  virtual void SetPen(Colour colour, int width) = 0;
  virtual void SetBrush(Colour colour) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Bounds as left, top, right, bottom (right and bottom exclusive).
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void Text(int x, int y, const std::string& cp1251Text) = 0;
  // Text whose first line is centred on centreX, its top at y. A surface that cannot measure
  // text starts it at centreX.
  virtual void TextCentred(int centreX, int y, const std::string& cp1251Text) { Text(centreX, y, cp1251Text); }
  // The picture of an element kind ("KVAD", "CIRCLE", ...) over the element's bounds, given as
  // for Rectangle; the pen and brush are left as they were.
  virtual void Picture(std::string_view kindWord, int left, int top, int right, int bottom) = 0;
};

}  // namespace kaldo
