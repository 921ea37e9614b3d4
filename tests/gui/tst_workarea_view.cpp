// The working area's view with real mouse and key events: placing, dragging, drawing and
// hitting arcs at 25 %, 100 % and 400 %; the zoom keys and items; the grid and snapping; the
// names beside the elements and the tooltips; the status line with the refused arc's reason for
// every refused pair of the kind table; the settings dialog's grid and names controls.
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include "app/SetupForm.h"
#include "model/ArcGeometry.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::ProgramWindows;

namespace {

QString StatusLabel(TRabForm* area, const char* name) {
  return area->StatusBar()->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

int DarkPixels(const QImage& image, const QRect& rect) {
  int dark = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
  return dark;
}

}  // namespace

class TestWorkAreaView : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;
  std::unique_ptr<ProgramWindows> w;

  // A client point on the arc: the one nearest its middle that the hit test takes.
  QPoint OnArc(const TLinia& arc) {
    const QPoint middle =
        w->area->ClientPointOf({(arc.PosiciiX1 + arc.PosiciiX2) / 2, (arc.PosiciiY1 + arc.PosiciiY2) / 2});
    for (int dy = 0; dy <= 3; ++dy) {
      for (int sign : {1, -1}) {
        const QPoint at = middle + QPoint(0, sign * dy);
        const TPoint net = w->area->NetPointAt(at);
        if (ArcHit(net.x, net.y, arc.Size, {arc.PosiciiX1, arc.PosiciiY1, arc.PosiciiX2, arc.PosiciiY2})) return at;
      }
    }
    return middle;
  }

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  void init() { w = std::make_unique<ProgramWindows>(); }
  void cleanup() { w.reset(); }

