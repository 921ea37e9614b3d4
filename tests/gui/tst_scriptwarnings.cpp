// The warnings list under the script editor's text, in the program's own windows: hidden for a
// model with nothing to say, filled when a model opens, checked again after typing, when the
// editor comes to the front and when a run starts; a double click or Enter on a row puts the
// caret on its line. With KALDO_SCREENSHOTS set it also makes the documentation's picture.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "app/ScriptEditorBars.h"
#include "app/UnitTextEdit.h"
#include "app/ScriptWarnings.h"
#include "editor/WorkArea.h"
#include "model/Net.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

TRedactor* Editor() { return App().Editor(); }
ScriptWarnings* List() { return Editor()->Warnings(); }

QString Fixture(const char* name) { return QStringLiteral(KALDO_TEST_DATA "/check/") + QLatin1String(name); }

QStringList Rows() {
  QStringList rows;
  for (int i = 0; i < List()->count(); ++i) rows << List()->item(i)->text();
  return rows;
}

void ShowEditor() {
  Editor()->show();
  Editor()->activateWindow();
  QVERIFY(QTest::qWaitForWindowExposed(Editor()));
}

// The row's middle, in the list's viewport.
QPoint RowCentre(int row) { return List()->visualItemRect(List()->item(row)).center(); }

// What a double click is to a widget: a click, then a second press that comes as a double
// click, then its release.
void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace

