#include "editor/NetPainting.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr double kNamePointSize = 8;

// A device of the net's own resolution, for measuring the names.
const QImage& NetResolutionDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kNetDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device;
}

}  // namespace

QFont NetNameFont(QFont base, const QPaintDevice& device) {
  const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : kNetDotsPerInch;
  base.setPointSizeF(kNamePointSize * kNetDotsPerInch / dpi);
  return base;
}

void PaintNet(QPainter& painter, Net& net, PictureForm form, const NetDrawing& drawing) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The element bitmaps are smoothed when scaled, so that rings stay rings.
  if (!painter.transform().isIdentity()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (drawing.names) painter.setFont(NetNameFont(painter.font(), *painter.device()));
  QtSurface surface(painter, form);
  DrawNet(net, surface, drawing);
  painter.restore();
}

QRect NetPaintedBounds(Net& net, const NetDrawing& drawing, const QFont& base) {
  const QFontMetrics metrics(NetNameFont(base, NetResolutionDevice()), &NetResolutionDevice());
  ExtentSurface extent([&metrics](const std::string& cp1251Text) {
    const QString text = QString::fromStdString(Cp1251ToUtf8(cp1251Text));
    return ExtentSurface::TextSize{metrics.horizontalAdvance(text), metrics.height()};
  });
  // The arcs' centres are stored again as they are, so measuring changes nothing.
  DrawNet(net, extent, drawing);
  if (!extent.Extent()) return {};
  const TRect& r = *extent.Extent();
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace kaldo
