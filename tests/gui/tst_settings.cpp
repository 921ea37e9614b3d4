// "tevan.ini" through real restarts of the windows, and the settings dialog driven by its
// controls.
#include <QCheckBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "app/SettingsFile.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"
#include "editor/WorkArea.h"
#include "model/ColourTable.h"
#include "model/IniFile.h"
#include "model/Settings.h"
#include "platform/ColourChooser.h"
#include "platform/FrameGeometry.h"

using namespace kaldo;
using kaldo::test::ModalCatcher;
using namespace kaldo::test;

namespace {

// Null when there is no program, which is how cleanup() tells that a test has already released its
// windows.
TGlavNa1* Main() { return Program() ? Program()->MainWindow() : nullptr; }
// Looked up anew on each call, so after Restart() it gives the new dialog. A pointer kept from
// before the restart would dangle.
TSetupForm* Dialog() { return Program() ? Program()->SetupDialog() : nullptr; }

// Starts the windows as the program does and shows the main window (which reads the file).
void Start() {
  // Settings is a global that outlives the windows. Without this reset, a value left over from
  // before a restart could pass for one read back from the file.
  Settings = TSettings{};
  CreateProgramWindows(QString());
  Main()->show();
}

// Closes the main window (which writes the file) and releases every window.
void Stop() {
  // Closing comes before destroying because the file is written on close. Destroying the windows
  // alone would leave the file as it was, and a restart would then prove nothing.
  Main()->close();
  QApplication::processEvents();
  DestroyProgramWindows();
  QApplication::processEvents();
}

// The file is the one thing carried across: Stop() writes it, Start() wipes Settings and the new
// windows read it.
void Restart() {
  Stop();
  Start();
}

// Opens the dialog and runs `steps` on it while it is shown.
void WithDialog(const std::function<void()>& steps) {
  // Queued before ShowModal(), which does not return until the dialog closes; the timer fires
  // inside the dialog's own event loop. A failing QVERIFY in `steps` leaves just that lambda, so
  // the lines after it here still run.
  QTimer::singleShot(0, Dialog(), [steps] {
    steps();
    // Apply and Cancel may already have closed the dialog. If the steps left it open, rejecting it
    // ends the modal loop, which would otherwise hang the test.
    if (Dialog()->isVisible()) Dialog()->reject();
  });
  Dialog()->ShowModal();
}

// Brings a page to the front and lets it lay out, as it is before the user can click on it.
void ShowPage(int index) {
  Dialog()->PageControl1->setCurrentIndex(index);
  QApplication::processEvents();
}

// A click on the tick square of a check box (its row can be wider than its caption).
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The outer bounds, which the file keeps.
QRect Bounds(const QWidget* w) { return w->frameGeometry(); }

}  // namespace