class TestScriptWarnings : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  void newModelShowsNoListAndTheTextFillsTheWindow() {
    CreateProgramWindows(QString());
    ShowEditor();
    List()->CheckNow();
    QVERIFY(List()->Warnings().empty());
    QVERIFY(!List()->isVisible());
    // Everything under the procedure chooser's row is the text's.
    const QWidget* chooserRow = Editor()->Procedures;
    QCOMPARE(Editor()->RichEdit1->geometry().height(), List()->parentWidget()->height());
    QVERIFY(List()->parentWidget()->geometry().bottom() >= Editor()->height() - 1);
    QVERIFY(List()->parentWidget()->geometry().top() >= chooserRow->geometry().bottom());
  }

  void openedModelShowsEveryWarningInLineOrder() {
    CreateProgramWindows(Fixture("several.ALF"));
    ShowEditor();
    QTRY_COMPARE(List()->count(), 6);
    QVERIFY(List()->isVisible());
    const QStringList rows = Rows();
    QVERIFY2(rows[0].startsWith(QStringLiteral("Модель, CIRCLE3OnChange: Процедуры с заголовком")), qPrintable(rows[0]));
    QVERIFY2(rows[1].startsWith(QStringLiteral("Строка 23, PEREXOD2OnChange: «Install_Parametr» здесь не действует")),
             qPrintable(rows[1]));
    QVERIFY2(rows[5].startsWith(QStringLiteral("Строка 36, Count: Процедура не выполняется")), qPrintable(rows[5]));
    QVERIFY(List()->height() < Editor()->RichEdit1->height());  // the text keeps most of the window
    // The margin marks the lines the rows name, the warning as the mark's text.
    const std::map<int, QString>& marks = Editor()->TextControl()->LineMarks();
    QVERIFY(marks.count(22) == 1 && marks.count(35) == 1);
    QVERIFY2(marks.at(22).startsWith(QStringLiteral("«Install_Parametr» здесь не действует")), qPrintable(marks.at(22)));
  }

  // The fault typed away, the list goes; typed back in another form, it comes back.
  void typingChecksAgainOnceItPauses() {
    CreateProgramWindows(Fixture("unread_builtin.ALF"));
    ShowEditor();
    QTRY_COMPARE(List()->count(), 1);
    QPlainTextEdit* text = Editor()->RichEdit1;
    Editor()->SetCaretLine(12);  // Install_Parametr := 3;
    QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(text, QStringLiteral("Sum_Size;"));
    QTRY_VERIFY(!List()->isVisible());
    QCOMPARE(List()->count(), 0);
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClicks(text, QStringLiteral("Stop_pad; "));
    QTRY_COMPARE(List()->count(), 1);
    QVERIFY2(Rows()[0].contains(QStringLiteral("«Stop_pad» похоже на «Stop_ped»")), qPrintable(Rows()[0]));
  }

  void choosingARowPutsTheCaretOnItsLine_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<int>("caretLine");  // -1: where it was
    QTest::newRow("double click, line 23") << 1 << false << 22;
    QTest::newRow("double click, line 36") << 5 << false << 35;
    QTest::newRow("Enter, line 30") << 2 << true << 29;
    QTest::newRow("double click on the model's row") << 0 << false << -1;
  }
  void choosingARowPutsTheCaretOnItsLine() {
    QFETCH(int, row);
    QFETCH(bool, withKey);
    QFETCH(int, caretLine);
    CreateProgramWindows(Fixture("several.ALF"));
    ShowEditor();
    QTRY_COMPARE(List()->count(), 6);
    Editor()->SetCaretLine(3);
    const QPoint at = RowCentre(row);
    if (withKey) {
      QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
      QCOMPARE(List()->currentRow(), row);
      QTest::keyClick(List(), Qt::Key_Return);
    } else {
      DoubleClick(List()->viewport(), at);
    }
    if (caretLine < 0) {
      QCOMPARE(Editor()->CaretLine(), 3);
      return;
    }
    QCOMPARE(Editor()->CaretLine(), caretLine);
    QCOMPARE(Editor()->RichEdit1->textCursor().positionInBlock(), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Editor()->RichEdit1));
    // The line is in view.
    const QRect caret = Editor()->RichEdit1->cursorRect();
    QVERIFY(Editor()->RichEdit1->viewport()->rect().contains(caret.center()));
  }

  // An element given a procedure the text does not hold (as the inspector's Events page does)
  // changes nothing in the text: the editor checks again when it comes to the front.
  void bindingChangedElsewhereShowsWhenTheEditorComesToTheFront() {
    CreateProgramWindows(QString());
    ShowEditor();
    App().WorkArea()->show();
    App().WorkArea()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(App().WorkArea()));
    List()->CheckNow();  // nothing left pending from start-up: only coming to the front checks again
    QCOMPARE(List()->count(), 0);
    Net& net = App().WorkArea()->Model();
    TimageS* circle = net.CreateElement(net.NextName(kCircle), 40, 40, true, false);
    circle->ProcNameOnChange = "Procedure Gone(NameComponent:TComponent);";
    Editor()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Editor()));
    QTRY_COMPARE(List()->count(), 1);
    QVERIFY2(Rows()[0].startsWith(QStringLiteral("Модель, Gone: Процедуры с заголовком")), qPrintable(Rows()[0]));
  }

  // A run takes the lines through LinesForRun: the list is brought up to date then and there.
  void runStartChecksAtOnce() {
    CreateProgramWindows(QString());
    ShowEditor();
    List()->CheckNow();
    QCOMPARE(List()->count(), 0);
    Net& net = App().WorkArea()->Model();
    net.CreateElement(net.NextName(kKvad), 40, 40, true, false)->ProcNameOnChange = "Procedure Main(";
    QSignalSpy changed(List(), &ScriptWarnings::warningsChanged);
    Editor()->LinesForRun();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(List()->count(), 1);
    QVERIFY2(Rows()[0].contains(QStringLiteral("разрешающей позиции KVAD1")), qPrintable(Rows()[0]));
  }

  // New replaces the editor; the old one, until it is gone, checks against no model at all.
  void replacedEditorChecksNothingMore() {
    CreateProgramWindows(Fixture("several.ALF"));
    QTRY_COMPARE(List()->count(), 6);
    const QPointer<TRedactor> old = Editor();
    App().Renew();
    QVERIFY(old && old != Editor());
    QCOMPARE(old->Warnings()->count(), 0);
    old->Warnings()->CheckNow();
    QCOMPARE(old->Warnings()->count(), 0);
  }

  void screenshots() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the picture");
    CreateProgramWindows(Fixture("several.ALF"));
    Editor()->resize(900, 620);
    ShowEditor();
    QTRY_COMPARE(List()->count(), 6);
    Editor()->SetCaretLine(22);
    Editor()->RichEdit1->centerCursor();
    List()->setCurrentRow(1);
    QApplication::processEvents();
    QVERIFY(Editor()->grab().save(folder + QStringLiteral("/script-editor-warnings.png")));
  }
};

QTEST_MAIN(TestScriptWarnings)
#include "tst_scriptwarnings.moc"
