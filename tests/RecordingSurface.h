#pragma once
// A drawing surface for the tests of what is drawn: every call becomes one line of text.
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/DrawingSurface.h"

namespace kaldo {

// Writes every drawing call as one line of text.
class RecordingSurface : public DrawingSurface {
 public:
  std::vector<std::string> calls;

  void SetPen(Colour colour, int width) override { Add("pen", {int(colour), width}); }
  void SetBrush(Colour colour) override { Add("brush", {int(colour)}); }
  void Line(int x1, int y1, int x2, int y2) override { Add("line", {x1, y1, x2, y2}); }
  void Rectangle(int l, int t, int r, int b) override { Add("rect", {l, t, r, b}); }
  void Ellipse(int l, int t, int r, int b) override { Add("ellipse", {l, t, r, b}); }
  void Text(int x, int y, const std::string& text) override { Add("text " + text, {x, y}); }
  void TextCentred(int x, int y, const std::string& text) override { Add("centred " + text, {x, y}); }
  void Picture(std::string_view kind, int l, int t, int r, int b) override {
    Add("picture " + std::string(kind), {l, t, r, b});
  }

  // Only the element shapes, in order.
  std::vector<std::string> Shapes() const {
    std::vector<std::string> shapes;
    for (const auto& c : calls)
      if (c.rfind("rect", 0) == 0 || c.rfind("ellipse", 0) == 0) shapes.push_back(c);
    return shapes;
  }
  int CountOf(const std::string& op) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(op + " ", 0) == 0;
    return n;
  }

 private:
  void Add(const std::string& op, std::initializer_list<int> values) {
    std::ostringstream line;
    line << op;
    for (int v : values) line << ' ' << v;
    calls.push_back(line.str());
  }
};

}  // namespace kaldo
