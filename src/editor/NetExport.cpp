/*
 * Turns the whole net into SVG, PDF or PNG bytes, writes such bytes to a file, or paints the net
 * on a printed page. NetPicture checks the scale, gets the area from PictureArea and passes it to
 * the function for the format, which paints through PaintArea. Failures travel as text in the
 * result, and ExportNetPicture goes to the file only when there is no such text. Printing shares
 * PictureArea but fits the area to the page itself.
 */
#include "editor/NetExport.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

#include "editor/NetPainting.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr double kPointsPerInch = 72;
const QColor kBackground(Qt::white);
const char* const kCreator = "KALDO";

// Texts from the core, such as FileErrorText, are in Windows-1251 and are converted before they go
// into a QString.
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

QString FileFailureText(const std::string& path, int failure) {
  return FromCp1251(FileFailure("записать", path, failure));
}

QString NotWritten(const std::string& path, const QString& reason) {
  return QStringLiteral("Рисунок сети не записан в файл «%1»: %2")
      .arg(FromCp1251(PathForMessage(path)), reason);
}

// Measuring and painting both take their settings from here, so the area found by PictureArea fits
// what is then painted.
NetDrawing DrawingFor(bool names) { return NetDrawing{names, ArcSelection::Left}; }

// Paints the area of the net with its top-left corner at the device's origin, `scale` device
// pixels to a net pixel, on white.
void PaintArea(QPainter& painter, Net& net, const QRect& area, double scale, PictureForm form, bool names) {
  painter.scale(scale, scale);
  painter.fillRect(QRect(QPoint(0, 0), area.size()), kBackground);
  // Qt applies the transform set last to a point first, so net points are shifted and then scaled:
  // with the area's left at 40 and scale 2, net x 50 lands on device x 20.
  painter.translate(-area.left(), -area.top());
  PaintNet(painter, net, form, DrawingFor(names));
}

// The area painted into a vector device that writes into a buffer; `make` makes the device on
// the buffer.
template <typename MakeDevice>
QByteArray VectorBytes(Net& net, const QRect& area, bool names, MakeDevice make) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Declared after the buffer and before the painter, so that on every return the painter goes
  // first, then the device, then the buffer it writes to.
  const auto device = make(buffer);
  QPainter painter;
  if (!painter.begin(device.get())) return {};
  PaintArea(painter, net, area, 1, PictureForm::Vector, names);
  // The device completes its document when painting ends, so the bytes are whole only after this
  // call.
  painter.end();
  return bytes;
}

QByteArray SvgBytes(Net& net, const QRect& area, const PictureOptions& options) {
  return VectorBytes(net, area, options.names, [&](QBuffer& buffer) {
    auto svg = std::make_unique<QSvgGenerator>();
    svg->setOutputDevice(&buffer);
    svg->setResolution(kNetDotsPerInch);
    svg->setSize(area.size());
    // The view box has the same size as the picture, so one SVG unit is one net pixel.
    svg->setViewBox(QRect(QPoint(0, 0), area.size()));
    svg->setTitle(options.title);
    svg->setDescription(QString::fromLatin1(kCreator));
    return svg;
  });
}

QByteArray PdfBytes(Net& net, const QRect& area, const PictureOptions& options) {
  return VectorBytes(net, area, options.names, [&](QBuffer& buffer) {
    auto pdf = std::make_unique<QPdfWriter>(&buffer);
    pdf->setResolution(kNetDotsPerInch);
    // A net pixel is 72 / 96 = 0.75 point: an area 960 pixels wide gives a page of 720 points,
    // which is 10 inches.
    const QSizeF points = QSizeF(area.size()) * (kPointsPerInch / kNetDotsPerInch);
    // ExactMatch keeps this size instead of taking a standard paper size close to it.
    pdf->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf->setTitle(options.title);
    pdf->setCreator(QString::fromLatin1(kCreator));
    return pdf;
  });
}