  void placingDraggingAndArcsAtEveryZoom_data() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("25 %") << 25;
    QTest::newRow("100 %") << 100;
    QTest::newRow("400 %") << 400;
  }
  void placingDraggingAndArcsAtEveryZoom() {
    QFETCH(int, zoom);
    w->area->SetZoom(zoom);
    QCOMPARE(w->area->Zoom(), zoom);
    // Placing: the element's corner at the net point under the click.
    const QPoint at(60, 50);
    TimageS* circle = w->Place("CIRCLE", at);
    const TPoint expected = w->area->NetPointAt(at);
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(expected.x, expected.y));
    TimageS* perexod = w->Place("PEREXOD", w->area->ClientPointOf({circle->Left + 100, circle->Top - 10}));
    // Dragging: the element moves by the pointer's movement in net pixels.
    const QPoint from = w->On(circle);
    const QPoint to = from + QPoint(20, 30);
    const TPoint moved{circle->Left + w->area->NetPointAt(to).x - w->area->NetPointAt(from).x,
                       circle->Top + w->area->NetPointAt(to).y - w->area->NetPointAt(from).y};
    w->Drag(from, to);
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(moved.x, moved.y));
    // Drawing an arc by clicking both elements, then hitting it.
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    TLinia* arc = FindArc(w->net(), "ARROW1");
    QCOMPARE(arc->Posicii2, perexod);
    w->Paint();
    QCOMPARE(QPoint(arc->PosiciiX1, arc->PosiciiY1), QPoint(circle->Left + 14, circle->Top + 14));  // net coordinates
    w->Click(OnArc(*arc));
    QVERIFY(arc->Down);
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("ARROW1"));
    // The element is drawn where the zoom puts it.
    w->ClickOn("PEREXOD1");
    w->Paint();
    const QImage picture = w->surface()->grab().toImage();
    const QPoint corner = w->area->ClientPointOf({perexod->Left, perexod->Top});
    QVERIFY(DarkPixels(picture, QRect(corner, QSize(2, 2))) > 0);
    // The model file holds net coordinates, whatever the zoom.
    const std::string bytes = w->Bytes();
    QVERIFY(bytes.find("PosX=" + std::to_string(circle->Left) + "\r\n") != std::string::npos);
  }

  void zoomKeysItemsAndStatus() {
    QCOMPARE(StatusLabel(w->area, "ZoomLabel"), QStringLiteral("Масштаб: 100 %"));
    w->Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);  // Ctrl and the "+" key
    QCOMPARE(w->area->Zoom(), 125);
    w->Key(Qt::Key_Equal, Qt::ControlModifier);  // the same key without Shift
    QCOMPARE(w->area->Zoom(), 150);
    QCOMPARE(StatusLabel(w->area, "ZoomLabel"), QStringLiteral("Масштаб: 150 %"));
    QCOMPARE(Settings.Extensions.Zoom, 150);  // a view setting, kept in the settings
    for (int i = 0; i < 12; ++i) w->Key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w->area->Zoom(), 25);
    w->Key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w->area->Zoom(), 100);
    for (QAction* item : w->main->ViewMenu->actions())
      if (item->text() == QStringLiteral("Увеличить")) item->trigger();
    QCOMPARE(w->area->Zoom(), 125);
    // Zooming out at the surface's corner and in again shows the same part of the net.
    w->area->SetScrollPos({0, 0});
    w->area->SetZoom(100);
    const TimageS* placed = w->Place("CIRCLE", {50, 50});
    w->area->SetZoom(25);
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{0, 0}));
    w->area->SetZoom(100);
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{0, 0}));
    QCOMPARE(QPoint(placed->Left, placed->Top), QPoint(50, 50));
    // Zooming keeps the net point at the view's centre where the scroll range allows.
    w->area->SetScrollPos({1000, 2000});
    const QPoint centre = w->surface()->rect().center();
    const TPoint before = w->area->NetPointAt(centre);
    const ScrollPosition scrollBefore = w->area->ScrollPos();
    w->area->SetZoom(400);
    const TPoint after = w->area->NetPointAt(centre);
    const ScrollPosition scrollAfter = w->area->ScrollPos();
    QVERIFY(std::abs((after.x + scrollAfter.horizontal) - (before.x + scrollBefore.horizontal)) <= 2);
    QVERIFY(std::abs((after.y + scrollAfter.vertical) - (before.y + scrollBefore.vertical)) <= 2);
  }

  void zoomReadFromTheSettingsFileAtStart() {
    w.reset();
    QFile ini(home_.filePath(QStringLiteral("tevan.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Extensions]\r\nZoom=200\r\nGridShow=1\r\nGridStep=24\r\n");
    ini.close();
    w = std::make_unique<ProgramWindows>();
    w->main->show();  // the first showing reads the settings file
    QCOMPARE(w->area->Zoom(), 200);
    QVERIFY(Settings.Extensions.GridShow);
    QCOMPARE(Settings.Extensions.GridStep, 24);
    w->main->close();  // and closing writes it back
    w.reset();
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("Zoom=200"));
    ini.close();
    QVERIFY(QFile::remove(ini.fileName()));
  }

  void snapPutsCentresOnTheGrid() {
    Settings.Extensions.GridSnap = true;
    Settings.Extensions.GridStep = 20;
    TimageS* circle = w->Place("CIRCLE", {100, 75});
    QCOMPARE(QPoint(circle->Left + 14, circle->Top + 14), QPoint(120, 80));
    TimageS* perexod = w->Place("PEREXOD", {200, 100});
    QCOMPARE(QPoint(perexod->Left + 2, perexod->Top + 22), QPoint(200, 120));
    w->Drag(w->On(circle), w->On(circle) + QPoint(33, 12));
    QCOMPARE(QPoint(circle->Left + 14, circle->Top + 14), QPoint(160, 100));
    // The grid stays on the surface when the view is scrolled.
    for (int i = 0; i < 7; ++i) w->Key(Qt::Key_Right);
    TimageS* oval = w->Place("OVAL", {300, 300});
    QCOMPARE((oval->Left + 15 + 7) % 20, 0);
    Settings.Extensions.GridSnap = false;
    TimageS* free = w->Place("OVAL", {301, 203});
    QCOMPARE(QPoint(free->Left, free->Top), QPoint(301, 203));
  }

  void gridIsDrawnUnderTheNet() {
    Settings.Extensions.GridStep = 20;
    Settings.Extensions.GridShow = false;
    w->Paint();
    QCOMPARE(w->surface()->grab().toImage().pixelColor(40, 7), QColor(Qt::white));
    Settings.Extensions.GridShow = true;
    w->Paint();
    const QImage grid = w->surface()->grab().toImage();
    QCOMPARE(grid.pixelColor(40, 7), QColor(0xDC, 0xDC, 0xDC));
    QCOMPARE(grid.pixelColor(47, 7), QColor(Qt::white));
    // Under an element the element is drawn.
    w->Place("MARK", {30, 30});
    w->Paint();
    QVERIFY(qGray(w->surface()->grab().toImage().pixel(40, 40)) < 100);
  }

  void namesBesideTheElementsAndTheirSetting() {
    const TimageS* perexod = w->Place("PEREXOD", {200, 100});
    const QRect under(perexod->Left - 30, perexod->Top + perexod->Height + 1, 64, 14);
    Settings.Extensions.ShowNames = true;
    w->Paint();
    QVERIFY(DarkPixels(w->surface()->grab().toImage(), under) > 10);
    Settings.Extensions.ShowNames = false;
    w->Paint();
    QCOMPARE(DarkPixels(w->surface()->grab().toImage(), under), 0);
  }

  void tooltipHasTheDetails() {
    TimageS* oval = w->Place("OVAL", {100, 80});
    oval->Parametr = 4;
    oval->IndexMain = 1;
    oval->ProcNameOnChange = "Procedure OVAL1OnChange(NameComponent:TComponent);";
    w->area->SetZoom(200);
    const QPoint at = w->On(oval);
    QHelpEvent help(QEvent::ToolTip, at, w->surface()->mapToGlobal(at));
    QApplication::sendEvent(w->surface(), &help);
    QCOMPARE(QToolTip::text(),
             QStringLiteral("OVAL1\nПозиция очереди\nПараметр: 4\nИндекс: 1\n"
                            "Процедура: Procedure OVAL1OnChange(NameComponent:TComponent);"));
    QToolTip::hideText();
  }

  void statusLineShowsPlaceAndSelection() {
    w->Place("KVAD", {100, 80});
    w->area->SetZoom(200);
    w->Move(QPoint(30, 50));
    QCOMPARE(StatusLabel(w->area, "PlaceLabel"), QStringLiteral("X: 15  Y: 25"));
    w->ClickOn("KVAD1");
    QCOMPARE(StatusLabel(w->area, "SelectionLabel"), QStringLiteral("KVAD1 (Разрешающая позиция)"));
    w->Click({5, 5});
    QCOMPARE(StatusLabel(w->area, "SelectionLabel"), QString());
  }

  // Every pair the kind rules refuse, and the ends already taken: the status line says which
  // rule refused, in the rules' order.
  void refusedArcReasons_data() {
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("reason");
    const QString same = QStringLiteral("Элементы одного вида не соединяются дугой");
    const QString positions = QStringLiteral("Между позициями дуга ведёт только в маркер");
    const QString mark = QStringLiteral("Маркер может быть соединён только с переходом");
    const QString resolution = QStringLiteral("Из перехода нельзя провести дугу в разрешающую позицию");
    // tail c
    QTest::newRow("c-c") << "CIRCLE1" << "CIRCLE2" << same;
    QTest::newRow("c-k") << "CIRCLE1" << "KVAD1" << positions;
    QTest::newRow("c-o") << "CIRCLE1" << "OVAL1" << positions;
    // tail k
    QTest::newRow("k-c") << "KVAD1" << "CIRCLE1" << positions;
    QTest::newRow("k-k") << "KVAD1" << "KVAD2" << same;
    QTest::newRow("k-o") << "KVAD1" << "OVAL1" << positions;
    // tail m
    QTest::newRow("m-c") << "MARK1" << "CIRCLE1" << mark;
    QTest::newRow("m-k") << "MARK1" << "KVAD1" << mark;
    QTest::newRow("m-m") << "MARK1" << "MARK2" << same;
    QTest::newRow("m-o") << "MARK1" << "OVAL1" << mark;
    // tail o
    QTest::newRow("o-c") << "OVAL1" << "CIRCLE1" << positions;
    QTest::newRow("o-k") << "OVAL1" << "KVAD1" << positions;
    QTest::newRow("o-o") << "OVAL1" << "OVAL2" << same;
    // tail p
    QTest::newRow("p-k") << "PEREXOD1" << "KVAD1" << resolution;
    QTest::newRow("p-p") << "PEREXOD1" << "PEREXOD2" << same;
    // ends already taken (ARROW1 CIRCLE3 -> PEREXOD3, ARROW2 PEREXOD3 -> OVAL3, ARROW3 KVAD3 -> PEREXOD3)
    QTest::newRow("second outgoing") << "CIRCLE3" << "PEREXOD1"
                                     << QStringLiteral("У CIRCLE3 уже есть выходящая дуга: больше одной бывает "
                                                       "только у перехода");
    QTest::newRow("second incoming") << "PEREXOD1" << "OVAL3"
                                     << QStringLiteral("В OVAL3 уже входит дуга: больше одной бывает только у "
                                                       "перехода");
    QTest::newRow("second resolution") << "KVAD2" << "PEREXOD3"
                                       << QStringLiteral("В PEREXOD3 уже входит дуга из разрешающей позиции");
  }
  void refusedArcReasons() {
    QFETCH(QString, tail);
    QFETCH(QString, head);
    QFETCH(QString, reason);
    int x = 20;
    for (const char* kind : {"CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD"}) {
      for (int y : {20, 110, 200}) w->Place(kind, {x, y});
      x += 80;
    }
    QVERIFY(w->Join("CIRCLE3", "PEREXOD3"));
    QVERIFY(w->Join("PEREXOD3", "OVAL3"));
    QVERIFY(w->Join("KVAD3", "PEREXOD3"));
    const std::string bytes = w->Bytes();
    QVERIFY(!w->Join(tail.toLatin1().constData(), head.toLatin1().constData()));
    QCOMPARE(w->area->StatusBar()->currentMessage(), reason);
    QCOMPARE(w->Bytes(), bytes);
    w->ClickOn("CIRCLE1");  // the next press clears it
    QCOMPARE(w->area->StatusBar()->currentMessage(), QString());
    QVERIFY(w->Join("MARK1", "PEREXOD1"));  // an arc made says nothing
    QCOMPARE(w->area->StatusBar()->currentMessage(), QString());
  }

  // The settings dialog's editor page sets the grid and the names; the working area shows them
  // at once.
  void settingsDialogGridAndNames() {
    TSetupForm* dialog = w->program->SetupDialog();
    QTimer::singleShot(0, dialog, [dialog] {
      QCOMPARE(dialog->GridStepEdit->value(), 16);
      QVERIFY(!dialog->GridShowBox->isChecked());
      QVERIFY(dialog->ShowNamesBox->isChecked());
      QCOMPARE(dialog->GridStepEdit->minimum(), 2);
      QCOMPARE(dialog->GridStepEdit->maximum(), 200);
      dialog->GridStepEdit->setValue(25);
      dialog->GridShowBox->setChecked(true);
      dialog->GridSnapBox->setChecked(true);
      dialog->ShowNamesBox->setChecked(false);
      dialog->ApplyButton->click();
    });
    dialog->ShowModal();
    QCOMPARE(Settings.Extensions.GridStep, 25);
    QVERIFY(Settings.Extensions.GridShow);
    QVERIFY(Settings.Extensions.GridSnap);
    QVERIFY(!Settings.Extensions.ShowNames);
    // "Отмена" keeps them.
    QTimer::singleShot(0, dialog, [dialog] {
      QCOMPARE(dialog->GridStepEdit->value(), 25);
      dialog->GridShowBox->setChecked(false);
      dialog->CancelButton->click();
    });
    dialog->ShowModal();
    QVERIFY(Settings.Extensions.GridShow);
  }

  // Pictures for the documentation, only when KALDO_SCREENSHOTS names a folder.
  void screenshots() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    kaldo::testing::MessageBoxWatcher boxes;
    QVERIFY(w->main->OpenFileName(QStringLiteral(KALDO_EXAMPLES "/router.ALF"), true));
    w->Refresh();
    w->area->resize(760, 520);
    w->area->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->area));
    Settings.Extensions.GridShow = true;
    Settings.Extensions.GridStep = 20;
    Settings.Extensions.ShowNames = true;
    w->area->SetZoom(150);
    w->area->SetScrollPos({0, 0});
    w->ClickOn("PEREXOD1");
    w->Move(w->On("PEREXOD1"));
    w->Paint();
    QVERIFY(w->area->grab().save(folder + QStringLiteral("/workarea-zoom-grid.png")));

    Settings.Extensions.GridShow = false;
    w->area->SetZoom(100);
    w->area->SetScrollPos({0, 0});
    w->Click({5, 5});
    const QPoint from(20, 20);
    const QPoint to(430, 250);
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, from);
    w->Move(to);
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, to);
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, w->On("PEREXOD1"));
    w->Move(w->On("PEREXOD1") + QPoint(60, 50));
    w->Paint();
    QVERIFY(w->area->grab().save(folder + QStringLiteral("/workarea-multiselect.png")));
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, w->On("PEREXOD1") + QPoint(60, 50));
  }
};

QTEST_MAIN(TestWorkAreaView)
#include "tst_workarea_view.moc"
