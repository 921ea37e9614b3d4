// The script editor window: its built-in look, the generators of procedure skeletons driven by
// real keys, the declarations offered to the inspector, Windows-1251 text through the control,
// F9 and closing.
#include <QClipboard>
#include <QFontDatabase>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "app/StartUp.h"
#include "editor/QtSurface.h"
#include "model/ColourTable.h"
#include "model/TextEncoding.h"
#include "platform/MaximisedBand.h"
#include "script/ScriptEditorRules.h"
#include "script/UnitText.h"

using namespace kaldo;
using kaldo::test::ModalCatcher;
using namespace kaldo::test;

namespace {

// Null as long as no program exists. The tests use the result unchecked, because init() has built
// the windows before each of them runs.
TRedactor* Editor() { return Program() ? Program()->Editor() : nullptr; }

// Compares whole lines byte by byte, so a line that merely contains the text does not count. Gives
// -1 when nothing matches.
int IndexOf(const UnitText& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == text) return i;
  return -1;
}

// Gives the first hit from the top, ignoring case. The order matters for "Procedure Main": its
// declaration in the interface is meant, and that stands above the header of its body.
int IndexContaining(const UnitText& lines, const std::string& text) {
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (ContainsNoCase(lines[i], text)) return i;
  return -1;
}

// A key press carrying text that no Latin key gives.
void TypeCharacter(QWidget* widget, const QString& text) {
  // Key code 0 leaves the text as the one thing the control can act on. sendEvent delivers before
  // it returns, so both events can live on the stack.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// The name before "OnChange" is that of the element the tests bind the header to, P1 here and P2
// below.
const std::string kP1 = "Procedure P1OnChange(NameComponent:TComponent);";
const std::string kP2 = "Procedure P2OnChange(NameComponent:TComponent);";

}  // namespace

