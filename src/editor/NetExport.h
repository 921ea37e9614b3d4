#pragma once
// Pictures of the whole net for reports and other programs: SVG and PDF (lines, fills and text,
// sharp at any size) and PNG (pixels at a chosen scale, white background, antialiased). Each is
// painted by PaintNet as the working area paints the net, at the net's own size (one net pixel
// is 1/96 inch) whatever the working area's zoom, with a white margin round it: every visible
// element and arc, each arc in its own colour (a selection is not shown), and the names when
// they are asked for. Printing paints the same on a page.
//
// Fonts need a QGuiApplication; kaldo-cli makes one on the offscreen platform for these.
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <string>

#include "model/Net.h"

class QPainter;

namespace kaldo {

enum class PictureFormat { Svg, Png, Pdf };

// The format the extension of a file name asks for (".svg", ".png", ".pdf" in any case).
std::optional<PictureFormat> PictureFormatOf(const std::string& path);
// The extension of a format, lower case with its dot.
const char* PictureExtension(PictureFormat format);

// Pixels of a PNG per pixel of the net.
inline constexpr double kMinPictureScale = 0.1;
inline constexpr double kMaxPictureScale = 10;
// Net pixels of white round the net on every side.
inline constexpr int kPictureMargin = 10;
// The largest PNG: the painter's coordinate range on a side, and its memory (4 bytes a pixel).
inline constexpr int kMaxPngSide = 32767;
inline constexpr long long kMaxPngPixels = 100'000'000;

struct PictureOptions {
  double scale = 1;   // PNG only
  bool names = true;  // the element names under the elements
  QString title;      // the model's name, kept in SVG and PDF
};

// The part of the net a picture shows, in net coordinates: everything PaintNet paints, with the
// margin. Null when nothing of the net is visible.
QRect PictureArea(Net& net, bool names);
// The size of a PNG of that area at that scale (each side rounded up).
QSize PngSize(const QRect& area, double scale);

struct PictureResult {
  QByteArray bytes;
  QString error;  // empty on success
};

// The picture as the bytes of its file.
PictureResult NetPicture(Net& net, PictureFormat format, const PictureOptions& options);

// Writes the picture to `path` (the file system's bytes), replacing the file only whole. Returns
// an empty text or the message to show, which names the file.
QString ExportNetPicture(Net& net, const std::string& path, PictureFormat format, const PictureOptions& options);

// Printing: paints the whole net on a page, `page` in the painter's device pixels at
// `dotsPerInch`, centred and made as large as the page allows, but at most kMaxPrintEnlargement
// times its own size (a net of a few elements would otherwise fill a sheet with one circle).
inline constexpr double kMaxPrintEnlargement = 4;
void PaintNetOnPage(QPainter& painter, Net& net, const QRect& page, int dotsPerInch, bool names);

}  // namespace kaldo
