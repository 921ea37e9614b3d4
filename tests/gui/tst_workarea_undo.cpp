// Undo and redo in the working area with real mouse and key events: every edit kind is one step
// that Ctrl+Z takes back and Ctrl+Y / Ctrl+Shift+Z does again, giving the saved file back; the
// main window's items follow the stack; the script editor keeps its own Ctrl+Z; New and Open
// start an empty stack.
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "SavedNetComparison.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::DifferenceUpToPlaceholders;
using kaldo::testing::ProgramWindows;
using kaldo::testing::VisibleObjects;

using Edit = std::function<void(ProgramWindows&)>;
Q_DECLARE_METATYPE(Edit)

class TestWorkAreaUndo : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;
  std::unique_ptr<ProgramWindows> w;

  // KVAD1 -> PEREXOD1 <- CIRCLE1, PEREXOD1 -> OVAL1, MARK1 -> PEREXOD2, and KVAD2 on its own, all
  // drawn with the mouse.
  void DrawNet() {
    w->Place("KVAD", {40, 40});
    w->Place("PEREXOD", {180, 40});
    w->Place("CIRCLE", {40, 140});
    w->Place("OVAL", {300, 140});
    w->Place("MARK", {40, 260});
    w->Place("PEREXOD", {180, 240});
    w->Place("KVAD", {300, 300});
    QVERIFY(w->Join("KVAD1", "PEREXOD1"));
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(w->Join("PEREXOD1", "OVAL1"));
    QVERIFY(w->Join("MARK1", "PEREXOD2"));
    w->Paint();
  }
  QPoint OnArc(const char* name) {
    w->Paint();
    const TLinia* arc = FindArc(w->net(), name);
    return w->area->ClientPointOf({(arc->PosiciiX1 + arc->PosiciiX2) / 2, (arc->PosiciiY1 + arc->PosiciiY2) / 2});
  }

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  void init() {
    w = std::make_unique<ProgramWindows>();
    DrawNet();
  }
  void cleanup() { w.reset(); }

  void everyEditKindIsOneStep_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("place") << Edit([](ProgramWindows& p) { p.Place("OVAL", {400, 300}); });
    QTest::newRow("drag") << Edit([](ProgramWindows& p) {
      // Every move of the pointer during the drag, one step.
      const QPoint from = p.On("OVAL1");
      QTest::mousePress(p.surface(), Qt::LeftButton, {}, from);
      for (int i = 1; i <= 5; ++i) p.Move(from + QPoint(10 * i, 7 * i));
      QTest::mouseRelease(p.surface(), Qt::LeftButton, {}, from + QPoint(50, 35));
    });
    QTest::newRow("arc") << Edit([](ProgramWindows& p) { QVERIFY(p.Join("PEREXOD2", "CIRCLE1")); });
    QTest::newRow("arc from a resolution position") << Edit([](ProgramWindows& p) {
      QVERIFY(p.Join("KVAD2", "PEREXOD2"));
      QCOMPARE(QString::fromStdString(FindElement(p.net(), "PEREXOD2")->Name2), QStringLiteral("KVAD2"));
    });
    QTest::newRow("delete a resolution position with its arc") << Edit([](ProgramWindows& p) {
      p.ClickOn("KVAD1");
      p.Key(Qt::Key_Delete);
    });
    QTest::newRow("delete a transition with three arcs") << Edit([](ProgramWindows& p) {
      p.ClickOn("PEREXOD1");
      p.Key(Qt::Key_Delete);
    });
    QTest::newRow("parameter") << Edit([](ProgramWindows& p) {
      p.ClickOn("OVAL1");
      p.Type(kRowParametr, QStringLiteral("7"));
    });
    QTest::newRow("index") << Edit([](ProgramWindows& p) {
      p.ClickOn("PEREXOD2");
      p.Type(kRowIndex, QStringLiteral("3"));
    });
    QTest::newRow("event binding") << Edit([](ProgramWindows& p) {
      p.ClickOn("CIRCLE1");
      p.inspector->Events1->item(0, 1)->setText(QStringLiteral("Procedure CIRCLE1OnChange(NameComponent:TComponent)"));
    });
    QTest::newRow("procedure by a double click") << Edit([](ProgramWindows& p) { p.DoubleClick(p.On("OVAL1")); });
    QTest::newRow("copy and paste") << Edit([](ProgramWindows& p) {
      p.ClickOn("PEREXOD1");
      p.ClickOn("OVAL1", Qt::ShiftModifier);
      p.Key(Qt::Key_C, Qt::ControlModifier);
      p.Key(Qt::Key_V, Qt::ControlModifier);
    });
    QTest::newRow("duplicate") << Edit([](ProgramWindows& p) {
      p.ClickOn("KVAD1");
      p.ClickOn("PEREXOD1", Qt::ShiftModifier);
      p.Key(Qt::Key_D, Qt::ControlModifier);
    });
    QTest::newRow("cut") << Edit([](ProgramWindows& p) {
      p.ClickOn("MARK1");
      p.ClickOn("PEREXOD2", Qt::ShiftModifier);
      p.Key(Qt::Key_X, Qt::ControlModifier);
    });
    QTest::newRow("drag of a selection") << Edit([](ProgramWindows& p) {
      p.ClickOn("CIRCLE1");
      p.ClickOn("OVAL1", Qt::ShiftModifier);
      p.Drag(p.On("OVAL1"), p.On("OVAL1") + QPoint(30, 60));
    });
    QTest::newRow("delete of a band's selection") << Edit([](ProgramWindows& p) {
      p.Drag({20, 120}, {340, 290});  // CIRCLE1, OVAL1, MARK1, PEREXOD2
      QCOMPARE(SelectedElements(p.net()).size(), std::size_t{4});
      p.Key(Qt::Key_Delete);
    });
  }
  void everyEditKindIsOneStep() {
    QFETCH(Edit, edit);
    QSignalSpy edited(w->area, &TRabForm::netEdited);
    const std::string before = w->Bytes();
    const std::vector<std::string> objectsBefore = VisibleObjects(w->net(), {});
    const int steps = w->Steps();
    edit(*w);
    const std::string after = w->Bytes();
    QVERIFY(after != before);
    QCOMPARE(w->Steps(), steps + 1);
    QCOMPARE(edited.count(), 1);

    w->Undo();
    QCOMPARE(QString::fromStdString(DifferenceUpToPlaceholders(before, w->Bytes())), QString());
    QVERIFY(VisibleObjects(w->net(), {}) == objectsBefore);
    QCOMPARE(w->Steps(), steps);
    w->Redo();
    QCOMPARE(w->Bytes(), after);
    w->Undo();
    w->Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // the other redo key
    QCOMPARE(w->Bytes(), after);
    QCOMPARE(edited.count(), 5);
  }

  // Taking back the whole drawing leaves an empty net in the file; doing it again draws it all.
  void wholeDrawingUndoneAndRedone() {
    const std::string drawn = w->Bytes();
    const int steps = w->Steps();
    QCOMPARE(steps, 11);  // seven elements, four arcs
    for (int i = 0; i < steps; ++i) w->Undo();
    QVERIFY(!w->area->UndoStack()->canUndo());
    for (const NetObject& object : w->net().NetList()) {
      const bool visible = std::visit([](auto* o) { return o->Visible; }, object);
      QVERIFY(!visible);
    }
    w->Undo();  // nothing more to undo
    for (int i = 0; i < steps; ++i) w->Redo();
    QCOMPARE(w->Bytes(), drawn);
    // Names are not given back: the next circle is CIRCLE2.
    QCOMPARE(QString::fromStdString(w->Place("CIRCLE", {420, 40})->Name), QStringLiteral("CIRCLE2"));
  }

  // Undone after scrolling, an edit puts the element back where it was on the surface.
  void undoAfterScrolling() {
    TimageS* oval = FindElement(w->net(), "OVAL1");
    w->Drag(w->On(oval), w->On(oval) + QPoint(40, 0));
    QCOMPARE(oval->Left, 340);
    for (int i = 0; i < 5; ++i) w->Key(Qt::Key_Right);
    w->Undo();
    QCOMPARE(oval->Left, 300 - 5);
  }

  // The main window's items and buttons act on the open model's working area and follow its stack.
  void mainWindowItemsFollowTheStack() {
    QVERIFY(w->main->UndoItem->isEnabled());
    QVERIFY(!w->main->RedoItem->isEnabled());
    QCOMPARE(w->main->UndoItem->toolTip(), QStringLiteral("Отменить: дуга ARROW4"));
    w->main->UndoItem->trigger();
    QVERIFY(FindArc(w->net(), "ARROW4") == nullptr);
    QVERIFY(w->main->RedoItem->isEnabled());
    QCOMPARE(w->main->RedoItem->toolTip(), QStringLiteral("Повторить: дуга ARROW4"));
    w->main->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->main));
    QApplication::setActiveWindow(w->main);
    QTRY_VERIFY(w->main->isActiveWindow());
    QTest::keyClick(w->main, Qt::Key_Y, Qt::ControlModifier);  // the main window's own keys
    QVERIFY(FindArc(w->net(), "ARROW4") != nullptr);
    QTest::keyClick(w->main, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(FindArc(w->net(), "ARROW4") == nullptr);
    QCOMPARE(w->main->UndoItem->shortcuts(), NetCommandKeys(NetCommand::Undo));
    QCOMPARE(w->main->RedoItem->shortcuts(), NetCommandKeys(NetCommand::Redo));
  }

  // In the script editor Ctrl+Z stays the text's own.
  void scriptEditorKeepsItsOwnUndo() {
    w->editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->editor));
    QApplication::setActiveWindow(w->editor);
    QTRY_VERIFY(w->editor->isActiveWindow());
    w->editor->RichEdit1->setFocus();
    const QString text = w->editor->RichEdit1->toPlainText();
    QTest::keyClicks(w->editor->RichEdit1, QStringLiteral("xyz"));
    const std::string net = w->Bytes();
    const int steps = w->Steps();
    QTest::keyClick(w->editor->RichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->editor->RichEdit1->toPlainText(), text);
    QCOMPARE(w->Steps(), steps);
    QCOMPARE(w->Bytes(), net);
  }

  // New and Open start with an empty undo stack.
  void newAndOpenClearTheStack() {
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("drawn"));
    QVERIFY(w->main->SaveAs(base));
    kaldo::testing::MessageBoxWatcher boxes;
    w->main->NewModel();
    w->Refresh();
    QCOMPARE(w->Steps(), 0);
    QVERIFY(!w->main->UndoItem->isEnabled());
    w->Place("CIRCLE", {50, 50});
    QVERIFY(w->main->UndoItem->isEnabled());
    QVERIFY(w->main->OpenFileName(base + QStringLiteral(".ALF"), true));
    w->Refresh();
    QCOMPARE(w->Steps(), 0);
    QVERIFY(!w->main->UndoItem->isEnabled());
    QVERIFY(!w->area->UndoStack()->canUndo());
    // A model opened into the working area already there (start-up with a file) clears it too.
    w->Place("CIRCLE", {500, 50});
    w->area->AdoptModel(std::make_unique<Net>(), ScrollPosition{});
    QVERIFY(!w->area->UndoStack()->canUndo());
  }

  // An arc being drawn from an element that an undo takes away is forgotten.
  void undoForgetsAnArcFromAnElementItTakesAway() {
    w->Place("CIRCLE", {420, 40});
    w->Tool("ARROW");
    w->ClickOn("CIRCLE2");
    QCOMPARE(w->net().PendingArc.tail, std::string("CIRCLE2"));
    w->Undo();
    QCOMPARE(w->net().PendingArc, TToshki{});
    w->Tool("ARROW");
    w->ClickOn("PEREXOD2");
    QCOMPARE(w->net().PendingArc.tail, std::string("PEREXOD2"));
  }

  // The inspector shows the undone values at once, so that an edit after the undo is not made
  // with the old cells.
  void inspectorShowsTheUndoneValues() {
    w->ClickOn("OVAL1");
    w->Type(kRowParametr, QStringLiteral("7"));
    w->Type(kRowIndex, QStringLiteral("2"));
    w->Undo();  // the index
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowIndex), QStringLiteral("0"));
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowParametr), QStringLiteral("7"));
    w->Undo();  // the parameter
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowParametr), QStringLiteral("0"));
    w->Type(kRowIndex, QStringLiteral("4"));
    const TimageS* oval = FindElement(w->net(), "OVAL1");
    QCOMPARE(oval->Parametr, 0);
    QCOMPARE(oval->IndexMain, 4);
    // Undoing an element's placing leaves the inspector on the working area.
    w->Place("CIRCLE", {420, 40});
    w->ClickOn("CIRCLE2");
    w->Undo();
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("RabForm"));
  }
};

QTEST_MAIN(TestWorkAreaUndo)
#include "tst_workarea_undo.moc"
