// The pictures of the net, drawn as the working area draws it: the PNG export against a grab of
// the working area at the same scale, its size, the SVG and PDF exports as other programs read
// them (xmllint, pdfinfo) and as they look against the PNG, the picture whatever the zoom and
// scroll, what cannot be drawn or written, and the printed page.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "editor/NetExport.h"
#include "editor/WorkArea.h"
#include "model/ModelFile.h"
#include "model/Settings.h"
#include "tst_workarea_support.h"

using namespace kaldo;

namespace {

QString Example(const char* name) { return QStringLiteral(KALDO_EXAMPLES "/%1.ALF").arg(QLatin1String(name)); }

// A working area of the size showing the net, at 100 %.
std::unique_ptr<TRabForm> AreaWith(std::unique_ptr<Net> net, ScrollPosition scroll, QSize size = QSize(780, 700)) {
  auto area = std::make_unique<TRabForm>();
  area->resize(size);
  area->show();
  area->AdoptModel(std::move(net), scroll);
  return area;
}

// The example as Open leaves it.
std::unique_ptr<TRabForm> OpenedArea(const QString& example) {
  auto net = std::make_unique<Net>();
  NoProgress progress;
  const LoadResult loaded = LoadModelFile(Example(example.toLatin1().constData()).toStdString(), *net, progress);
  if (!loaded.Ok()) qWarning("%s", loaded.error.c_str());
  return AreaWith(std::move(net), loaded.scroll);
}

TimageS* Place(Net& net, std::string_view kind, int x, int y) {
  const std::string name = net.NextName(kind);
  TimageS* element = net.CreateElement(name, x, y, true, false);
  net.LoadPicture(kind, name);
  return element;
}

void Join(Net& net, const TimageS* tail, const TimageS* head, Colour colour = 0, int size = 2) {
  net.CreateArc(net.NextName(kArrow), TToshki{tail->Name, head->Name}, 0x0000FF, colour, true, size);
}

// Every kind of element and arcs in every direction, small enough to be seen whole at 300 %.
std::unique_ptr<Net> EveryKind() {
  auto net = std::make_unique<Net>();
  TimageS* mark = Place(*net, kMark, 20, 20);
  TimageS* in = Place(*net, kPerexod, 80, 10);
  TimageS* queue = Place(*net, kOval, 130, 22);
  TimageS* through = Place(*net, kPerexod, 200, 10);
  TimageS* circle = Place(*net, kCircle, 150, 110);
  TimageS* kvad = Place(*net, kKvad, 60, 120);
  Join(*net, mark, in);
  Join(*net, in, queue, 0x008000, 3);
  Join(*net, queue, through);
  Join(*net, through, circle, 0x000080, 1);
  Join(*net, kvad, in);
  Join(*net, circle, in);
  return net;
}

QImage Png(Net& net, double scale, bool names = true) {
  PictureOptions options;
  options.scale = scale;
  options.names = names;
  const PictureResult picture = NetPicture(net, PictureFormat::Png, options);
  if (!picture.error.isEmpty()) qWarning("%s", qPrintable(picture.error));
  return QImage::fromData(picture.bytes, "PNG").convertToFormat(QImage::Format_RGB32);
}

QByteArray Picture(Net& net, PictureFormat format, bool names = true) {
  PictureOptions options;
  options.title = QStringLiteral("сеть");
  options.names = names;
  const PictureResult picture = NetPicture(net, format, options);
  if (!picture.error.isEmpty()) qWarning("%s", qPrintable(picture.error));
  return picture.bytes;
}

int ChannelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How many pixels of `picture` differ by more than `tolerance` in a channel from `screen`, where
// the picture's (0, 0) is at `offset`.
int DifferentPixels(const QImage& picture, const QImage& screen, QPoint offset, int tolerance) {
  int different = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      different += ChannelDifference(picture.pixel(x, y), screen.pixel(x + offset.x(), y + offset.y())) > tolerance;
  return different;
}

// The rectangle of the pixels darker than white.
QRect Ink(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 200) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The SVG as Qt's renderer draws it at its own size, over red (which its background covers).
QImage RenderedSvg(const QByteArray& bytes) {
  QSvgRenderer svg(bytes);
  QImage rendered(svg.viewBox().size(), QImage::Format_RGB32);
  rendered.fill(Qt::red);
  QPainter painter(&rendered);
  svg.render(&painter);
  return rendered;
}

int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 200;
  return dark;
}