// Each test begins with no file and freshly built windows, then goes one of two ways. Tests of
// reading call Stop(), write a small IniFile by hand and call Start(); tests of writing change
// windows or controls, then call Stop() or Restart() and look at the file or the new windows.
// Dialog tests go through WithDialog() and check Settings after it returns. A hand-made file must
// be saved after Stop(), since closing writes the same path.
class TestSettings : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

  // The program finds the same file because initTestCase() points KALDO_HOME at this folder.
  QString IniPath() const { return home_.filePath(QStringLiteral("tevan.ini")); }

 private slots:
  // Runs once, ahead of the first init(), so the environment is in place before any window is
  // made.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");  // never touch the user's desktop files
  }
  // Qt Test calls init() and cleanup() around every test and, for data-driven ones, around every
  // row. The file goes first so that Start() finds nothing left by the test before.
  void init() {
    QFile::remove(IniPath());
    Start();
  }
  void cleanup() {
    // Some tests end with their own Stop() or DestroyProgramWindows(). Main() is then null, and
    // closing again would go through a null pointer.
    if (Main()) Stop();
  }

  void withoutAFileEveryValueTakesItsDefault() {
    // Start() put a plain TSettings{} in place, so this also holds if reading without a file
    // changes nothing that differs from the defaults.
    QCOMPARE(Settings, DefaultSettings());
    QCOMPARE(Bounds(App().Inspector()), QRect(6, 133, 228, 518));
    QCOMPARE(Bounds(App().WorkArea()), QRect(275, 175, 652, 363));
    QCOMPARE(Bounds(App().Editor()), QRect(275, 175, 652, 363));
    QCOMPARE(Bounds(Main()), QRect(2, 4, 1000, 125));
    QCOMPARE(App().Editor()->FontSize(), 8);
    QCOMPARE(App().Editor()->BackgroundColour(), kColourWhite);
    QCOMPARE(App().Editor()->FontColour(), Colour{0});
    for (QToolBar* bar : Main()->Bars()) QVERIFY(!bar->isHidden());
  }

  void closingWritesTheSectionsInTheirOrder() {
    Stop();
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList sections;
    // Splitting at '\n' leaves a '\r' at the end of lines written with CRLF; trimmed() takes it
    // off so that the names compare equal.
    for (const QByteArray& line : file.readAll().split('\n'))
      if (line.startsWith('[')) sections << QString::fromLatin1(line.trimmed());
    QCOMPARE(sections, (QStringList{"[FormDesctop]", "[MenuBar]", "[StandBar]", "[ViewBar]", "[PallBar]",
                                    "[ProgressBar]", "[FormSize]", "[FormParametr]", "[Statistika]", "[FormTexn]",
                                    "[Extensions]", "[RecentFiles]"}));
    IniFile ini;
    QVERIFY(ini.LoadFile(IniPath().toStdString()).empty());
    // The keys are spelt as the file has them: "GalvFormTop" for the place but "GlavFormWidth" for
    // the size. The fallback of -1 makes a missing key fail the comparison.
    QCOMPARE(ini.ReadInteger("FormDesctop", "GalvFormTop", -1), 4);
    QCOMPARE(ini.ReadInteger("FormSize", "GlavFormWidth", -1), 1000);
    QCOMPARE(ini.ReadInteger("MenuBar", "ContainsControl", -1), 1);
  }

  void windowBoundsAndBarsRoundTripThroughARestart() {
    App().Inspector()->setGeometry(QRect(11, 140, 250, 400));
    App().WorkArea()->move(300, 200);
    App().WorkArea()->resize(700, 380);
    App().Editor()->move(320, 210);
    App().Editor()->resize(640, 300);
    Main()->move(5, 6);
    Main()->resize(1100, 130);
    // ViewBar hidden; PallBar moved up beside MenuBar.
    QToolBar* menu = Main()->Bar(QStringLiteral("MenuBar"));
    QToolBar* pall = Main()->Bar(QStringLiteral("PallBar"));
    QToolBar* stand = Main()->Bar(QStringLiteral("StandBar"));
    Main()->Bar(QStringLiteral("ViewBar"))->hide();
    // The first number orders bars along a row and the second picks the row: {pall, 1, 0} stands
    // to the right of {menu, 0, 0}, while {stand, 0, 1} starts the row below. The checks after the
    // restart follow from this.
    Main()->ArrangeBars({{menu, 0, 0, true},
                         {pall, 1, 0, true},
                         {stand, 0, 1, true},
                         {Main()->Bar(QStringLiteral("ViewBar")), 1, 1, true},
                         {Main()->Bar(QStringLiteral("ProgressBar")), 2, 1, true}});
    // Lets the toolbar layout settle; y() read straight away could still be the old place.
    QTest::qWait(20);
    QCOMPARE(pall->y(), menu->y());
    // The expected values are measured, not taken from the numbers above: resize() and
    // setGeometry() set the inside of a window, while the file keeps the outer frame.
    const QRect inspector = Bounds(App().Inspector());
    const QRect area = Bounds(App().WorkArea());
    const QRect editor = Bounds(App().Editor());
    const QRect main = Bounds(Main());

    // The widgets behind menu, pall and stand are destroyed here, so the three pointers must be
    // fetched again before use.
    Restart();
    QTest::qWait(20);
    QCOMPARE(Bounds(App().Inspector()), inspector);
    QCOMPARE(Bounds(App().WorkArea()), area);
    QCOMPARE(Bounds(App().Editor()), editor);
    QCOMPARE(Bounds(Main()), main);
    QVERIFY(Main()->Bar(QStringLiteral("ViewBar"))->isHidden());
    menu = Main()->Bar(QStringLiteral("MenuBar"));
    pall = Main()->Bar(QStringLiteral("PallBar"));
    stand = Main()->Bar(QStringLiteral("StandBar"));
    QCOMPARE(pall->y(), menu->y());
    QVERIFY(pall->x() > menu->x());
    QVERIFY(stand->y() > menu->y());
  }

  // Closing the script editor discards the working area; closing the program then must not
  // replace the area's saved bounds by the built-in ones.
  void discardedWorkAreaKeepsItsSavedBounds() {
    // Sets the outer frame, so the file should hold exactly 321, 222, 701 and 381. The restart
    // that follows both saves them and has them read back.
    SetFrameGeometry(App().WorkArea(), QRect(321, 222, 701, 381));
    Restart();
    App().Editor()->close();
    // The area is gone before the main window closes, so at Stop() there is no window to measure
    // and the numbers have to come from what was read at the start.
    QVERIFY(App().WorkArea() == nullptr);
    Stop();
    IniFile ini;
    QVERIFY(ini.LoadFile(IniPath().toStdString()).empty());
    QCOMPARE(ini.ReadInteger("FormDesctop", "TevanFormLeft", -1), 321);
    QCOMPARE(ini.ReadInteger("FormDesctop", "TevanFormTop", -1), 222);
    QCOMPARE(ini.ReadInteger("FormSize", "TevanFormWidth", -1), 701);
    QCOMPARE(ini.ReadInteger("FormSize", "TevanFormHeight", -1), 381);
    // Without saved bounds the built-in ones are written.
    QFile::remove(IniPath());
    // With the file removed, this start has no saved bounds to remember, and closing falls back to
    // the default rectangle (275, 175, 652, 363).
    Start();
    App().Editor()->close();
    Stop();
    IniFile fresh;
    QVERIFY(fresh.LoadFile(IniPath().toStdString()).empty());
    QCOMPARE(fresh.ReadInteger("FormDesctop", "TevanFormLeft", -1), 275);
    QCOMPARE(fresh.ReadInteger("FormSize", "TevanFormHeight", -1), 363);
  }

  // Sizes of a damaged file would make picture buffers of gigabytes; they are cut to a window
  // size a desktop can hold, while ordinary sizes stay as saved.
  void hugeWindowSizesInTheFileAreCut() {
    IniFile ini;
    for (const char* key : {"InspectorHeight", "InspectorWidth", "TevanFormHeight", "TevanFormWidth",
                            "TextFormHeight", "TextFormWidth", "GlavFormHeight"})
      ini.WriteInteger("FormSize", key, 100000000);
    // The one ordinary size among the huge ones: it must come through uncut even though the height
    // beside it is cut.
    ini.WriteInteger("FormSize", "GlavFormWidth", 1200);
    // Stop() writes the file itself, so the prepared one is saved after it; in the other order
    // closing would overwrite it.
    Stop();
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Start();
    for (QWidget* window : {static_cast<QWidget*>(App().Inspector()), static_cast<QWidget*>(App().WorkArea()),
                            static_cast<QWidget*>(App().Editor()), static_cast<QWidget*>(Main())}) {
      // 8192 is the upper limit for either side; the 100000000 in the file has to come out at or
      // below it in all four windows.
      QVERIFY2(window->width() <= 8192 && window->height() <= 8192, qPrintable(window->objectName()));
    }
    QCOMPARE(Main()->frameGeometry().width(), 1200);  // the outer width, as kept
  }

  void floatingBarComesBackDocked() {
    IniFile ini;
    // False here says that the bar was floating, with Parent_Left and Parent_Top as its place on
    // the desktop; a docked bar is written with 1.
    ini.WriteBool("StandBar", "ContainsControl", false);
    ini.WriteInteger("StandBar", "Parent_Left", 700);
    ini.WriteInteger("StandBar", "Parent_Top", 500);
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Stop();
    QFile::remove(IniPath());
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Start();
    QToolBar* stand = Main()->Bar(QStringLiteral("StandBar"));
    // Both checks are needed: the bar must not float, and it must belong to the main window again.
    QVERIFY(!stand->isFloating());
    QCOMPARE(stand->parentWidget(), Main());
  }

  // A bar that floated when the program closed comes back docked in a row of its own, at its
  // built-in row, with none of its buttons hidden behind the bar's extension arrow.
  void floatedPaletteComesBackToItsRowWithEveryButton_data() {
    QTest::addColumn<int>("mainWidth");
    QTest::newRow("the built-in width") << 1000;
    QTest::newRow("a narrow main window") << 300;
  }
  void floatedPaletteComesBackToItsRowWithEveryButton() {
    QFETCH(int, mainWidth);
    Stop();
    IniFile ini;
    // MenuBar is at the top and the other three share the row at 30, at 0, 120 and 240. PallBar
    // gets no Left or Top at all, just its floating place, so its row has to come from the
    // built-in arrangement.
    const std::pair<const char*, int> docked[] = {{"MenuBar", 0}, {"StandBar", 0}, {"ViewBar", 120}, {"ProgressBar", 240}};
    for (const auto& [bar, left] : docked) {
      ini.WriteInteger(bar, "Left", left);
      // Wrapped in std::string to compare the text; comparing two const char* would compare
      // addresses.
      ini.WriteInteger(bar, "Top", std::string(bar) == "MenuBar" ? 0 : 30);
    }
    ini.WriteBool("PallBar", "ContainsControl", false);
    ini.WriteInteger("PallBar", "Parent_Left", 400);
    ini.WriteInteger("PallBar", "Parent_Top", 300);
    ini.WriteInteger("FormSize", "GlavFormWidth", mainWidth);
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Start();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    QToolBar* pall = Main()->Bar(QStringLiteral("PallBar"));
    // Retried, because docking and layout may finish some events after the window is exposed.
    QTRY_VERIFY(!pall->isFloating() && pall->parentWidget() == Main());
    // Strictly below each of the others, which means that no bar shares its row.
    for (const char* other : {"MenuBar", "StandBar", "ViewBar", "ProgressBar"})
      QVERIFY2(pall->y() > Main()->Bar(QString::fromLatin1(other))->y(), other);
    for (QAction* button : pall->actions()) {
      QWidget* shown = pall->widgetForAction(button);
      // A toolbar too short for its buttons hides the rest behind an arrow. Each button must
      // therefore be visible and lie wholly inside the bar, even when the main window is 300 wide.
      QVERIFY2(shown && shown->isVisible() && pall->rect().contains(shown->geometry()), qPrintable(button->text()));
    }
  }

  // Windows saved off the screen start where the user can take hold of them: the title bar and
  // the main window's menu row on the screen.
  void windowsSavedOffTheScreenStartOnIt() {
    Stop();
    IniFile ini;
    // Each window is off in its own way: main and inspector above the screen, the working area to
    // the right, the editor below and to the left. Keys not written here keep their defaults,
    // which the last checks rely on.
    ini.WriteInteger("FormDesctop", "GalvFormTop", -500);
    ini.WriteInteger("FormDesctop", "InspectorTop", -300);
    ini.WriteInteger("FormDesctop", "TevanFormLeft", 5000);
    ini.WriteInteger("FormDesctop", "TextFormTop", 3000);
    ini.WriteInteger("FormDesctop", "TextFormLeft", -2000);
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Start();
    const QRect screen = Main()->screen()->availableGeometry();
    for (QWidget* window : {static_cast<QWidget*>(Main()), static_cast<QWidget*>(App().Inspector()),
                            static_cast<QWidget*>(App().WorkArea()), static_cast<QWidget*>(App().Editor())}) {
      const QRect frame = window->frameGeometry();
      // Tests the top left 100 by 24 pixels of the frame, or the whole width if it is narrower:
      // enough of the title bar to drag. The rest of the window may still reach past the screen.
      QVERIFY2(screen.contains(QRect(frame.topLeft(), QSize(std::min(frame.width(), 100), 24))),
               qPrintable(window->windowTitle()));
    }
    // Just the bad coordinate moves: left stays at its default of 2, while the top of -500 is
    // brought down to the screen's upper edge.
    QCOMPARE(Main()->frameGeometry().topLeft(), QPoint(2, screen.top()));
    // The first menu button lies on the screen.
    QToolButton* file = Main()->Bar(QStringLiteral("MenuBar"))->findChild<QToolButton*>(QStringLiteral("Файл"));
    QVERIFY(screen.contains(QRect(file->mapToGlobal(QPoint(0, 0)), file->size())));
    // The places that were on the screen stay as saved.
    QCOMPARE(App().Inspector()->frameGeometry().left(), 6);
    // The area's left was 5000 and had to change; its top was not in the file and stays at the
    // default 175.
    QCOMPARE(App().WorkArea()->frameGeometry().top(), 175);
  }

  // The saved places are there before a window is first shown: nothing jumps after it appears.
  void boundsAreGivenBeforeTheWindowsAreShown() {
    Stop();
    IniFile ini;
    ini.WriteInteger("FormDesctop", "GalvFormTop", 30);
    ini.WriteInteger("FormDesctop", "GalvFormLeft", 40);
    ini.WriteInteger("FormDesctop", "TevanFormTop", 200);
    ini.WriteInteger("FormDesctop", "TevanFormLeft", 250);
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    // Notes where each widget stands at its first Show event. Later ones are ignored, so a window
    // that was shown and then moved would still be caught with its early place.
    struct PlaceAtShow : QObject {
      std::map<QObject*, QPoint> places;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() && !places.count(object))
          places[object] = static_cast<QWidget*>(object)->pos();
        // False passes the event on, so watching does not alter how the windows appear.
        return false;
      }
    } watch;
    // The steps of Start() written out, because the filter has to go in after the windows are
    // created and before show(). It is removed right after, so just the windows shown during that
    // call are recorded.
    Settings = TSettings{};
    CreateProgramWindows(QString());
    qApp->installEventFilter(&watch);
    Main()->show();
    qApp->removeEventFilter(&watch);
    // QPoint takes left before top, hence (40, 30) from Left=40 and Top=30. A window that was not
    // shown would give (0, 0) from the map and fail.
    QCOMPARE(watch.places[Main()], QPoint(40, 30));
    QCOMPARE(watch.places[App().WorkArea()], QPoint(250, 200));
  }

  void editorLookIsReadIntoTheEditor() {
    IniFile ini;
    ini.WriteInteger("FormParametr", "SizeFontDefault_Redactor", 12);
    // Colours are stored by name: clNavy reads as (0, 0, 128) and clYellow as (255, 255, 0).
    ini.WriteString("FormParametr", "ColorFonRed_Default", "clNavy");
    ini.WriteString("FormParametr", "ColorFontRed_Default", "clYellow");
    Stop();
    QVERIFY(ini.SaveFile(IniPath().toStdString()).empty());
    Start();
    QCOMPARE(App().Editor()->FontSize(), 12);
    QCOMPARE(App().Editor()->BackgroundColour(), RgbColour(0, 0, 128));
    QCOMPARE(Settings.ColorFonRed_Default, RgbColour(0, 0, 128));
    QCOMPARE(App().Editor()->FontColour(), RgbColour(255, 255, 0));
  }

  void dialogReopensOnTheLastPageAfterARestart() {
    // Nothing is applied here: WithDialog() rejects the dialog, and the page is remembered all the
    // same.
    WithDialog([] { Dialog()->PageControl1->setCurrentIndex(3); });
    QCOMPARE(Settings.PageSetup_Default, 3);
    Restart();
    // Starts at -1, which is no page, so the test fails if the steps do not run.
    int shownPage = -1;
    WithDialog([&] { shownPage = Dialog()->PageControl1->currentIndex(); });
    QCOMPARE(shownPage, 3);
  }

  void tickedStatisticsFieldSurvivesARestart() {
    WithDialog([] {
      ShowPage(3);
      // The field boxes are greyed until StartStat1 is ticked, so the order of clicks matters: a
      // click on Stat[7] before that would do nothing.
      QVERIFY(!Dialog()->Stat[7]->isEnabled());
      ClickBox(Dialog()->StartStat1);
      QVERIFY(Dialog()->StartStat1->isChecked());
      QVERIFY(Dialog()->Stat[7]->isEnabled());
      QCOMPARE(Dialog()->Stat[7]->text(), QStringLiteral("Куда уходит фишка"));
      Dialog()->Stat[7]->click();
      QVERIFY(Dialog()->Stat[7]->isChecked());
      QTest::mouseClick(Dialog()->ApplyButton, Qt::LeftButton);
    });
    QVERIFY(Settings.Stat_Kuda);
    QVERIFY(Settings.Start_Stat);
    Restart();
    QVERIFY(Settings.Stat_Kuda);
    QVERIFY(Settings.Start_Stat);
    // A neighbouring field stays off, which shows that the tick reached Stat_Kuda alone and was
    // not spread or shifted between the two.
    QVERIFY(!Settings.Stat_Takt);
  }

  void greyedStatisticsBoxesKeepTheirTicks() {
    // The dialog already exists, so these values reach its controls when ShowModal() fills them.
    // They have to be set before WithDialog().
    Settings.Start_Stat = true;
    Settings.Stat_Size = true;
    WithDialog([] {
      QVERIFY(Dialog()->Stat[4]->isEnabled());
      ClickBox(Dialog()->StartStat1);  // off
      for (QCheckBox* box : Dialog()->Stat) QVERIFY(!box->isEnabled());
      // Greyed does not mean cleared: Stat[4] keeps its tick, and Apply stores Stat_Size as true
      // although statistics are now off.
      QVERIFY(Dialog()->Stat[4]->isChecked());
      QTest::mouseClick(Dialog()->ApplyButton, Qt::LeftButton);
    });
    QVERIFY(!Settings.Start_Stat);
    QVERIFY(Settings.Stat_Size);
  }

  void scrollStepFieldValues_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("applied");
    // A null string makes keyClicks() type nothing, so the field stays cleared and Apply has to
    // supply the 2 itself.
    QTest::newRow("empty applies 2") << QString() << 2;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    // Of the four keys in "1a2-" the letter and the minus are refused, which leaves "12".
    QTest::newRow("digits only are taken") << QStringLiteral("1a2-") << 12;
  }
  void scrollStepFieldValues() {
    QFETCH(QString, typed);
    QFETCH(int, applied);
    WithDialog([&] {
      Dialog()->PageControl1->setCurrentIndex(0);
      Dialog()->StepEdit->clear();
      QTest::keyClicks(Dialog()->StepEdit, typed);
      QTest::mouseClick(Dialog()->ApplyButton, Qt::LeftButton);
    });
    QCOMPARE(Settings.MouseWheel_CountStep, applied);
  }

  // Only typed characters are filtered: Tab still leaves a digit field and Esc still closes
  // the dialog from it, as from every other control.
  void digitFieldsKeepTabAndEscape() {
    // Collected in variables and checked after the dialog has closed, since a failing check inside
    // the steps would not stop the test itself.
    QWidget* focusAfterTab = nullptr;
    bool openAfterEscape = true;
    WithDialog([&] {
      ShowPage(0);
      Dialog()->activateWindow();
      Dialog()->StepEdit->setFocus();
      QApplication::processEvents();
      QTest::keyClick(Dialog()->StepEdit, Qt::Key_Tab);
      focusAfterTab = QApplication::focusWidget();
      // Tab has just moved the focus away, so it is put back to send Escape from the digit field.
      Dialog()->StepEdit->setFocus();
      QTest::keyClick(Dialog()->StepEdit, Qt::Key_Escape);
      openAfterEscape = Dialog()->isVisible();
    });
    QVERIFY(focusAfterTab != nullptr);
    QVERIFY(focusAfterTab != Dialog()->StepEdit);
    QVERIFY(!openAfterEscape);
  }

  void pastedTextThatIsNoIntegerStopsApplying() {
    // Known starting values, different from what the controls get below, so that each one shows
    // whether it was assigned.
    Settings.MouseWheel_CountStep = 9;
    Settings.SizePen_DefaulrObjectRis = 9;
    Settings.ColorLinia = kColourWhite;
    // Has to exist before Apply is clicked: it collects the text of the error message box, checked
    // below.
    ModalCatcher catcher;
    bool stillOpen = false;
    WithDialog([&] {
      Dialog()->StepEdit->setText(QStringLiteral("5"));
      // setText() goes round the filter on typed keys, the way pasted text does, so letters reach
      // Apply.
      Dialog()->SizeContur->setText(QStringLiteral("abc"));  // as if pasted
      Dialog()->LiniaColorBox->SetColour(kColourRed);
      QTest::mouseClick(Dialog()->ApplyButton, Qt::LeftButton);
      stillOpen = Dialog()->isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    // Apply works field by field and stops at the first bad one without undoing: 5 is stored,
    // "abc" raises the message, and the red line colour set after it is not stored.
    QCOMPARE(Settings.MouseWheel_CountStep, 5);      // assigned before the field
    QCOMPARE(Settings.SizePen_DefaulrObjectRis, 9);  // the rest not
    QCOMPARE(Settings.ColorLinia, kColourWhite);
  }

  void cancelAppliesNothingButKeepsThePage() {
    const TSettings before = Settings;
    WithDialog([] {
      Dialog()->StepEdit->setText(QStringLiteral("44"));
      Dialog()->KolAtrib->setValue(7);
      Dialog()->PageControl1->setCurrentIndex(2);
      QTest::mouseClick(Dialog()->CancelButton, Qt::LeftButton);
    });
    // Comparing the whole structure proves that the page is the single member Cancel changes; the
    // typed 44 and the 7 are dropped.
    TSettings expected = before;
    expected.PageSetup_Default = 2;
    QCOMPARE(Settings, expected);
  }

  void applyStoresEveryControl() {
    WithDialog([] {
      TSetupForm* d = Dialog();
      // The colours all differ from one another, and so do the numbers, so two controls wired to
      // each other's settings would fail the comparisons below.
      d->SizeFontRedEdit->setText(QStringLiteral("11"));
      d->ColorFonRedBox->SetColour(kColourBlue);
      d->ColorFontRedBox->SetColour(kColourWhite);
      d->LiniaVidelColorBox->SetColour(RgbColour(0, 128, 0));
      d->ColorObjectBush->SetColour(RgbColour(255, 255, 0));
      d->ColorRunForm->SetColour(RgbColour(192, 192, 192));
      d->ColorConturObject->SetColour(kColourRed);
      d->ColorFishkaBrush->SetColour(RgbColour(0, 255, 0));
      d->ColorFishkaLin->SetColour(RgbColour(128, 0, 0));
      d->SizeLiniaEdit->setValue(7);
      d->FishkaSizeEdit->setValue(20);
      d->KolAtrib->setValue(3);
      d->NomerFiBox1->setChecked(true);
      QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
    });
    // The editor's look is applied to the open window at once; its two colours are also checked in
    // Settings, where the next start takes them from.
    QCOMPARE(App().Editor()->FontSize(), 11);
    QCOMPARE(App().Editor()->BackgroundColour(), kColourBlue);
    QCOMPARE(App().Editor()->FontColour(), kColourWhite);
    QCOMPARE(Settings.ColorFonRed_Default, kColourBlue);
    QCOMPARE(Settings.ColorFontRed_Default, kColourWhite);
    QCOMPARE(Settings.ColorLiniaSellect, RgbColour(0, 128, 0));
    // Names of control and setting do not match word for word: ColorObjectBush goes to
    // ColorPen_DefaultObjectRis, and ColorConturObject below goes to ColorLinia_DefObjectRis.
    QCOMPARE(Settings.ColorPen_DefaultObjectRis, RgbColour(255, 255, 0));
    QCOMPARE(Settings.ColorRunForm_Default, RgbColour(192, 192, 192));
    QCOMPARE(Settings.ColorLinia_DefObjectRis, kColourRed);
    QCOMPARE(Settings.ColorRun_FishkaBrus, RgbColour(0, 255, 0));
    QCOMPARE(Settings.ColorRun_FishkaLinia, RgbColour(128, 0, 0));
    QCOMPARE(Settings.SizeArrow_Default, 7);
    QCOMPARE(Settings.SizeFishka_Default, 20);
    QCOMPARE(Settings.KolAtribFishki, 3);
    QVERIFY(Settings.Start_TextFishki);
  }

  void upDownFieldsKeepTheirRanges() {
    WithDialog([] {
      TSetupForm* d = Dialog();
      const std::tuple<QSpinBox*, int, int> ranges[] = {
          {d->SizeLiniaEdit, 2, 10}, {d->FishkaSizeEdit, 5, 22}, {d->KolAtrib, 0, 100}};
      for (const auto& [box, low, high] : ranges) {
        QCOMPARE(box->minimum(), low);
        QCOMPARE(box->maximum(), high);
        QVERIFY(!box->wrapping());
        box->setValue(high);
        // A step past the top must stay there: SizeLiniaEdit at 10 stays 10 and does not wrap
        // round to 2.
        box->stepUp();
        QCOMPARE(box->value(), high);
      }
      // Read-only: typing changes nothing.
      d->PageControl1->setCurrentIndex(1);
      // This is 10, as the loop left the box at its top; typing "3" must not alter it.
      const int before = d->SizeLiniaEdit->value();
      QTest::keyClicks(d->SizeLiniaEdit, QStringLiteral("3"));
      QCOMPARE(d->SizeLiniaEdit->value(), before);
    });
  }

  void fontButtonStoresTheChosenSizeAtOnce() {
    Settings.SizeFontAnimeFont = 8;
    ModalCatcher catcher;
    int offered = 0;
    // Called with the modal window that opens over the settings dialog; the cast lets just a font
    // dialog through. The size offered is noted before it is changed to 14.
    catcher.handler = [&](QWidget* modal) {
      if (auto* fonts = qobject_cast<QFontDialog*>(modal)) {
        offered = fonts->currentFont().pointSize();
        QFont bigger = fonts->currentFont();
        bigger.setPointSize(14);
        fonts->setCurrentFont(bigger);
        fonts->accept();
      }
    };
    WithDialog([] {
      QTest::mouseClick(Dialog()->FontButton, Qt::LeftButton);
      // Cancel follows on purpose: the size must be stored when the font dialog is accepted, and
      // cancelling the settings must not take it back.
      QTest::mouseClick(Dialog()->CancelButton, Qt::LeftButton);
    });
    QCOMPARE(offered, 8);
    QCOMPARE(Settings.SizeFontAnimeFont, 14);
  }

  void colourChooserOffersTheSixteenPlainColours() {
    TColorComboBox box;
    QCOMPARE(box.count(), 16);
    QCOMPARE(box.itemText(0), QStringLiteral("Black"));
    QCOMPARE(box.itemText(15), QStringLiteral("White"));
    box.SetColour(kColourRed);
    QCOMPARE(box.currentText(), QStringLiteral("Red"));
    // A colour outside the sixteen shows no entry and is kept.
    box.SetColour(kColourBtnFace);
    // Index -1 means that no entry is selected, so CurrentColour() has to hold the colour apart
    // from the list.
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.CurrentColour(), kColourBtnFace);
    // Picking an entry replaces the kept colour: entry 1 is (128, 0, 0), and the button-face
    // colour is forgotten.
    box.setCurrentIndex(1);
    QCOMPARE(box.CurrentColour(), RgbColour(128, 0, 0));
  }

  void dialogCaptions() {
    QCOMPARE(Dialog()->windowTitle(), QStringLiteral("Настройка"));
    QStringList pages;
    for (int i = 0; i < Dialog()->PageControl1->count(); ++i) pages << Dialog()->PageControl1->tabText(i);
    // The order matters beyond the captions, since other tests pick pages by index: 0 holds the
    // step field and 3 the statistics.
    QCOMPARE(pages, (QStringList{QStringLiteral("Настройка редактор"), QStringLiteral("Настройка стрелки при создании"),
                                 QStringLiteral("Настройка анимационного вида"), QStringLiteral("Статистика")}));
    QCOMPARE(Dialog()->ApplyButton->text(), QStringLiteral("Применить"));
    QCOMPARE(Dialog()->CancelButton->text(), QStringLiteral("Отмена"));
    QCOMPARE(Dialog()->NomerFiBox1->text(), QStringLiteral("Отображение номера фишки"));
    QCOMPARE(Dialog()->StartStat1->text(), QStringLiteral("Вести статистику"));
  }

  // One stray control byte used to make the whole file unreadable, and closing then wrote the
  // defaults over it.
  void damagedFileIsReadAsFarAsItGoesToldOnceAndKeptAsBad() {
    Stop();
    // The bad byte sits in the key of the third line, with a good line before it and a good
    // section after. Both SizeArrow_Default=7 and Stat_Kuda=1 must be read, so reading has to
    // carry on past the damage.
    const QByteArray damaged("[FormParametr]\r\nSizeArrow_Default=7\r\nKolAtrib\x01=3\r\n[Statistika]\r\nStat_Kuda=1\r\n");
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    ModalCatcher catcher;
    Start();
    // Retried because the message may open some events after Start() returns.
    QTRY_COMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.first().contains(QStringLiteral("повреждён")));
    QVERIFY(catcher.texts.first().contains(IniPath() + QStringLiteral(".bad")));
    QCOMPARE(Settings.SizeArrow_Default, 7);
    QVERIFY(Settings.Stat_Kuda);
    Stop();
    QFile bad(IniPath() + QStringLiteral(".bad"));
    QVERIFY(bad.open(QIODevice::ReadOnly));
    // Byte for byte the damaged text, so the user loses nothing when closing writes a whole file
    // in its place.
    QCOMPARE(bad.readAll(), damaged);
    Start();  // the file written at closing is whole: nothing more to say
    // The catcher has been listening through the second start too, so a count still at 1 means
    // that no further message came.
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(Settings.SizeArrow_Default, 7);
    // init() removes just "tevan.ini", so the copy would otherwise stay in the folder for later
    // tests.
    QFile::remove(IniPath() + QStringLiteral(".bad"));
  }

  void unwritableFileIsReportedAndTheProgramStillEnds() {
    // A folder where the file should be: it cannot be written.
    QFile::remove(IniPath());
    QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("tevan.ini/x")));
    // Counts the signal that ends the program; it has to come once even though saving fails.
    QSignalSpy ends(Main(), &TGlavNa1::programEnds);
    ModalCatcher catcher;
    Main()->close();
    QCOMPARE(ends.count(), 1);
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("Unable to write to ") + IniPath()});
    // The main window was closed above, so the windows are just released here; Stop() would close
    // it a second time and try to save again.
    DestroyProgramWindows();
    // QFile::remove() in init() cannot delete a folder, so leaving this one would keep every later
    // test from writing its file.
    QVERIFY(QDir(IniPath()).removeRecursively());
  }
};

// Makes the QApplication and runs the private slots in the order they are declared.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
