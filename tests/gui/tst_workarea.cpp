// The working area with real mouse and key events: placing, arcs under the kind rules, selection,
// dragging, deleting, the double click, scrolling, and a drawn net saved and opened again.
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "editor/ElementPictures.h"
#include "editor/Pointers.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::ProgramWindows;

// Qt Test runs the private slots in order. init() opens a fresh set of windows before each test
// and cleanup() closes them, so numbering starts again and the tests can rely on names such as
// CIRCLE1 and ARROW1. The tests drive the windows through the helpers of ProgramWindows, then
// compare the net, the inspector and the current tool.
class TestWorkArea : public QObject {
  Q_OBJECT
 private:
  // Belongs to the test object, so the temporary folder outlives the windows of every single test
  // and is removed at the end.
  QTemporaryDir home_;
  // Null between cleanup() and the next init(); a test must not keep pointers to elements beyond
  // its own run.
  std::unique_ptr<ProgramWindows> w;

 private slots:
  // Runs once, before the first init(), so the temporary home is in place when the first windows
  // are made.
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  void init() { w = std::make_unique<ProgramWindows>(); }
  // Qt Test calls this after a failed test too, so a failure leaves no windows behind for the next
  // one.
  void cleanup() { w.reset(); }

  // The click point becomes the element's top left corner, and the tool falls back to ARROWSTOP
  // after one use. That is why the second click, on empty background, leaves the net with one
  // object.
  void placingWithTheCircleTool() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    QCOMPARE(QString::fromStdString(circle->Name), QStringLiteral("CIRCLE1"));
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(100, 80));
    QCOMPARE(QSize(circle->Width, circle->Height), QSize(28, 28));
    QCOMPARE(w->Tool(), QStringLiteral("ARROWSTOP"));
    w->Click({300, 300});  // one element per tool choice
    QCOMPARE(w->net().NetList().size(), std::size_t{1});
  }

  void windowIsAsHighAsItsBuiltInLimitAndAsWideAsTheScreen() {
    QCOMPARE(w->area->maximumHeight(), 776);
    w->area->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->area));
    // The width depends on the screen the window is on, so it is compared after the window has
    // been exposed.
    QCOMPARE(w->area->maximumWidth(), w->area->screen()->geometry().width());
  }

  // The sizes are the natural sizes of the pictures. KVAD and MARK are one pixel higher than wide,
  // so a swapped width and height would show.
  void elementsShowTheirKindsPicturesAtTheirSizes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("KVAD") << "KVAD" << QSize(28, 29);
    QTest::newRow("CIRCLE") << "CIRCLE" << QSize(28, 28);
    QTest::newRow("OVAL") << "OVAL" << QSize(30, 20);
    QTest::newRow("MARK") << "MARK" << QSize(20, 21);
    QTest::newRow("PEREXOD") << "PEREXOD" << QSize(4, 45);
  }
  void elementsShowTheirKindsPicturesAtTheirSizes() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    // The size is checked twice: on the picture itself and on an element placed with the tool,
    // which must take over the picture's size.
    QCOMPARE(ElementPicture(kind.toStdString()).size(), size);
    // The temporary byte array lives until the end of this statement, so the character pointer is
    // valid for the whole call.
    TimageS* element = w->Place(kind.toLatin1().constData(), {100, 80});
    QCOMPARE(QSize(element->Width, element->Height), size);
  }

  void pointersAreTwoColourThirtyTwoSquareWithTheHotSpotTopLeft() {
    for (const char* name : {"SIMPLE", "REC", "OVAL1", "MARK", "TRANS", "ARC", "ARCREC", "ARCOVAL", "ARCSIM",
                             "ARCTRAN", "ARCMARK"}) {
      const QCursor pointer = PointerShape(name);
      QCOMPARE(pointer.shape(), Qt::BitmapCursor);
      QCOMPARE(pointer.pixmap().size(), QSize(32, 32));
      QCOMPARE(pointer.hotSpot(), QPoint(0, 0));
      // In this format pixel() gives plain colour values with a separate alpha, so the comparisons
      // with 0 and 255 below are exact.
      const QImage image = pointer.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          const QRgb pixel = image.pixel(x, y);
          // Equal channels mean a grey, and a grey of 0 or 255 is pure black or white. A smoothed
          // edge, for example 128, would fail.
          const bool blackOrWhite = qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) &&
                                    (qRed(pixel) == 0 || qRed(pixel) == 255);
          // Fully transparent pixels pass whatever colour they carry; the pointer's name is
          // printed on failure.
          QVERIFY2(qAlpha(pixel) == 0 || blackOrWhite, name);
        }
      }
    }
  }

  // The pointer is an override cursor of the whole application. It changes when the tool is
  // chosen, again when the tail is clicked, and is gone after a background click. Cursors are told
  // apart by comparing their pictures.
  void arcStartPointerFollowsTheTailsKind() {
    w->Place("OVAL", {50, 50});
    w->Tool("ARROW");
    // overrideCursor() gives null when no override is set, so this check has to come before the
    // pointer is used.
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->pixmap().toImage(), PointerShape("ARC").pixmap().toImage());
    w->ClickOn("OVAL1");
    QCOMPARE(QGuiApplication::overrideCursor()->pixmap().toImage(), PointerShape("ARCOVAL").pixmap().toImage());
    w->Click({400, 400});  // the background: the normal pointer for the whole program
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  void tooltipNamesTheElementAndHiddenElementsAreNeitherPaintedNorClicked() {
    w->Place("CIRCLE", {100, 80});
    w->Paint();
    // The point lies inside the circle, which covers 100 to 127 across and 80 to 107 down. Sending
    // the help event directly avoids waiting for the hover delay, and sendEvent returns after the
    // event was handled, so the text can be read at once.
    QHelpEvent help(QEvent::ToolTip, QPoint(110, 90), w->surface()->mapToGlobal(QPoint(110, 90)));
    QApplication::sendEvent(w->surface(), &help);
    // The hint, the element's name, comes first; the details follow it.
    QCOMPARE(QToolTip::text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("CIRCLE1"));
    QToolTip::hideText();
    // An element read hidden from a file.
    TimageS* hidden = w->net().CreateElement("CIRCLE7", 200, 200, false, false);
    // The hidden element gets its picture like a visible one, so an empty area below means that it
    // was hidden and not that it had nothing to show.
    w->net().LoadPicture("CIRCLE", "CIRCLE7");
    const QImage picture = w->surface()->grab().toImage();
    int dark = 0;
    // Counts the dark pixels in the 28 by 28 square the circle would cover. One pixel of its
    // outline would make the count differ from 0.
    for (int y = 200; y < 228; ++y)
      for (int x = 200; x < 228; ++x) dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    QCOMPARE(dark, 0);
    w->Tool("OVAL");
    w->Click({210, 210});  // the background, not the hidden element: an oval is placed
    QVERIFY(FindElement(w->net(), "OVAL1") != nullptr);
    // The click went through the hidden element without moving it.
    QCOMPARE(QPoint(hidden->Left, hidden->Top), QPoint(200, 200));
  }

  void activatingTheWorkAreaDisablesViewForm() {
    // Both windows must be on the screen before activation can pass from one to the other.
    w->main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->main));
    QApplication::setActiveWindow(w->area);
    // Activation goes through the window system and arrives later, so the checks wait for it. The
    // menu item is tested without waiting, because the button has already changed by then.
    QTRY_VERIFY(w->area->isActiveWindow());
    QTRY_VERIFY(!w->main->ViewFormButton->isEnabled());
    QVERIFY(!w->main->ViewFormItem->isEnabled());
    QApplication::setActiveWindow(w->main);
    QTRY_VERIFY(w->main->ViewFormButton->isEnabled());
    QVERIFY(w->main->ViewFormItem->isEnabled());
  }

  // A placing tool used on an existing element acts as a selection: the net keeps one object, the
  // tool is dropped and the inspector shows the clicked element.
  void placingToolOnAnElementPlacesNothing() {
    w->Place("CIRCLE", {100, 80});
    w->Tool("CIRCLE");
    w->Click({110, 90});
    QCOMPARE(w->net().NetList().size(), std::size_t{1});
    QCOMPARE(w->Tool(), QStringLiteral("ARROWSTOP"));
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("CIRCLE1"));
  }

  void arcsFromPositionsAndTransitions() {
    w->Place("CIRCLE", {50, 50});
    w->Place("PEREXOD", {200, 40});
    w->Place("PEREXOD", {200, 200});
    w->Place("CIRCLE", {350, 50});
    w->Place("OVAL", {350, 200});
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    // CIRCLE1 already has an arc to PEREXOD1, and a second one leaving it is refused. The next two
    // joins show that a transition may have several arcs leaving it.
    QVERIFY(!w->Join("CIRCLE1", "PEREXOD2"));
    QVERIFY(w->Join("PEREXOD1", "CIRCLE2"));
    QVERIFY(w->Join("PEREXOD1", "OVAL1"));
    QCOMPARE(w->Tool(), QStringLiteral("ARROWSTOP"));
    // The refused join used up no number: the arcs to PEREXOD1, CIRCLE2 and OVAL1 are ARROW1,
    // ARROW2 and ARROW3.
    const TLinia* arc = FindArc(w->net(), "ARROW3");
    QVERIFY(arc != nullptr);
    QCOMPARE(QString::fromStdString(arc->Posicii2->Name), QStringLiteral("OVAL1"));
  }

  // Each row starts from a net without arcs, so the answer depends on the two kinds alone. The row
  // names show the element names that placing gives, so two circles become CIRCLE1 and CIRCLE2.
  void pairsInANetWithoutArcs_data() {
    QTest::addColumn<QString>("tailTool");
    QTest::addColumn<QString>("headTool");
    QTest::addColumn<bool>("created");
    QTest::newRow("CIRCLE1 -> OVAL1") << "CIRCLE" << "OVAL" << false;
    QTest::newRow("PEREXOD1 -> KVAD1") << "PEREXOD" << "KVAD" << false;
    QTest::newRow("MARK1 -> CIRCLE1") << "MARK" << "CIRCLE" << false;
    QTest::newRow("CIRCLE1 -> CIRCLE2") << "CIRCLE" << "CIRCLE" << false;
    QTest::newRow("MARK1 -> PEREXOD1") << "MARK" << "PEREXOD" << true;
    QTest::newRow("CIRCLE1 -> MARK1") << "CIRCLE" << "MARK" << true;
  }
  void pairsInANetWithoutArcs() {
    QFETCH(QString, tailTool);
    QFETCH(QString, headTool);
    QFETCH(bool, created);
    // The names come from the placed elements and are not built from the kind, which makes the row
    // with two circles work like the others.
    const std::string tail = w->Place(tailTool.toLatin1().constData(), {50, 50})->Name;
    const std::string head = w->Place(headTool.toLatin1().constData(), {250, 60})->Name;
    QCOMPARE(w->Join(tail.c_str(), head.c_str()), created);
    // The arrow tool is dropped after a refused pair as well as after a created arc.
    QCOMPARE(w->Tool(), QStringLiteral("ARROWSTOP"));
  }

  // Joining KVAD1 to PEREXOD1 writes the position's name into the transition's Name2. While that
  // link stands a second KVAD is refused; deleting KVAD1 must clear the link and remove the arc
  // together.
  void resolutionPositionAndName2() {
    w->Place("KVAD", {50, 50});
    w->Place("KVAD", {50, 200});
    w->Place("PEREXOD", {250, 50});
    QVERIFY(w->Join("KVAD1", "PEREXOD1"));
    // The pointer stays usable after the deletion below, since KVAD1 is deleted and not the
    // transition.
    TimageS* perexod = FindElement(w->net(), "PEREXOD1");
    QCOMPARE(QString::fromStdString(perexod->Name2), QStringLiteral("KVAD1"));
    QVERIFY(!w->Join("KVAD2", "PEREXOD1"));

    w->ClickOn("KVAD1");
    QTest::keyClick(w->area, Qt::Key_Delete);
    QVERIFY(FindElement(w->net(), "KVAD1") == nullptr);
    QCOMPARE(QString::fromStdString(perexod->Name2), QString());
    QVERIFY(FindArc(w->net(), "ARROW1") == nullptr);
  }

  void sameElementTwiceKeepsWaiting() {
    w->Place("CIRCLE", {50, 50});
    w->Place("PEREXOD", {250, 50});
    w->Tool("ARROW");
    w->ClickOn("CIRCLE1");
    // An arc cannot end where it starts, so the second click is ignored: the tail stays CIRCLE1,
    // the head stays empty and the tool stays chosen.
    w->ClickOn("CIRCLE1");
    QCOMPARE(w->Tool(), QStringLiteral("ARROW"));
    QCOMPARE(w->net().PendingArc, (TToshki{"CIRCLE1", ""}));
    w->Click({400, 400});  // the background: normal pointer, the arc still pending
    QCOMPARE(w->net().PendingArc.tail, std::string("CIRCLE1"));
    // Choosing the tool again goes on with the pending arc, so one click on the head completes it.
    w->Tool("ARROW");
    w->ClickOn("PEREXOD1");
    QVERIFY(FindArc(w->net(), "ARROW1") != nullptr);
  }

  void arcBeingDrawnOutlivesPlacingButNotTheSelectionButton() {
    w->Place("CIRCLE", {50, 50});
    w->Place("PEREXOD", {250, 50});
    w->Tool("ARROW");
    w->ClickOn("CIRCLE1");
    // Placing an element returns the palette to the selection tool, the arc still pending.
    w->Place("OVAL", {400, 300});
    QCOMPARE(w->Tool(), QStringLiteral("ARROWSTOP"));
    QCOMPARE(w->net().PendingArc.tail, std::string("CIRCLE1"));
    w->Tool("ARROW");
    w->ClickOn("PEREXOD1");
    QVERIFY(FindArc(w->net(), "ARROW1") != nullptr);
    // The user's own press of the selection button forgets it.
    w->Tool("ARROW");
    // The first arc is complete by now, so this click starts a new one with PEREXOD1 as its tail.
    w->ClickOn("PEREXOD1");
    QCOMPARE(w->net().PendingArc.tail, std::string("PEREXOD1"));
    w->Tool("ARROWSTOP");
    QCOMPARE(w->net().PendingArc, (TToshki{"", ""}));
  }

  // The rows sit on both sides of the limit: 2 is a hit and 3 a miss at size 2, 3 is a hit and 4 a
  // miss at size 6. The negative offset checks the other side of the line.
  void arcHitToleranceBySize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("hit");
    QTest::newRow("size 2, 2 away") << 2 << 2 << true;
    QTest::newRow("size 2, 3 away") << 2 << 3 << false;
    QTest::newRow("size 2, -2 away") << 2 << -2 << true;
    QTest::newRow("size 6, 3 away") << 6 << 3 << true;
    QTest::newRow("size 6, 4 away") << 6 << 4 << false;
  }
  void arcHitToleranceBySize() {
    QFETCH(int, size);
    QFETCH(int, offset);
    QFETCH(bool, hit);
    // The two places are chosen so that both centres have y = 122: 108 + 28 / 2 for the circle,
    // and 100 + 45 / 2 rounded down for the transition. The arc is then horizontal, and the offset
    // of the click is exactly its distance from the line.
    w->Place("CIRCLE", {50, 108});    // centre (64, 122)
    w->Place("PEREXOD", {300, 100});  // centre (302, 122)
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    TLinia* arc = FindArc(w->net(), "ARROW1");
    arc->Size = size;
    w->Paint();
    w->Click({150, 122 + offset});
    QCOMPARE(arc->Down, hit);
    // A miss is a background click, after which the inspector shows the working area under the
    // name RabForm.
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), hit ? QStringLiteral("ARROW1") : QStringLiteral("RabForm"));
  }

  // Centres at the corners of a square from 34 to 222 make the arcs its two diagonals, which cross
  // at (34 + 222) / 2 = 128 in both directions. One click there selects both, while the inspector
  // shows the first of them.
  void crossingArcsBothSelected() {
    w->Place("CIRCLE", {20, 20});     // centre (34, 34)
    w->Place("PEREXOD", {220, 200});  // centre (222, 222)
    w->Place("CIRCLE", {20, 208});    // centre (34, 222)
    w->Place("PEREXOD", {220, 12});   // centre (222, 34)
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(w->Join("CIRCLE2", "PEREXOD2"));
    w->Paint();
    w->Click({128, 128});
    QVERIFY(FindArc(w->net(), "ARROW1")->Down);
    QVERIFY(FindArc(w->net(), "ARROW2")->Down);
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("ARROW1"));
    // A press on an element deselects every arc.
    w->ClickOn("CIRCLE1");
    QVERIFY(!FindArc(w->net(), "ARROW1")->Down);
    QVERIFY(!FindArc(w->net(), "ARROW2")->Down);
  }

  // The press is 10 right of and 10 below the circle's corner. From (110, 90) to (160, 130) the
  // pointer moves by 50 and 40, so the corner goes from (100, 80) to (150, 120). The stop at (130,
  // 95) must not add to the result.
  void dragMovesByThePointersMovement() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, {110, 90});
    w->Move({130, 95});
    w->Move({160, 130});
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, {160, 130});
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(150, 120));
    QVERIFY(circle->Down);
    // The inspector shows where the element is now, not where the drag began.
    QCOMPARE(w->Cell(w->inspector->ObjInspec, 3), QStringLiteral("150"));
    QCOMPARE(w->Cell(w->inspector->ObjInspec, 4), QStringLiteral("120"));
  }

  // The pointer moves by -100 and 70, which would put the element at (0, 150). With Left at 0 the
  // whole move is dropped, the vertical part too.
  void dragEndingAtZeroDoesNotMove() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, {110, 90});
    w->Move({10, 150});
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, {10, 150});
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(100, 80));
  }

  // Delete pressed while an element is held: the release moves nothing, the deleted element
  // stays where deletion put it.
  void deleteDuringADrag() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, {110, 90});
    w->Move({160, 130});
    // The key goes to the working area while the mouse button is still down, so the move and the
    // release that follow meet an element that is already deleted.
    QTest::keyClick(w->area, Qt::Key_Delete);
    w->Move({170, 140});
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, {170, 140});
    QVERIFY(!circle->Visible);
    // The pointer went 60 right and 50 down in all. Adding that to the place of deleted elements
    // would give (30, 20), adding it to the starting place (160, 130).
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(-30, -30));
  }

  void deleteWithAndWithoutCtrl() {
    w->Place("CIRCLE", {50, 50});
    w->Place("CIRCLE", {150, 50});
    w->Place("PEREXOD", {250, 50});
    QVERIFY(w->Join("CIRCLE2", "PEREXOD1"));
    w->ClickOn("CIRCLE2");
    // Deletion hides the element and keeps the object, so this pointer can still be read
    // afterwards.
    TimageS* second = FindElement(w->net(), "CIRCLE2");
    QTest::keyClick(w->area, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!second->Visible);
    // The arc that started at the deleted element goes with it.
    QVERIFY(FindArc(w->net(), "ARROW1") == nullptr);
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("RabForm"));

    // With the working area in the inspector nothing is deleted; Ctrl keeps the selection,
    // Delete alone clears it.
    w->ClickOn("CIRCLE1");
    TimageS* first = FindElement(w->net(), "CIRCLE1");
    // CIRCLE1 stays selected while the inspector turns to the working area. Delete acts on what
    // the inspector shows, so the two can differ, and this is the case tested here.
    w->inspector->ShowWorkArea();
    QTest::keyClick(w->area, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(first->Visible);
    QVERIFY(first->Down);
    QTest::keyClick(w->area, Qt::Key_Delete);
    QVERIFY(first->Visible);
    QVERIFY(!first->Down);

    // The click selects CIRCLE1 again and brings it back into the inspector, so that Delete now
    // has an element to remove.
    w->ClickOn("CIRCLE1");
    QTest::keyClick(w->area, Qt::Key_Delete);
    QVERIFY(!first->Visible);
    // The hidden element takes no more clicks: a click there is a background click.
    w->Tool("OVAL");
    // The point lies in the square from 50 to 77 that CIRCLE1 covered. Had the hidden element
    // taken the click, no oval would have been placed.
    w->Click({60, 60});
    QVERIFY(FindElement(w->net(), "OVAL1") != nullptr);
  }

  // The header is made from the element's name and must turn up in three places: in the element,
  // in the editor's text and in the first cell of the inspector's events table.
  void doubleClickAsksTheEditorForTheProcedure() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    w->DoubleClick({110, 90});
    const QString header = QStringLiteral("Procedure CIRCLE1OnChange(NameComponent:TComponent);");
    QCOMPARE(QString::fromStdString(circle->ProcNameOnChange), header);
    QVERIFY(w->editor->RichEdit1->toPlainText().contains(header));
    QCOMPARE(w->Cell(w->inspector->Events1, 0), header);
  }

  void keysAndWheelScroll() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    QTest::keyClick(w->area, Qt::Key_Down);
    // ScrollPosition gives the vertical value first, then the horizontal one.
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{1, 0}));
    // Left and Top are moved by scrolling: one step down takes the circle from 80 to 79.
    QCOMPARE(circle->Top, 79);
    QTest::keyClick(w->area, Qt::Key_Up);
    QTest::keyClick(w->area, Qt::Key_Up);  // at 0 it stays
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{0, 0}));
    QCOMPARE(circle->Top, 80);

    Settings.MouseWheel_CountStep = 10;
    QTest::keyClick(w->area, Qt::Key_Right);
    // The step is one more than the setting, so 10 gives 11, and the circle's Left becomes 100 -
    // 11 = 89.
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{0, 11}));
    QCOMPARE(circle->Left, 89);
    QTest::keyClick(w->area, Qt::Key_Left);
    QTest::keyClick(w->area, Qt::Key_Left);  // 0 - 11 is kept at 0
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{0, 0}));

    // Sends a wheel event with a vertical angle and no pixel distance; 120 is one notch of an
    // ordinary wheel.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      const QPoint at(300, 300);
      QWheelEvent event(QPointF(at), QPointF(w->surface()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                        Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w->surface(), &event);
    };
    wheel(-360, Qt::NoModifier);  // towards the user: back, at 0 stays
    wheel(120, Qt::NoModifier);
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{11, 0}));
    // With Ctrl the wheel scrolls sideways. An eighth of a notch still gives a full step of 11, so
    // the direction of the turn counts here and not its amount.
    wheel(15, Qt::ControlModifier);
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{11, 11}));
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(89, 69));
  }

  // Arrows and combinations with Ctrl keep the selection; a plain letter clears it. Each check
  // leaves the circle selected for the next, so the plain A has to come last.
  void anyOtherKeyDeselects() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    QTest::keyClick(w->area, Qt::Key_Down);
    QVERIFY(circle->Down);
    QTest::keyClick(w->area, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(circle->Down);
    // Ctrl going down, with the modifiers as X reports them (before the key): Ctrl+Delete must
    // not deselect on its first key.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(w->area, &ctrlDown);
    QVERIFY(circle->Down);
    QTest::keyClick(w->area, Qt::Key_A);
    QVERIFY(!circle->Down);
  }

  // Uses all five kinds, a resolution link, a procedure and a scrolled window, then compares the
  // net before saving with the net after opening.
  void drawnNetSavedAndOpenedAgain() {
    w->Place("KVAD", {40, 40});
    w->Place("CIRCLE", {40, 140});
    w->Place("OVAL", {300, 140});
    w->Place("MARK", {40, 260});
    w->Place("PEREXOD", {180, 40});
    w->Place("PEREXOD", {180, 240});
    QVERIFY(w->Join("KVAD1", "PEREXOD1"));
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(w->Join("PEREXOD1", "OVAL1"));
    QVERIFY(w->Join("MARK1", "PEREXOD2"));
    QVERIFY(w->Join("PEREXOD2", "CIRCLE1"));
    w->DoubleClick({50, 150});  // CIRCLE1 gets a procedure
    // One step down and two to the right give two different values, so a file that swapped them
    // would be noticed.
    QTest::keyClick(w->area, Qt::Key_Down);
    QTest::keyClick(w->area, Qt::Key_Right);
    QTest::keyClick(w->area, Qt::Key_Right);

    // Holds copies of the values and no pointers, so the old state can still be compared after
    // another net has been opened. The defaulted operator compares all fields.
    struct Snapshot {
      std::string name;
      int left, top;
      std::string name2, procedure, tail, head;
      bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [](const Net& net) {
      std::vector<Snapshot> all;
      for (const NetObject& object : net.NetList()) {
        if (auto* const* e = std::get_if<TimageS*>(&object))
          all.push_back({(*e)->Name, (*e)->Left, (*e)->Top, (*e)->Name2, (*e)->ProcNameOnChange, "", ""});
        // An arc is recorded by the names of its two ends; its position fields stay 0 and play no
        // part in the comparison.
        if (auto* const* a = std::get_if<TLinia*>(&object))
          all.push_back({(*a)->Name, 0, 0, "", "", (*a)->Posicii1->Name, (*a)->Posicii2->Name});
      }
      // Sorting by name makes the comparison independent of the order in which the objects stand
      // in the net.
      std::sort(all.begin(), all.end(), [](const Snapshot& x, const Snapshot& y) { return x.name < y.name; });
      return all;
    };
    const std::vector<Snapshot> before = snapshot(w->net());
    const ScrollPosition scroll = w->area->ScrollPos();
    QCOMPARE(scroll, (ScrollPosition{1, 2}));

    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("every_kind"));
    kaldo::testing::MessageBoxWatcher boxes;
    QVERIFY(w->main->SaveAs(base));
    // SaveAs gets the name without an ending, and the file is then opened under the same name with
    // .ALF.
    QVERIFY(w->main->OpenFileName(base + QStringLiteral(".ALF"), true));
    w->Refresh();
    // No message box came up while saving or opening.
    QVERIFY(boxes.texts.isEmpty());
    const std::vector<Snapshot> after = snapshot(w->net());
    QVERIFY(before == after);
    QCOMPARE(w->area->ScrollPos(), scroll);
    QCOMPARE(QString::fromStdString(FindElement(w->net(), "PEREXOD1")->Name2), QStringLiteral("KVAD1"));
    QVERIFY(w->editor->RichEdit1->toPlainText().contains(QStringLiteral("Procedure CIRCLE1OnChange")));

    // Scrolling on from the restored position moves the elements by one step, not by the
    // whole restored position.
    const TimageS* circle = FindElement(w->net(), "CIRCLE1");
    const QPoint at(circle->Left, circle->Top);
    QTest::keyClick(w->area, Qt::Key_Down);
    QTest::keyClick(w->area, Qt::Key_Right);
    QCOMPARE(w->area->ScrollPos(), (ScrollPosition{2, 3}));
    QCOMPARE(QPoint(circle->Left, circle->Top), at - QPoint(1, 1));
    QTest::keyClick(w->area, Qt::Key_Up);
    QTest::keyClick(w->area, Qt::Key_Up);
    // Two steps up after one down leave Top one higher than at the start, while Left keeps its one
    // step: for example (40, 140) becomes (39, 141).
    QCOMPARE(QPoint(circle->Left, circle->Top), at - QPoint(1, -1));
  }

  // A model taken over by the working area leaves nothing of the old net in the inspector, so
  // that no old cell is written over an object of the new net that has the same name.
  void adoptedModelClearsTheInspector() {
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    w->Type(kRowParametr, QStringLiteral("5"));
    auto other = std::make_unique<Net>();
    // The first circle of a fresh net is again CIRCLE1, the same name as in the old net. Without
    // that clash the test would show nothing.
    TimageS* circle = other->CreateElement(other->NextName("CIRCLE"), 10, 10, true, false);
    other->LoadPicture("CIRCLE", circle->Name);
    circle->Parametr = 7;
    // Ownership of the net passes to the working area; the object itself stays, so circle can
    // still be read below.
    w->area->AdoptModel(std::move(other), ScrollPosition{});
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("RabForm"));
    // If the typed 5 were still waiting in a cell, this call would write it over the 7.
    w->inspector->ApplyEdits();
    QCOMPARE(circle->Parametr, 7);
  }

  // Pictures for the documentation, only when KALDO_SCREENSHOTS names a folder.
  void screenshots() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    // QSKIP leaves the test here, so an ordinary run changes no settings and writes no files.
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    w->area->resize(520, 380);
    Settings.ColorLiniaSellect = 0x0000FF;  // red, so that the selected arc stands out
    w->Place("KVAD", {40, 40});
    w->Place("CIRCLE", {40, 160});
    w->Place("MARK", {40, 280});
    w->Place("PEREXOD", {200, 60});
    w->Place("PEREXOD", {200, 240});
    w->Place("OVAL", {360, 160});
    QVERIFY(w->Join("KVAD1", "PEREXOD1"));
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(w->Join("PEREXOD1", "OVAL1"));
    QVERIFY(w->Join("MARK1", "PEREXOD2"));
    QVERIFY(w->Join("PEREXOD2", "CIRCLE1"));
    w->Paint();
    w->ClickOn("OVAL1");
    w->Paint();
    const TLinia* arc = FindArc(w->net(), "ARROW3");  // PEREXOD1 -> OVAL1
    // The middle of the line lies on the arc and away from both elements.
    const QPoint onArc((arc->PosiciiX1 + arc->PosiciiX2) / 2, (arc->PosiciiY1 + arc->PosiciiY2) / 2);
    // The button stays down while the first two pictures are taken; the release follows after
    // them.
    QTest::mousePress(w->surface(), Qt::LeftButton, {}, onArc);  // selects the arc, keeps OVAL1
    w->Paint();
    QVERIFY(w->area->grab().save(folder + QStringLiteral("/workarea.png")));
    w->inspector->resize(228, 300);
    QVERIFY(w->inspector->grab().save(folder + QStringLiteral("/inspector_arc.png")));
    QTest::mouseRelease(w->surface(), Qt::LeftButton, {}, onArc);
    // Pressing an element deselects the arcs and turns the inspector to CIRCLE1 for the last two
    // pictures.
    w->ClickOn("CIRCLE1");
    QVERIFY(w->inspector->grab().save(folder + QStringLiteral("/inspector_element.png")));
    w->inspector->EventsTab->setCurrentIndex(1);
    QVERIFY(w->inspector->grab().save(folder + QStringLiteral("/inspector_events.png")));
  }

  // A key every window shares keeps the working area's own meaning first: F9 deselects the
  // elements, as every key but the arrows does, before the run length dialog comes up.
  void sharedKeyKeepsTheWorkAreasOwnMeaningFirst() {
    w->main->SetRunEnabled(true);
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    QVERIFY(circle->Down);
    QList<bool> selectedWhenShown;
    // Declared after the list it writes to, so the timer is destroyed first and cannot fire into a
    // list that is gone.
    QTimer poll;
    // A modal dialog runs its own event loop and can hold up the key click below. The timer fires
    // inside that loop, notes whether the circle is still selected and closes the dialog so that
    // the test can go on.
    connect(&poll, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        selectedWhenShown << circle->Down;
        dialog->reject();
      }
    });
    poll.start(10);
    QTest::keyClick(w->area, Qt::Key_F9);
    // Exactly one entry, false: one dialog was seen, and the circle was already deselected when it
    // was up.
    QTRY_COMPARE(selectedWhenShown, QList<bool>{false});
  }
};

QTEST_MAIN(TestWorkArea)
#include "tst_workarea.moc"