// Runs a tool on a file; skipped with a message when the tool is not installed.
struct ToolRun {
  bool found = false;
  int status = -1;
  QString output;
};
ToolRun RunTool(const QString& tool, const QStringList& arguments) {
  ToolRun run;
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return run;
  run.found = true;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  process.waitForFinished(60000);
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = QString::fromUtf8(process.readAll());
  return run;
}

}  // namespace

class TestPictures : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;
  QTemporaryDir out_;

  QString WriteOut(const QString& name, const QByteArray& bytes) {
    const QString path = out_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  void init() { Settings = DefaultSettings(); }

  // The PNG is the working area's own picture of the net: the same pixels at the same scale.
  void pngIsTheWorkingAreaAtTheSameScale_data() {
    QTest::addColumn<QString>("example");  // "" for the net of every kind
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("names");
    QTest::newRow("bank at 100 %") << QStringLiteral("bank") << 100 << true;
    QTest::newRow("router at 100 % without names") << QStringLiteral("router") << 100 << false;
    QTest::newRow("every kind at 200 %") << QString() << 200 << true;
    QTest::newRow("every kind at 300 % without names") << QString() << 300 << false;
  }
  void pngIsTheWorkingAreaAtTheSameScale() {
    QFETCH(QString, example);
    QFETCH(int, zoom);
    QFETCH(bool, names);
    Settings.Extensions.ShowNames = names;
    std::unique_ptr<TRabForm> area = example.isEmpty() ? AreaWith(EveryKind(), {}) : OpenedArea(example);
    const ScrollPosition opened = area->ScrollPos();
    area->SetZoom(zoom);
    area->SetScrollPos(opened);  // the net where it was at 100 %
    const double scale = zoom / 100.0;
    const QRect shown = PictureArea(area->Model(), names);
    const QImage png = Png(area->Model(), scale, names);
    QCOMPARE(png.size(), PngSize(shown, scale));
    QVERIFY(Ink(png).isValid());

    const QImage screen = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint offset = area->ClientPointOf({shown.left(), shown.top()});
    QVERIFY2(screen.rect().contains(QRect(offset, png.size())), "the whole net is in the view");
    // A few pixels of the text may be placed a shade apart by the two devices.
    const int different = DifferentPixels(png, screen, offset, 24);
    QVERIFY2(different <= png.width() * png.height() / 1000,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(different).arg(png.width() * png.height())));
  }

  // The whole net at its own size: the PNG's size follows the net and the scale, and nothing of
  // the net is cut off at any edge (the margin stays white).
  void pngHasTheSizeOfTheNetAtTheScale_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    // One simple position (28 x 28) and a margin of 10 on each side.
    QTest::newRow("1") << 1.0 << QSize(48, 48);
    QTest::newRow("2") << 2.0 << QSize(96, 96);
    QTest::newRow("0.5") << 0.5 << QSize(24, 24);
    QTest::newRow("0.3, rounded up") << 0.3 << QSize(15, 15);
    QTest::newRow("10, the largest") << 10.0 << QSize(480, 480);
  }
  void pngHasTheSizeOfTheNetAtTheScale() {
    QFETCH(double, scale);
    QFETCH(QSize, size);
    Net net;
    Place(net, kCircle, 100, 50);
    QCOMPARE(Png(net, scale, false).size(), size);
  }

  void nothingOfTheNetIsCutOff_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<double>("scale");
    for (const char* example : {"bank", "router", "assembly", "generator", "attributes"})
      for (double scale : {1.0, 2.5}) QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(example)).arg(scale))) << QString::fromLatin1(example) << scale;
  }
  void nothingOfTheNetIsCutOff() {
    QFETCH(QString, example);
    QFETCH(double, scale);
    std::unique_ptr<TRabForm> area = OpenedArea(example);
    for (bool names : {true, false}) {
      const QImage png = Png(area->Model(), scale, names);
      const QRect ink = Ink(png);
      // The net's own extent is measured, so its ink ends within a pixel or two of the margin;
      // below a name the font keeps the room of its descenders.
      const int margin = int(kPictureMargin * scale);
      const int slack = int(std::ceil(2 * scale));
      const int descent = names ? int(std::ceil(4 * scale)) : 0;
      const int gaps[] = {ink.left(), ink.top(), png.width() - 1 - ink.right(), png.height() - 1 - ink.bottom()};
      for (int side = 0; side < 4; ++side) {
        const int gap = gaps[side];
        QVERIFY2(gap >= margin - slack && gap <= margin + slack + (side == 3 ? descent : 0),
                 qPrintable(QStringLiteral("names %1: ink %2,%3 %4x%5 in %6x%7")
                                .arg(names).arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                .arg(png.width()).arg(png.height())));
      }
    }
  }

  // The picture is the net, not the view: neither the zoom, nor the scroll, nor what is
  // selected changes it.
  void thePictureIsTheSameWhateverTheViewShows() {
    std::unique_ptr<TRabForm> area = OpenedArea(QStringLiteral("router"));
    const QImage before = Png(area->Model(), 1);
    // Without the names: the SVG renderer places glyphs at fractions of a pixel, which differ
    // with the text's place in the file.
    const QImage svgBefore = RenderedSvg(Picture(area->Model(), PictureFormat::Svg, false));
    area->SetZoom(250);
    area->SetScrollPos({area->ScrollPos().vertical + 37, area->ScrollPos().horizontal + 120});
    for (const NetObject& object : area->Model().NetList()) {
      if (auto* arc = std::get_if<TLinia*>(&object)) (*arc)->Down = true;
      if (auto* element = std::get_if<TimageS*>(&object)) (*element)->Down = true;
    }
    area->viewport()->repaint();
    QCOMPARE(Png(area->Model(), 1), before);
    // The SVG's strokes are placed from the scrolled elements' places and come out the same.
    QCOMPARE(RenderedSvg(Picture(area->Model(), PictureFormat::Svg, false)), svgBefore);
  }

  // Other programs read the SVG and the PDF, and what they show is the net of the PNG.
  void svgAndPdfAreReadByOtherProgramsAndShowTheNet_data() {
    QTest::addColumn<QString>("example");
    for (const char* example : {"bank", "router", "assembly", "generator", "attributes"})
      QTest::newRow(example) << QString::fromLatin1(example);
  }
  void svgAndPdfAreReadByOtherProgramsAndShowTheNet() {
    QFETCH(QString, example);
    std::unique_ptr<TRabForm> area = OpenedArea(example);
    const QRect shown = PictureArea(area->Model(), true);
    const QImage png = Png(area->Model(), 1);
    QStringList skipped;

    const QString svgPath = WriteOut(example + QStringLiteral(".svg"), Picture(area->Model(), PictureFormat::Svg));
    const ToolRun xmllint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svgPath});
    if (xmllint.found)
      QVERIFY2(xmllint.status == 0 && xmllint.output.isEmpty(), qPrintable(xmllint.output));
    else
      skipped << QStringLiteral("xmllint (libxml2-utils)");
    QFile svgFile(svgPath);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QImage rendered = RenderedSvg(svgFile.readAll());
    QCOMPARE(rendered.size(), shown.size());
    // Vector rings and bitmap rings differ in some of their edge pixels, a renderer's text in a
    // few of its own: a tenth of what the net inks at most, which a missing name or arc exceeds.
    const int dark = DarkPixels(png);
    const int svgDifferent = DifferentPixels(rendered, png, {}, 128);
    QVERIFY2(svgDifferent <= dark / 10, qPrintable(QStringLiteral("%1 of %2").arg(svgDifferent).arg(dark)));

    const QString pdfPath = WriteOut(example + QStringLiteral(".pdf"), Picture(area->Model(), PictureFormat::Pdf));
    const ToolRun pdfinfo = RunTool(QStringLiteral("pdfinfo"), {pdfPath});
    if (pdfinfo.found) {
      QVERIFY2(pdfinfo.status == 0, qPrintable(pdfinfo.output));
      QVERIFY2(pdfinfo.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))), qPrintable(pdfinfo.output));
      QVERIFY2(pdfinfo.output.contains(QStringLiteral("Title:           ") + QStringLiteral("сеть")), qPrintable(pdfinfo.output));
      // One net pixel is 1/96 inch, 0.75 of a point.
      const QRegularExpressionMatch page =
          QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(pdfinfo.output);
      QVERIFY2(page.hasMatch(), qPrintable(pdfinfo.output));
      QVERIFY(std::abs(page.captured(1).toDouble() - shown.width() * 0.75) < 1);
      QVERIFY(std::abs(page.captured(2).toDouble() - shown.height() * 0.75) < 1);
    } else {
      skipped << QStringLiteral("pdfinfo (poppler-utils)");
    }
    const QString pdfRendered = out_.filePath(example + QStringLiteral("-pdf"));
    const ToolRun pdftoppm = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                                  pdfPath, pdfRendered});
    if (pdftoppm.found) {
      QVERIFY2(pdftoppm.status == 0, qPrintable(pdftoppm.output));
      QImage page = QImage(pdfRendered + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
      QVERIFY(std::abs(page.width() - png.width()) <= 1 && std::abs(page.height() - png.height()) <= 1);
      page = page.copy(QRect(QPoint(0, 0), png.size()));
      const int pdfDifferent = DifferentPixels(page, png, {}, 128);
      QVERIFY2(pdfDifferent <= dark / 10, qPrintable(QStringLiteral("%1 of %2").arg(pdfDifferent).arg(dark)));
    } else {
      skipped << QStringLiteral("pdftoppm (poppler-utils)");
    }
    if (!skipped.isEmpty())
      QSKIP(qPrintable(QStringLiteral("not installed, their checks left out: ") + skipped.join(QStringLiteral(", "))));
  }

  // What cannot be drawn or written is said, and no file is left or changed.
  void refusedPicturesSayWhyAndWriteNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("message");
    QTest::newRow("no elements") << QStringLiteral("empty") << QStringLiteral("out.svg") << 1.0
                                 << QStringLiteral("в модели нет ни одного элемента: рисовать нечего");
    QTest::newRow("a PNG over its largest size")
        << QStringLiteral("far") << QStringLiteral("out.png") << 2.0
        << QStringLiteral("при масштабе 2 рисунок PNG был бы 80096 × 96 точек, а он может быть не больше 32767 "
                          "точек по стороне и 100000000 точек всего; уменьшите масштаб");
    QTest::newRow("a scale out of range") << QStringLiteral("one") << QStringLiteral("out.png") << 12.0
                                          << QStringLiteral("масштаб 12 вне допустимых пределов (от 0.1 до 10)");
    QTest::newRow("a folder in the file's place")
        << QStringLiteral("one") << QStringLiteral("folder.pdf") << 1.0 << QStringLiteral("это папка, а не файл");
  }
  void refusedPicturesSayWhyAndWriteNothing() {
    QFETCH(QString, what);
    QFETCH(QString, file);
    QFETCH(double, scale);
    QFETCH(QString, message);
    Net net;
    if (what != QLatin1String("empty")) Place(net, kCircle, 0, 0);
    if (what == QLatin1String("far")) Place(net, kCircle, 40000, 0);
    QVERIFY(QDir(out_.path()).mkpath(QStringLiteral("folder.pdf")));
    const QString path = out_.filePath(file);
    const QStringList before = QDir(out_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    PictureOptions options;
    options.scale = scale;
    options.names = false;
    const QString error = ExportNetPicture(net, QFile::encodeName(path).toStdString(),
                                           *PictureFormatOf(file.toStdString()), options);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(file), qPrintable(error));
    QCOMPARE(QDir(out_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
  }

  // A printed page holds the whole net, centred, as large as the page allows up to four times
  // its own size.
  void thePageHoldsTheWholeNetFitted_data() {
    QTest::addColumn<QString>("net");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<QString>("fits");  // which of the page's sides the net fills, or "4x"
    QTest::newRow("router on a landscape page: the width") << QStringLiteral("router") << QSize(1100, 780) << 96
                                                           << QStringLiteral("width");
    QTest::newRow("router on a narrow page at 300 dpi") << QStringLiteral("router") << QSize(2400, 3400) << 300
                                                        << QStringLiteral("width");
    QTest::newRow("bank on a square page: the width") << QStringLiteral("bank") << QSize(900, 900) << 96
                                                      << QStringLiteral("width");
    QTest::newRow("a net wider than the page, made smaller") << QStringLiteral("wide") << QSize(1100, 780) << 96
                                                             << QStringLiteral("width");
    QTest::newRow("a tall net") << QStringLiteral("tall") << QSize(1100, 780) << 96 << QStringLiteral("height");
    QTest::newRow("one element: four times its size") << QStringLiteral("one") << QSize(1100, 780) << 96
                                                      << QStringLiteral("4x");
  }
  void thePageHoldsTheWholeNetFitted() {
    QFETCH(QString, net);
    QFETCH(QSize, page);
    QFETCH(int, dotsPerInch);
    QFETCH(QString, fits);
    Settings.Extensions.ShowNames = false;
    auto model = std::make_unique<Net>();
    if (net == QLatin1String("one") || net == QLatin1String("wide") || net == QLatin1String("tall")) {
      Place(*model, kCircle, 0, 0);
      if (net == QLatin1String("wide")) Place(*model, kCircle, 5000, 300);
      if (net == QLatin1String("tall")) Place(*model, kCircle, 300, 3000);
    }
    std::unique_ptr<TRabForm> area = model->NetList().empty() ? OpenedArea(net) : AreaWith(std::move(model), {});
    QImage sheet(page, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
      QPainter painter(&sheet);
      PaintNetOnPage(painter, area->Model(), QRect(QPoint(0, 0), page), dotsPerInch, false);
    }
    const QRect ink = Ink(sheet);
    QVERIFY(ink.isValid());
    QVERIFY(sheet.rect().contains(ink));
    // Centred: the white on the left and on the right (above and below) alike.
    QVERIFY2(std::abs(ink.left() - (page.width() - 1 - ink.right())) <= 3, qPrintable(QString::number(ink.left())));
    QVERIFY2(std::abs(ink.top() - (page.height() - 1 - ink.bottom())) <= 3, qPrintable(QString::number(ink.top())));
    const QRect netArea = PictureArea(area->Model(), false);
    if (fits == QLatin1String("4x")) {
      const double natural = dotsPerInch / 96.0;
      QVERIFY2(std::abs(ink.width() - 28 * 4 * natural) <= 4, qPrintable(QString::number(ink.width())));
    } else {
      // The net with its margin fills that side of the page.
      const bool width = fits == QLatin1String("width");
      const double scale = width ? double(page.width()) / netArea.width() : double(page.height()) / netArea.height();
      const int filled = width ? ink.width() : ink.height();
      const int expected = int((width ? netArea.width() : netArea.height()) * scale - 2 * kPictureMargin * scale);
      QVERIFY2(std::abs(filled - expected) <= int(4 * scale) + 2,
               qPrintable(QStringLiteral("%1 against %2").arg(filled).arg(expected)));
    }
  }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
