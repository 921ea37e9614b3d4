// The object inspector on real windows: rows per object, the apply rules with their messages,
// the colour and procedure choosers.
#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/RunLengthDialog.h"
#include "model/ColourTable.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::MessageBoxWatcher;
using kaldo::testing::ProgramWindows;

// Plays the user of the object inspector by simulated clicks and typing, then compares what the
// cells show with what the net's elements hold. Every test runs on its own set of windows, built
// in init and torn down in cleanup, so it places the elements it needs itself. The arc tests start
// with SelectArc, which leaves an arc in the inspector and its pointer in arc_. Edits go through
// Type, which enters text in the value column of a row, and MessageBoxWatcher gathers the texts of
// the messages an edit raises.
class TestInspector : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;
  std::unique_ptr<ProgramWindows> w;
  // Belongs to the net of the current windows. Only SelectArc sets it, so a test must call that
  // before reading it.
  TLinia* arc_ = nullptr;

  // CIRCLE1 -> PEREXOD1 with ARROW1 selected in the inspector.
  void SelectArc() {
    w->Place("CIRCLE", {50, 108});
    w->Place("PEREXOD", {300, 100});
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    w->Paint();
    // The point is tied to the places above: y 122 is the circle's 108 plus half of its height of
    // 28, and x 150 lies between the two elements. Two tests click the same point again, so moving
    // either element means changing those clicks too.
    w->Click({150, 122});
    arc_ = FindArc(w->net(), "ARROW1");
    // Proves that the click hit the arc; otherwise the row numbers typed into later would belong
    // to some other object's rows.
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("ARROW1"));
  }

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  // New windows make the numbering start again, which is why the tests can count on the names
  // CIRCLE1 and ARROW1.
  void init() { w = std::make_unique<ProgramWindows>(); }
  // Destroys the windows before the next init. The assignment there builds the new set first and
  // drops the old one afterwards, so without this reset two sets would exist at once.
  void cleanup() { w.reset(); }

  void rowsForTheWorkAreaAnElementAndAnArc() {
    QTableWidget* grid = w->inspector->ObjInspec;
    QCOMPARE(w->inspector->windowTitle(), QStringLiteral("Инспектор объектов"));
    QCOMPARE(w->inspector->EventsTab->tabText(0), QStringLiteral("Свойства"));
    QCOMPARE(w->inspector->EventsTab->tabText(1), QStringLiteral("События"));
    // With nothing selected the inspector describes the working area, in five rows.
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(w->Cell(grid, 0, 0), QStringLiteral(" Имя"));
    QCOMPARE(w->Cell(grid, 0), QStringLiteral("RabForm"));

    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    const QStringList labels = {" Имя", " Ширина", " Высота", " X", " Y", " Параметр", " Индекс"};
    const QStringList values = {"CIRCLE1", "28", "28", "100", "80", "0", "0"};
    QCOMPARE(grid->rowCount(), labels.size());
    for (int row = 0; row < labels.size(); ++row) {
      QCOMPARE(w->Cell(grid, row, 0), labels[row]);
      QCOMPARE(w->Cell(grid, row), values[row]);
      const bool editable = grid->item(row, 1)->flags() & Qt::ItemIsEditable;
      // Rows 0 to 4, from the name to Y, are read-only; only Параметр (5) and Индекс (6) take
      // typing.
      QCOMPARE(editable, row >= 5);
      // Fixed and editable cells alike lie on the grid's button-face background.
      QCOMPARE(grid->item(row, 1)->background().color(), w->inspector->palette().color(QPalette::Button));
    }
    // isHidden asks for the grid's own hide flag, so the answer does not depend on which tab is in
    // front; isVisible would be false on a page behind.
    QVERIFY(!w->inspector->Events1->isHidden());
    QCOMPARE(w->Cell(w->inspector->Events1, 0, 0), QStringLiteral("OnChange"));
    QCOMPARE(QString::fromStdString(w->inspector->EventNameCell()), QStringLiteral("OnChange"));
  }

  void arcRowsAndEmptyEventsPage() {
    SelectArc();
    // Selecting the circle in between makes the events grid shown, so the check at the end sees
    // the arc hide it.
    w->ClickOn("CIRCLE1");
    QVERIFY(!w->inspector->Events1->isHidden());
    w->Click({150, 122});
    QTableWidget* grid = w->inspector->ObjInspec;
    const QStringList labels = {" Имя", " PosX_1", " PosY_1", " PosX_2", " PosY_2", " PositionName1",
                                " PositionName2", " Size", " Color", " SellectColor"};
    QCOMPARE(grid->rowCount(), labels.size());
    for (int row = 0; row < labels.size(); ++row) QCOMPARE(w->Cell(grid, row, 0), labels[row]);
    QCOMPARE(w->Cell(grid, 5), QStringLiteral("CIRCLE1"));
    QCOMPARE(w->Cell(grid, 6), QStringLiteral("PEREXOD1"));
    QCOMPARE(w->Cell(grid, 8), QStringLiteral("clBlack"));
    QVERIFY(w->inspector->Events1->isHidden());  // the Events page is empty
    QVERIFY(w->inspector->ComboBox1->isHidden());
  }

  // Three inputs trace the rule: 10 leaves both the field and the cell at 2, 9 is taken as typed,
  // and abc raises a message and brings back the stored 9.
  void arcSize() {
    SelectArc();
    MessageBoxWatcher boxes;
    w->Type(kRowSize, QStringLiteral("10"));
    QCOMPARE(arc_->Size, 2);
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowSize), QStringLiteral("2"));
    w->Type(kRowSize, QStringLiteral("9"));
    QCOMPARE(arc_->Size, 9);
    w->Type(kRowSize, QStringLiteral("abc"));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Is Not Integer : ")});
    QCOMPARE(arc_->Size, 9);
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowSize), QStringLiteral("9"));
    // The repaint and the wait give a second message the chance to appear, should the rejected
    // text be applied again.
    w->inspector->repaint();
    QTest::qWait(50);
    QCOMPARE(boxes.texts.size(), 1);  // once
  }

  // Colour names are matched without regard to case, and a refill shows the table's spelling:
  // clgreen typed comes back as clGreen. No text typed here raises a message, unlike a size that
  // is not a number.
  void arcColours() {
    SelectArc();
    MessageBoxWatcher boxes;
    w->Type(kRowColor, QStringLiteral("clgreen"));
    QCOMPARE(arc_->Color, kColourGreen);
    w->Paint();
    w->Click({150, 122});  // the next refill
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowColor), QStringLiteral("clGreen"));
    w->Type(kRowColor, QStringLiteral("green"));
    QCOMPARE(arc_->Color, kColourGreen);
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowColor), QStringLiteral("clGreen"));
    w->Type(kRowSellectColor, QStringLiteral("clBlue"));
    QCOMPARE(arc_->SellectColor, kColourBlue);
    QVERIFY(boxes.texts.isEmpty());
  }

  void colourChooserPutsAnIdentifier() {
    SelectArc();
    QTableWidget* grid = w->inspector->ObjInspec;
    grid->setCurrentCell(kRowColor, 1);
    grid->editItem(grid->item(kRowColor, 1));
    // The chooser is the cell's editor, so it can be found among the grid's children only once
    // editItem has opened it.
    auto* chooser = grid->findChild<QComboBox*>();
    QVERIFY(chooser != nullptr);
    QCOMPARE(chooser->count(), 16);
    chooser->setCurrentIndex(chooser->findText(QStringLiteral("clRed")));
    // Choosing an index from code only changes the editor; Return commits it to the cell and so to
    // the arc.
    QTest::keyClick(chooser, Qt::Key_Return);
    QTRY_COMPARE(arc_->Color, kColourRed);
  }

  void elementParametr() {
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    TimageS* circle = FindElement(w->net(), "CIRCLE1");
    circle->Parametr = 5;
    // The value was set behind the inspector's back, so a second click is needed to refill the
    // cell with 5.
    w->ClickOn("CIRCLE1");
    MessageBoxWatcher boxes;
    w->Type(kRowParametr, QString());
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Is Not Integer")});
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowParametr), QStringLiteral("5"));
    // A negative number is refused silently: the 5 comes back, and the count at the end still
    // finds only the message for the empty text. Zero is accepted.
    w->Type(kRowParametr, QStringLiteral("-1"));
    QCOMPARE(w->Cell(w->inspector->ObjInspec, kRowParametr), QStringLiteral("5"));
    QCOMPARE(circle->Parametr, 5);
    w->Type(kRowParametr, QStringLiteral("0"));
    QCOMPARE(circle->Parametr, 0);
    w->Type(kRowIndex, QStringLiteral("3"));
    QCOMPARE(circle->IndexMain, 3);
    QTest::qWait(30);
    QCOMPARE(boxes.texts.size(), 1);
  }

  // Rows 3 and 4 are the working area's X and Y, row 1 its width. Typing a width resizes the area,
  // typing a place does not move it, and the next refill puts the real X back over the typed 345.
  void workAreaXAndYNotApplied() {
    w->inspector->ShowWorkArea();
    const QPoint where = w->area->pos();
    w->Type(3, QStringLiteral("345"));
    w->Type(4, QStringLiteral("456"));
    QCOMPARE(w->area->pos(), where);
    w->Type(1, QStringLiteral("600"));
    QCOMPARE(w->area->width(), 600);
    w->inspector->ShowWorkArea();
    QCOMPARE(w->Cell(w->inspector->ObjInspec, 3), QString::number(where.x()));
  }

  void procedureChooserListsAndBinds() {
    UnitText lines = UnitTemplate();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Only the first line holding the word gets the header after it; the break keeps the chooser
      // at the single item counted below.
      if (FoldCase(lines[i]).find("interface") != std::string::npos) {
        // A named string: GCC 12 warns falsely (-Warray-bounds) on inserting a temporary one.
        const std::string header = "Procedure P1OnChange(NameComponent:TComponent);";
        lines.insert(lines.begin() + static_cast<long>(i) + 1, header);
        break;
      }
    }
    w->editor->SetLines(lines);
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    w->inspector->EventsTab->setCurrentIndex(1);
    QTableWidget* events = w->inspector->Events1;
    const QRect cell = events->visualItemRect(events->item(0, 1));
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, cell.center());
    QComboBox* chooser = w->inspector->ComboBox1;
    QVERIFY(!chooser->isHidden());
    // Over the cell: one pixel inside its corner, one pixel larger, in the page's coordinates.
    const QPoint corner = events->viewport()->mapTo(w->inspector->Events, cell.topLeft());
    QCOMPARE(chooser->geometry(), QRect(corner + QPoint(1, 1), cell.size() + QSize(1, 1)));
    QCOMPARE(chooser->parentWidget(), w->inspector->Events);
    QCOMPARE(chooser->count(), 1);
    // The item is the header inserted above without its closing semicolon, and this is also the
    // text stored in the element.
    const QString declaration = QStringLiteral("Procedure P1OnChange(NameComponent:TComponent)");
    QCOMPARE(chooser->itemText(0), declaration);

    // Typed text is not an item: nothing is bound.
    chooser->setEditText(QStringLiteral("Procedure Other"));
    QTest::keyClick(chooser, Qt::Key_Return);
    QCOMPARE(QString::fromStdString(circle->ProcNameOnChange), QString());

    QSignalSpy chosen(chooser, &QComboBox::activated);
    chooser->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself to set off the binding.
    emit chooser->activated(0);
    QCOMPARE(QString::fromStdString(circle->ProcNameOnChange), declaration);
    QCOMPARE(w->Cell(events, 0), declaration);
    QVERIFY(chooser->isHidden());
  }

  // A procedure header longer than its cell: the whole of it in the cell's tooltip, the cell
  // itself shortened in its parameter list (FittedProcedureHeader), never in the name.
  void eventsCellHoldsTheWholeHeader() {
    TimageS* circle = w->Place("CIRCLE", {100, 80});
    const std::string header = "Procedure CIRCLE1OnChangeWithAVeryLongNameIndeed(NameComponent:TComponent)";
    circle->ProcNameOnChange = header;
    w->ClickOn("CIRCLE1");
    QTableWidgetItem* cell = w->inspector->Events1->item(0, 1);
    // The item keeps the full text, so the shortening may touch only what is drawn; a shortened
    // item text could be applied back to the element.
    QCOMPARE(cell->text(), QString::fromStdString(header));
    QCOMPARE(cell->toolTip(), QString::fromStdString(header));
    QCOMPARE(circle->ProcNameOnChange, header);  // what is shown shortened is applied whole
  }

  // The inspector never shows values of a net that is gone, nor a place the working area left.
  void showsTheNewWorkAreaAfterNewAndFollowsItsPlace() {
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("CIRCLE1"));
    w->main->NewModel();
    w->Refresh();
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("RabForm"));
    w->area->move(123, 145);
    // No refresh is called after the move: the cells must follow the area by themselves.
    QCOMPARE(w->Cell(w->inspector->ObjInspec, 3), QString::number(w->area->x()));
    QCOMPARE(w->Cell(w->inspector->ObjInspec, 4), QString::number(w->area->y()));
    // Makes sure the area really moved, since the two comparisons above would also hold for an
    // area that stayed put.
    QCOMPARE(w->area->x(), 123);
  }

  // The Events page, shown for the first time after an element is selected, has its columns
  // fitted to its own width.
  void eventsColumnsFitTheirPage() {
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    w->inspector->EventsTab->setCurrentIndex(1);
    QTableWidget* events = w->inspector->Events1;
    QVERIFY(QTest::qWaitForWindowExposed(events));
    // For a viewport 200 wide the label column gets 200 / 2 - 5 = 95 and the value column 200 - 95
    // - 5 = 100, which leaves 5 free.
    QTRY_COMPARE(events->columnWidth(0), events->viewport()->width() / 2 - 5);
    QCOMPARE(events->columnWidth(1), events->viewport()->width() - events->columnWidth(0) - 5);
  }

  // Both grids let the user drag the line between the label and the value column.
  void columnWidthsAdjustedByDragging() {
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    for (QTableWidget* grid : {w->inspector->ObjInspec, w->inspector->Events1}) {
      // A grid's parent is its tab page, which must be in front before the grid can be exposed and
      // dragged in.
      w->inspector->EventsTab->setCurrentWidget(grid->parentWidget());
      QVERIFY(QTest::qWaitForWindowExposed(grid));
      const int before = grid->columnWidth(0);
      // The column border lies at x equal to the first column's width. The drag starts 4 pixels
      // below the top of row 0, among the cells and not in a header.
      const QPoint line(before, grid->rowViewportPosition(0) + 4);
      QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, line);
      QTest::mouseMove(grid->viewport(), line + QPoint(20, 0));
      QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, line + QPoint(20, 0));
      QCOMPARE(grid->columnWidth(0), before + 20);
    }
    QVERIFY(w->inspector->ComboBox1->isHidden());  // a drag on the line opens no chooser
  }

  // F9 anywhere in the inspector, and in the working area, opens the run length dialog.
  void f9RunsFromEveryPartOfTheWindow_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("inspector") << "inspector";
    QTest::newRow("properties grid") << "ObjInspec";
    QTest::newRow("events grid") << "Events1";
    QTest::newRow("procedure chooser") << "ComboBox1";
    QTest::newRow("working area") << "area";
  }
  void f9RunsFromEveryPartOfTheWindow() {
    QFETCH(QString, target);
    w->main->SetRunEnabled(true);
    w->Place("CIRCLE", {100, 80});
    w->ClickOn("CIRCLE1");
    w->inspector->EventsTab->setCurrentIndex(1);
    QTableWidget* events = w->inspector->Events1;
    // Opens the procedure chooser, so that it is on screen when it is the one to get the key.
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, events->visualItemRect(events->item(0, 1)).center());
    // The cast on ComboBox1 gives the last two choices a common type, as a combo box pointer and
    // the area's do not convert to each other. A name not listed falls through to the working
    // area.
    QWidget* widget = target == "inspector"   ? static_cast<QWidget*>(w->inspector)
                      : target == "ObjInspec" ? w->inspector->ObjInspec
                      : target == "Events1"   ? w->inspector->Events1
                      : target == "ComboBox1" ? static_cast<QWidget*>(w->inspector->ComboBox1)
                                              : w->area;
    QStringList dialogs;
    QTimer poll;
    poll.setInterval(10);
    // A modal dialog can hold up keyClick until it closes, so the timer has to run before the key
    // is pressed. It notes the dialog's class and rejects it; one entry in the list means the
    // dialog opened exactly once.
    connect(&poll, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
      }
    });
    poll.start();
    QTest::keyClick(widget, Qt::Key_F9);
    QTRY_COMPARE(dialogs, QStringList{QStringLiteral("kaldo::TOKBottomDlg")});
  }
};

QTEST_MAIN(TestInspector)
#include "tst_inspector.moc"