// Drives one editor window per test: init() builds the program's windows anew and cleanup()
// destroys them, so text, fonts and bindings do not leak from one test to the next. The temporary
// home folder is shared by all tests and goes with the test object.
class TestScriptEditor : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // Set before the first init(), so that the windows are created with the temporary folder as
    // home.
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");  // never touch the user's desktop files
  }
  void init() { CreateProgramWindows(QString()); }
  void cleanup() {
    // Events still queued are delivered while their windows exist; the second call handles what
    // the destruction itself has posted.
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  void builtInWindowHoldsTheTemplate() {
    QCOMPARE(Editor()->windowTitle(), QStringLiteral("Текстовый редактор"));
    QCOMPARE(Editor()->size(), QSize(770, 453));
    QCOMPARE(Editor()->pos(), QPoint(165, 165));
    QCOMPARE(Editor()->CurrentLines(), UnitTemplate());
    QCOMPARE(Editor()->RichEdit1->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(Editor()->FontSize(), 8);
    QCOMPARE(Editor()->BackgroundColour(), kSystemColourBase + 5);  // clWindow
    QCOMPARE(Editor()->maximumHeight(), 872);
    // The width limit is compared after the window is exposed, since it is checked against the
    // screen the window really landed on.
    Editor()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Editor()));
    QCOMPARE(Editor()->maximumWidth(), Editor()->screen()->geometry().width());
  }

  void maximisedEditorFillsTheBandBelowTheMainWindow() {
    TGlavNa1* main = App().MainWindow();
    main->show();
    // A low main window at the top of the screen leaves a band below it for the editor.
    main->setGeometry(0, 0, 800, 120);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    Editor()->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(Editor()));
    const QScreen* screen = Editor()->screen();
    // Calculated from the frame the main window really got, title bar included. The test therefore
    // checks that the editor takes this place, not the arithmetic of the band.
    const QRect band = MaximisedBand(main->frameGeometry(), screen->geometry(), screen->availableGeometry());
    // Retried, because a window system may apply the maximised geometry some time after the window
    // is exposed.
    QTRY_COMPARE(Editor()->frameGeometry(), band);
  }

  void lookFollowsTheEditorValues() {
    Editor()->SetFontSize(14);
    Editor()->SetBackgroundColour(kColourBlue);
    Editor()->SetFontColour(kColourWhite);
    QCOMPARE(Editor()->FontSize(), 14);
    QCOMPARE(Editor()->RichEdit1->palette().color(QPalette::Base), ToQColor(kColourBlue));
    QCOMPARE(Editor()->RichEdit1->palette().color(QPalette::Text), ToQColor(kColourWhite));
    Editor()->SetFontSize(0);  // no font has size 0; the text stays readable
    // pointSize() would give -1 for a font sized in pixels, so this also demands a size in points.
    QVERIFY(Editor()->RichEdit1->font().pointSize() >= 1);
  }

  void eventProcedureInsertionsLandInTheirPlaces() {
    TimageS p1;
    p1.Name = "P1";
    TimageS p2;
    p2.Name = "P2";
    Editor()->CreateEventProcedure(kP1, p1);
    QCOMPARE(p1.ProcNameOnChange, kP1);
    UnitText lines = Editor()->CurrentLines();
    // Stays valid for the whole test, as both insertions go in below this line. The implementation
    // line is pushed down by a new declaration and has to be looked up again.
    const int interfaceLine = IndexContaining(lines, "interface");
    QCOMPARE(lines[interfaceLine + 1], std::string(14, '\t'));
    QCOMPARE(lines[interfaceLine + 2], kP1);
    QCOMPARE(lines[interfaceLine + 3], std::string());
    int implementation = IndexContaining(lines, "implementation");
    QCOMPARE(lines[implementation + 1], SeparatorLine(kP1));
    QCOMPARE(lines[implementation + 1].size(), std::size_t{186});
    QCOMPARE(lines[implementation + 2], kP1);

    Editor()->CreateEventProcedure(kP2, p2);
    lines = Editor()->CurrentLines();
    QCOMPARE(lines[interfaceLine + 3], kP2);  // after P1's declaration
    implementation = IndexContaining(lines, "implementation");
    QCOMPARE(lines[implementation + 2], kP2);  // skeleton before P1's
    // A skeleton takes nine lines, its separator first. P2's fills implementation + 1 to + 9, P1's
    // separator follows at + 10 and its header at + 11.
    QCOMPARE(lines[implementation + 11], kP1);

    // Bound once: later double clicks do nothing, even after the procedure was deleted.
    Editor()->SetLines(UnitTemplate());
    // p1 still carries the header in ProcNameOnChange from the first call, and that alone stops a
    // second insertion; the text no longer holds the procedure.
    Editor()->CreateEventProcedure(kP1, p1);
    QCOMPARE(Editor()->CurrentLines(), UnitTemplate());
  }

  void headerAlreadyInTheTextOnlyBinds() {
    UnitText lines = UnitTemplate();
    // The header stands behind a comment mark, so the search has to find it inside a line and not
    // just as a whole line.
    lines.insert(lines.begin(), "// " + kP1);
    Editor()->SetLines(lines);
    TimageS p1;
    Editor()->CreateEventProcedure(kP1, p1);
    QCOMPARE(p1.ProcNameOnChange, kP1);
    QCOMPARE(Editor()->CurrentLines(), lines);
  }

  void ctrlShiftCOnMainsDeclarationAddsASecondSkeleton() {
    const UnitText before = Editor()->CurrentLines();
    const int mainDeclaration = IndexContaining(before, "Procedure Main");
    Editor()->SetCaretLine(mainDeclaration);
    QTest::keyClick(Editor()->RichEdit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const UnitText after = Editor()->CurrentLines();
    // The skeleton's nine lines are all that is added: the declaration is there already and is not
    // written again.
    QCOMPARE(after.size(), before.size() + 9);
    const int implementation = IndexContaining(after, "implementation");
    QCOMPARE(after[implementation], Utf8ToCp1251("implementation //Секция реализации;"));
    QCOMPARE(after[implementation + 2], before[mainDeclaration]);  // with its trailing tabs
    // The insertion goes in below the caret, so the caret's line keeps its number.
    QCOMPARE(Editor()->CaretLine(), mainDeclaration);
    // The keys typed nothing into the text.
    QCOMPARE(IndexOf(after, "C"), -1);
  }

  void ctrlShiftCOutsideTheInterfaceDoesNothing() {
    const UnitText before = Editor()->CurrentLines();
    // One line is the interface heading itself, the other lies two lines below the implementation
    // heading.
    for (int line : {IndexContaining(before, "interface"), IndexContaining(before, "implementation") + 2}) {
      Editor()->SetCaretLine(line);
      QTest::keyClick(Editor()->RichEdit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
      QCOMPARE(Editor()->CurrentLines(), before);
    }
    // Ctrl+C alone is no generator.
    Editor()->SetCaretLine(IndexContaining(before, "Procedure Main"));
    QTest::keyClick(Editor()->RichEdit1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Editor()->CurrentLines(), before);
  }

  void declarationsForTheInspector() {
    TimageS p1;
    Editor()->CreateEventProcedure(kP1, p1);
    const std::vector<std::string> found = Editor()->DeclarationsFor("OnChange(NameComponent:TComponent);");
    // The ending is asked for with its semicolon, but the declaration comes back without one.
    QCOMPARE(found, std::vector<std::string>{"Procedure P1OnChange(NameComponent:TComponent)"});
  }

  void windows1251TextRoundTripsThroughTheControl() {
    std::string every;
    // The counter is an int because a one-byte counter could never pass 0xFF and the loop would
    // not end. The line gets 224 characters, among them 0x98, which Windows-1251 leaves
    // unassigned.
    for (int c = 0x20; c <= 0xFF; ++c) every += static_cast<char>(c);
    // The no-break spaces are here because Qt's plain text export turns them into ordinary blanks;
    // reading the control that way would lose them.
    const UnitText lines = {every, "\t\ttabs\t", "", Utf8ToCp1251("Процедура ёЁ №"), "\xA0nbsp\xA0", "\x98"};
    Editor()->SetLines(lines);
    QCOMPARE(Editor()->CurrentLines(), lines);
  }

  // The caret's line must be the line of the unit the rules read: a break typed with Shift or
  // pasted as a line separator starts a new line like any other.
  void everyLineBreakStartsALineOfTheUnit_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Shift+Enter") << QStringLiteral("shift");
    QTest::newRow("pasted line separator") << QStringLiteral("line separator");
    QTest::newRow("pasted paragraph separator") << QStringLiteral("paragraph separator");
  }
  void everyLineBreakStartsALineOfTheUnit() {
    QFETCH(QString, how);
    Editor()->SetLines({"a", "b"});
    Editor()->SetCaretLine(0);
    // Puts the caret behind "a", so that the break falls between the two lines and "x" gets a line
    // of its own.
    Editor()->RichEdit1->moveCursor(QTextCursor::EndOfLine);
    if (how == QStringLiteral("shift")) {
      QTest::keyClick(Editor()->RichEdit1, Qt::Key_Return, Qt::ShiftModifier);
      QTest::keyClicks(Editor()->RichEdit1, QStringLiteral("x"));
    } else {
      const QChar separator = how == QStringLiteral("line separator") ? QChar::LineSeparator : QChar::ParagraphSeparator;
      auto* data = new QMimeData;
      data->setText(QString(separator) + QStringLiteral("x"));
      // The clipboard takes ownership of the data, so it is not deleted here.
      QApplication::clipboard()->setMimeData(data);
      Editor()->RichEdit1->paste();
    }
    QCOMPARE(Editor()->CurrentLines(), (UnitText{"a", "x", "b"}));
    QCOMPARE(Editor()->CaretLine(), 1);
    // Qt by default enters Shift+Enter as a separator inside the same block. Three blocks show
    // that the break became a real one, which keeps block numbers equal to line numbers.
    QCOMPARE(Editor()->RichEdit1->document()->blockCount(), 3);
  }

  void charactersWindows1251CannotHoldAreRefused() {
    Editor()->SetLines({""});
    Editor()->SetCaretLine(0);
    ModalCatcher catcher;
    QTest::keyClicks(Editor()->RichEdit1, QStringLiteral("ab"));
    TypeCharacter(Editor()->RichEdit1, QStringLiteral("中"));
    QApplication::clipboard()->setText(QStringLiteral("x☺y"));
    Editor()->RichEdit1->paste();
    TypeCharacter(Editor()->RichEdit1, QStringLiteral("ж"));
    // Two messages are expected, one for the typed character and one for the paste; "a", "b" and
    // "ж" cause none.
    QTRY_COMPARE(catcher.texts.size(), 2);
    const QString shown = catcher.texts.join(QLatin1Char('\n'));
    QVERIFY(shown.contains(QStringLiteral("«中»")));
    QVERIFY(shown.contains(QStringLiteral("«☺»")));
    // The paste is refused as a whole: "x" and "y" could be encoded but do not arrive either.
    QCOMPARE(Editor()->CurrentLines(), UnitText{"ab" + Utf8ToCp1251("ж")});
  }

  void f9RunsAndClosingEndsTheModel() {
    App().MainWindow()->show();
    {
      ModalCatcher catcher;
      QTest::keyClick(Editor()->RichEdit1, Qt::Key_F9, Qt::AltModifier);
      // The inner block ends this catcher, so the one further down starts with an empty list.
      QTRY_COMPARE(catcher.dialogs, QStringList{QStringLiteral("kaldo::TOKBottomDlg")});
    }
    Editor()->close();
    QVERIFY(!Editor()->isVisible());
    QVERIFY(App().Editor() != nullptr);  // only hidden
    QVERIFY(App().WorkArea() == nullptr);
    QVERIFY(!App().MainWindow()->RunEnabled());
    ModalCatcher catcher;
    // Sent to the text control and to the window, as either could handle the key.
    QTest::keyClick(Editor()->RichEdit1, Qt::Key_F9);
    QTest::keyClick(Editor(), Qt::Key_F9);
    // Gives a dialog that opens with a delay the time to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(catcher.dialogs.isEmpty());
  }

  void readsFromOtherThreadsGiveTheCurrentLines() {
    Editor()->SetLines({"one", "two"});
    auto readElsewhere = [] {
      UnitText seen;
      // join() blocks the GUI thread while the other thread reads, so a CurrentLines() that waited
      // for the GUI thread would hang here. It also makes writing to the local `seen` by reference
      // sound.
      std::thread reader([&] { seen = Editor()->CurrentLines(); });
      reader.join();
      return seen;
    };
    // Soon after an edit, without any read in the GUI thread.
    QTRY_COMPARE(readElsewhere(), (UnitText{"one", "two"}));
    // At once after a read in the GUI thread.
    Editor()->SetLines({"three"});
    QCOMPARE(Editor()->CurrentLines(), UnitText{"three"});
    // Compared once and without running the event loop: the read in the line above must already
    // have made the new text available to other threads.
    QCOMPARE(readElsewhere(), UnitText{"three"});
  }
};

QTEST_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
