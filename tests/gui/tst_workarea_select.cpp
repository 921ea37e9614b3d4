// Several selected elements with real mouse and key events: the rubber band, Shift+click, a
// plain click selecting exactly one, dragging and deleting a selection, the modifier keys; and
// copy, cut, paste and duplicate, within a model and between two working areas through the
// system clipboard.
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "model/NetFragment.h"
#include "model/TextEncoding.h"
#include "script/UnitLines.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::ProgramWindows;

namespace {

std::vector<std::string> Names(const std::vector<TimageS*>& elements) {
  std::vector<std::string> names;
  for (const TimageS* element : elements) names.push_back(element->Name);
  return names;
}

}  // namespace

class TestWorkAreaSelect : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;
  std::unique_ptr<ProgramWindows> w;

  std::vector<std::string> Selected() { return Names(SelectedElements(w->net())); }

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }
  void init() {
    w = std::make_unique<ProgramWindows>();
    w->Place("CIRCLE", {40, 40});
    w->Place("PEREXOD", {160, 32});
    w->Place("OVAL", {280, 44});
    w->Place("KVAD", {40, 200});
    QVERIFY(w->Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(w->Join("PEREXOD1", "OVAL1"));
  }
  void cleanup() { w.reset(); }

  void rubberBandSelectsWhatItTouchesAndShiftAdds() {
    w->Drag({20, 20}, {170, 90});
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1", "PEREXOD1"}));
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("PEREXOD1"));
    QCOMPARE(w->area->StatusBar()->findChild<QLabel*>(QStringLiteral("SelectionLabel"))->text(),
             QStringLiteral("Выделено элементов: 2"));
    w->Drag({30, 190}, {80, 240}, Qt::ShiftModifier);  // KVAD1 joins
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1", "PEREXOD1", "KVAD1"}));
    w->Drag({400, 300}, {450, 350});  // a band over nothing: nothing selected
    QVERIFY(Selected().empty());
    // A short movement is a click, not a band.
    w->Drag({400, 300}, {402, 301});
    QVERIFY(Selected().empty());
    // With a placing tool a drag on the background is a click that places.
    w->Tool("MARK");
    w->Drag({400, 300}, {450, 350});
    QVERIFY(FindElement(w->net(), "MARK1") != nullptr);
  }

  void shiftClickAddsAndTakesAwayAPlainClickSelectsOne() {
    w->ClickOn("CIRCLE1");
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    w->ClickOn("KVAD1", Qt::ShiftModifier);
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1", "OVAL1", "KVAD1"}));
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("KVAD1"));  // the last clicked
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1", "KVAD1"}));
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("KVAD1"));
    // Only the selected may be named by the inspector, for Delete.
    w->ClickOn("KVAD1", Qt::ShiftModifier);
    QCOMPARE(QString::fromStdString(w->inspector->NameCell()), QStringLiteral("CIRCLE1"));
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    w->ClickOn("OVAL1");  // a plain click on one of several: that one alone
    QCOMPARE(Selected(), (std::vector<std::string>{"OVAL1"}));
    w->ClickOn("CIRCLE1");
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1"}));
    w->Click({450, 400});  // the background
    QVERIFY(Selected().empty());
  }

  // A modifier key pressed alone keeps the selection; any other key still clears it.
  void modifierKeysAloneKeepTheSelection() {
    w->ClickOn("CIRCLE1");
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr}) {
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(w->area, &down);
      QCOMPARE(Selected().size(), std::size_t{2});
    }
    w->Key(Qt::Key_A);
    QVERIFY(Selected().empty());
  }

  void dragMovesTheSelectionWithItsArcs() {
    w->ClickOn("CIRCLE1");
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    TimageS* circle = FindElement(w->net(), "CIRCLE1");
    TimageS* oval = FindElement(w->net(), "OVAL1");
    TimageS* perexod = FindElement(w->net(), "PEREXOD1");
    const int steps = w->Steps();
    w->Drag(w->On(oval), w->On(oval) + QPoint(20, 100));
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(60, 140));
    QCOMPARE(QPoint(oval->Left, oval->Top), QPoint(300, 144));
    QCOMPARE(QPoint(perexod->Left, perexod->Top), QPoint(160, 32));  // not selected: stays
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE1", "OVAL1"}));
    QCOMPARE(w->Steps(), steps + 1);
    w->Paint();
    const TLinia* arc = FindArc(w->net(), "ARROW1");
    QCOMPARE(QPoint(arc->PosiciiX1, arc->PosiciiY1), QPoint(74, 154));  // the arc follows its tail
    w->Undo();
    QCOMPARE(QPoint(circle->Left, circle->Top), QPoint(40, 40));
    QCOMPARE(QPoint(oval->Left, oval->Top), QPoint(280, 44));
  }

  void deleteTakesTheSelectionInOneStep() {
    w->ClickOn("PEREXOD1");
    w->ClickOn("KVAD1", Qt::ShiftModifier);
    const int steps = w->Steps();
    w->Key(Qt::Key_Delete);
    QVERIFY(FindElement(w->net(), "PEREXOD1") == nullptr);
    QVERIFY(FindElement(w->net(), "KVAD1") == nullptr);
    QVERIFY(FindArc(w->net(), "ARROW1") == nullptr);
    QVERIFY(FindArc(w->net(), "ARROW2") == nullptr);
    QVERIFY(FindElement(w->net(), "CIRCLE1") != nullptr);
    QCOMPARE(w->Steps(), steps + 1);
    w->Undo();
    QVERIFY(FindArc(w->net(), "ARROW1") != nullptr);
    QVERIFY(FindArc(w->net(), "ARROW2") != nullptr);
    QCOMPARE(FindArc(w->net(), "ARROW2")->Posicii2, FindElement(w->net(), "OVAL1"));
  }

  void copyAndPasteWithinTheModel() {
    TimageS* perexod = FindElement(w->net(), "PEREXOD1");
    perexod->Parametr = 3;
    w->Drag({20, 20}, {320, 90});  // CIRCLE1, PEREXOD1, OVAL1 and the two arcs among them
    w->Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(QString::fromLatin1(kFragmentMimeType.data(), kFragmentMimeType.size())));
    QVERIFY(!data->hasText());  // never taken for plain text
    w->Key(Qt::Key_V, Qt::ControlModifier);
    const TimageS* pasted = FindElement(w->net(), "PEREXOD2");
    QVERIFY(pasted != nullptr);
    QCOMPARE(QPoint(pasted->Left, pasted->Top), QPoint(180, 52));  // beside the copy
    QCOMPARE(pasted->Parametr, 3);
    QCOMPARE(Selected(), (std::vector<std::string>{"CIRCLE2", "PEREXOD2", "OVAL2"}));
    QCOMPARE(FindArc(w->net(), "ARROW3")->Posicii1->Name, std::string("CIRCLE2"));
    QCOMPARE(FindArc(w->net(), "ARROW4")->Posicii2->Name, std::string("OVAL2"));
    w->Key(Qt::Key_V, Qt::ControlModifier);  // once more: further on
    QCOMPARE(QPoint(FindElement(w->net(), "PEREXOD3")->Left, FindElement(w->net(), "PEREXOD3")->Top),
             QPoint(200, 72));
  }

  void duplicateAndCut() {
    w->ClickOn("KVAD1");
    w->Key(Qt::Key_D, Qt::ControlModifier);
    const TimageS* copy = FindElement(w->net(), "KVAD2");
    QVERIFY(copy != nullptr);
    QCOMPARE(QPoint(copy->Left, copy->Top), QPoint(60, 220));
    QCOMPARE(Selected(), (std::vector<std::string>{"KVAD2"}));
    w->Key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(FindElement(w->net(), "KVAD2") == nullptr);
    w->Key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(FindElement(w->net(), "KVAD3") != nullptr);
    // Nothing selected: copy, cut and duplicate do nothing.
    w->Click({450, 400});
    const std::string bytes = w->Bytes();
    w->Key(Qt::Key_X, Qt::ControlModifier);
    w->Key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(w->Bytes(), bytes);
  }

  // From one working area to another through the clipboard: the other model's counters name
  // the pasted elements, their values stay, and their procedures stay bound only where the unit
  // text holds them.
  void copyAndPasteBetweenTwoWorkingAreas() {
    std::vector<std::string> unitOfB = {"Unit b;", "implementation",
                                        "Procedure PEREXOD1OnChange(NameComponent:TComponent);", "{", "};"};
    auto holdsIn = [](const std::vector<std::string>* lines) {
      return [lines](const std::string& header) { return !ExtractProcedure(header, *lines).empty(); };
    };
    WorkAreaQuestions questionsOfB;
    questionsOfB.unitHoldsProcedure = holdsIn(&unitOfB);
    TRabForm other(questionsOfB);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.Model().KolPerexod = 4;

    TimageS* perexod = FindElement(w->net(), "PEREXOD1");
    perexod->IndexMain = 2;
    perexod->ProcNameOnChange = "Procedure PEREXOD1OnChange(NameComponent:TComponent);";
    FindElement(w->net(), "OVAL1")->ProcNameOnChange = "Procedure OVAL1OnChange(NameComponent:TComponent);";
    w->ClickOn("PEREXOD1");
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    w->Key(Qt::Key_C, Qt::ControlModifier);

    ProgramWindows::KeyIn(&other, Qt::Key_V, Qt::ControlModifier);
    const TimageS* pasted = FindElement(other.Model(), "PEREXOD5");
    QVERIFY(pasted != nullptr);
    QCOMPARE(pasted->IndexMain, 2);
    QCOMPARE(QString::fromStdString(pasted->ProcNameOnChange),
             QStringLiteral("Procedure PEREXOD1OnChange(NameComponent:TComponent);"));
    const TimageS* oval = FindElement(other.Model(), "OVAL1");
    QVERIFY(oval != nullptr);
    QCOMPARE(QString::fromStdString(oval->ProcNameOnChange), QString());  // not in B's unit text
    const TLinia* arc = FindArc(other.Model(), "ARROW1");
    QVERIFY(arc != nullptr);
    QCOMPARE(arc->Posicii1, pasted);
    QCOMPARE(arc->Posicii2, oval);
    QVERIFY(FindArc(other.Model(), "ARROW2") == nullptr);  // the arc from CIRCLE1 stays behind
    QCOMPARE(other.UndoStack()->index(), 1);
    ProgramWindows::KeyIn(&other, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(FindElement(other.Model(), "PEREXOD5") == nullptr);
    QVERIFY(FindElement(w->net(), "PEREXOD1") != nullptr);  // the first model is untouched
  }

  // The same through New: the fragment outlives the model it was copied from.
  void pasteIntoANewModel() {
    w->ClickOn("PEREXOD1");
    w->ClickOn("OVAL1", Qt::ShiftModifier);
    w->Key(Qt::Key_C, Qt::ControlModifier);
    w->main->NewModel();
    w->Refresh();
    QVERIFY(w->net().NetList().empty());
    w->Key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(FindElement(w->net(), "PEREXOD1") != nullptr);
    QVERIFY(FindElement(w->net(), "OVAL1") != nullptr);
    QVERIFY(FindArc(w->net(), "ARROW1") != nullptr);
    // The main window's item pastes too.
    for (QAction* item : w->main->EditMenu->actions())
      if (item->text() == QStringLiteral("Вставить")) item->trigger();
    QVERIFY(FindElement(w->net(), "PEREXOD2") != nullptr);
  }

  // A damaged fragment on the clipboard is not pasted; the status line says why.
  void damagedFragmentIsRefused() {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kFragmentMimeType.data(), kFragmentMimeType.size()),
                  QByteArray("[FRAGMENT]\r\nKOL_COMPON=1\r\nElement1=ARROW1\r\n"));
    QGuiApplication::clipboard()->setMimeData(data);
    const std::string bytes = w->Bytes();
    w->Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->Bytes(), bytes);
    QVERIFY(w->area->StatusBar()->currentMessage().startsWith(QStringLiteral("Фрагмент сети в буфере обмена не вставлен")));
    QGuiApplication::clipboard()->setText(QStringLiteral("CIRCLE1"));  // plain text: nothing at all
    w->Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->Bytes(), bytes);
  }
};

QTEST_MAIN(TestWorkAreaSelect)
#include "tst_workarea_select.moc"