// Null, with the reason, when the PNG would be larger than a PNG may be here.
QByteArray PngBytes(Net& net, const QRect& area, const PictureOptions& options, QString* tooLarge) {
  const QSize size = PngSize(area, options.scale);
  // The product is taken in 64 bits because PngSize can return sides up to 1e9. Both tests are
  // needed: 20000 × 6000 keeps within the side limit but is refused for its 120 million pixels.
  if (size.width() > kMaxPngSide || size.height() > kMaxPngSide ||
      static_cast<long long>(size.width()) * size.height() > kMaxPngPixels) {
    *tooLarge = QStringLiteral("при масштабе %1 рисунок PNG был бы %2 × %3 точек, а он может быть не больше "
                               "%4 точек по стороне и %5 точек всего; уменьшите масштаб")
                    .arg(QString::number(options.scale), QString::number(size.width()),
                         QString::number(size.height()), QString::number(kMaxPngSide),
                         QString::number(kMaxPngPixels));
    return {};
  }
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.fill(kBackground);
  {
    // The inner block ends the painter before the image is changed and saved below.
    QPainter painter(&image);
    PaintArea(painter, net, area, options.scale, PictureForm::Bitmap, options.names);
  }
  // A document program then gives the picture the net's own size on paper at every scale.
  const int dotsPerMeter = qRound(kNetDotsPerInch * options.scale / 0.0254);
  // Gives 3780 dots per metre at scale 1 and 7559 at scale 2.
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The unsigned char parameter keeps bytes above 127, as in Cyrillic names, from reaching tolower
  // as negative numbers, which it does not accept.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (PictureFormat format : {PictureFormat::Svg, PictureFormat::Png, PictureFormat::Pdf})
    if (extension == PictureExtension(format)) return format;
  return std::nullopt;
}

const char* PictureExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::Svg: return ".svg";
    case PictureFormat::Png: return ".png";
    case PictureFormat::Pdf: return ".pdf";
  }
  return "";
}

QRect PictureArea(Net& net, bool names) {
  const QRect painted = NetPaintedBounds(net, DrawingFor(names), QGuiApplication::font());
  // Tested before the margin is added: a null rectangle widened on every side would no longer be
  // null, and callers rely on null to mean an empty net.
  if (painted.isNull()) return {};
  return painted.adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
}

QSize PngSize(const QRect& area, double scale) {
  auto side = [scale](int extent) {
    // The small subtraction absorbs rounding errors that would add a pixel: 110 × 1.1 comes out
    // slightly above 121 in doubles and would be rounded up to 122. The clamp gives at least one
    // pixel and keeps the conversion to int in range.
    const double pixels = std::ceil(extent * scale - 1e-9);
    return static_cast<int>(std::clamp(pixels, 1.0, 1e9));
  };
  return {side(area.width()), side(area.height())};
}

PictureResult NetPicture(Net& net, PictureFormat format, const PictureOptions& options) {
  PictureResult result;
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(options.scale >= kMinPictureScale && options.scale <= kMaxPictureScale)) {
    result.error = QStringLiteral("масштаб %1 вне допустимых пределов (от %2 до %3)")
                       .arg(QString::number(options.scale), QString::number(kMinPictureScale),
                            QString::number(kMaxPictureScale));
    return result;
  }
  const QRect area = PictureArea(net, options.names);
  if (area.isNull()) {
    result.error = QStringLiteral("в модели нет ни одного элемента: рисовать нечего");
    return result;
  }
  switch (format) {
    case PictureFormat::Svg: result.bytes = SvgBytes(net, area, options); break;
    case PictureFormat::Pdf: result.bytes = PdfBytes(net, area, options); break;
    case PictureFormat::Png: result.bytes = PngBytes(net, area, options, &result.error); break;
  }
  // Empty bytes without a reason mean that a device, an image or its encoding failed, which is
  // reported as lack of memory. The size message from PngBytes is kept.
  if (result.bytes.isEmpty() && result.error.isEmpty()) result.error = FromCp1251(FileErrorText(ENOMEM));
  return result;
}

QString ExportNetPicture(Net& net, const std::string& path, PictureFormat format, const PictureOptions& options) {
  const PictureResult picture = NetPicture(net, format, options);
  if (!picture.error.isEmpty()) return NotWritten(path, picture.error);
  const std::string_view bytes(picture.bytes.constData(), static_cast<std::size_t>(picture.bytes.size()));
  if (const int failure = WriteFileWhole(path, bytes); failure != 0) return FileFailureText(path, failure);
  return {};
}

void PaintNetOnPage(QPainter& painter, Net& net, const QRect& page, int dotsPerInch, bool names) {
  const QRect area = PictureArea(net, names);
  if (area.isNull() || page.isEmpty()) return;
  // At 600 dots per inch a net pixel is naturally 6.25 device pixels. A 400 × 200 area on a 4800 ×
  // 6600 page then has ratios 1.92 and 5.28; the smaller one wins, and the final scale is 12, so
  // the width fills the page exactly.
  const double natural = double(dotsPerInch) / kNetDotsPerInch;
  const double fit = std::min({kMaxPrintEnlargement, page.width() / (area.width() * natural),
                               page.height() / (area.height() * natural)});
  const double scale = natural * fit;
  painter.save();
  painter.translate(QRectF(page).center());
  painter.scale(scale, scale);
  // Read from this call backwards: the area's centre moves to the origin, the net is scaled about
  // it, and the origin moves to the page's centre.
  painter.translate(-QRectF(area).center());
  PaintNet(painter, net, PictureForm::Vector, DrawingFor(names));
  painter.restore();
}

}  // namespace kaldo
