#pragma once
// The net as the working area shows it, on any drawing surface: the working area paints it on
// the screen, and the picture exports and printing draw the very same net. The order decides
// what covers what: the arcs first, from the end of the NetList (each stores its centres as it
// is drawn, which the hit test of a click uses); then every visible element's picture in list
// order, whose opaque white parts hide the arcs' ends; then the names under the elements.
#include <functional>
#include <optional>
#include <string>

#include "model/ArcGeometry.h"
#include "model/DrawingSurface.h"
#include "model/Net.h"
#include "model/WorkAreaRules.h"

namespace kaldo {

struct NetDrawing {
  bool names = true;                             // each element's name under it
  ArcSelection selection = ArcSelection::Shown;  // selected arcs in their selection colour
};

void DrawNet(Net& net, DrawingSurface& surface, const NetDrawing& drawing);

// A surface that draws nothing and measures what is drawn on it: the smallest rectangle that
// holds every stroke with its pen, every shape, picture and text. A picture of the whole net is
// that rectangle of the net.
class ExtentSurface : public DrawingSurface {
 public:
  struct TextSize {
    int width = 0;
    int height = 0;
  };
  // The size a text takes in the font it is drawn with.
  using TextMeasure = std::function<TextSize(const std::string& cp1251Text)>;
  explicit ExtentSurface(TextMeasure measure) : measure_(std::move(measure)) {}

  // Nothing when nothing was drawn.
  const std::optional<TRect>& Extent() const { return extent_; }

  void SetPen(Colour colour, int width) override;
  void SetBrush(Colour) override {}
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Text(int x, int y, const std::string& cp1251Text) override;
  void TextCentred(int centreX, int y, const std::string& cp1251Text) override;
  void Picture(std::string_view kindWord, int left, int top, int right, int bottom) override;

 private:
  // Adds the rectangle, widened by `by` on every side.
  void Add(long long left, long long top, long long right, long long bottom, long long by);
  long long PenReach() const;

  TextMeasure measure_;
  std::optional<TRect> extent_;
  int penWidth_ = 1;
  bool penShows_ = true;
};

}  // namespace kaldo
