// The main window on the real windows: start-up, captions, menus and their enabling, the palette,
// New, Open and Save As on real files, the Run command with and without an open model.
#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <algorithm>

#include "ShellTestSupport.h"
#include "app/AboutBox.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/ScriptEditor.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"
#include "editor/WorkArea.h"
#include "model/ModelFile.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

using namespace kaldo;
using kaldo::test::ModalCatcher;
using namespace kaldo::test;

namespace {

// Separators come out as "-", so one list comparison checks the texts, their order and where the
// dividers stand. The text is taken raw, with any "&" mark or tab-separated key such as "\tF1"
// still in it.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (QAction* item : menu->actions()) captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
  return captions;
}

// Writes a model with one element so that opening it has something to read.
void WriteModel(const QString& path) {
  // One element is enough for the tests to tell a loaded net from an empty one by its size.
  // NextName supplies the element's name, and the same name goes to both CreateElement and
  // LoadPicture. SaveModelFile reports success as an empty result, which is why empty() is the
  // thing verified.
  Net net;
  const std::string name = net.NextName(kCircle);
  net.CreateElement(name, 40, 50, true, false);
  net.LoadPicture(kCircle, name);
  NoProgress none;
  QVERIFY(SaveModelFile(net, QFile::encodeName(path).toStdString(), {}, none).empty());
}

// The bytes go out exactly as given, since the file is not opened in text mode. Callers therefore
// spell out "\r\n" themselves. The file is closed when the QFile goes out of scope, before the
// caller opens it by name.
void WriteText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// rfind with position 0 is a prefix test: it matches only lines that begin with "Unit". The first
// match wins, and an empty string comes back when there is none, so a comparison fails cleanly.
QString UnitLine(const UnitText& lines) {
  for (const std::string& line : lines)
    if (line.rfind("Unit", 0) == 0) return QString::fromStdString(line);
  return {};
}

// Looked up anew at each call, because some tests destroy the windows and create them again. A
// pointer kept across that would dangle.
TGlavNa1* Main() { return Program() ? Program()->MainWindow() : nullptr; }

// Everything in a folder, hidden files included, in code point order.
QStringList Entries(const QString& folder) {
  // The Hidden flag brings in dot files, so a leftover temporary file shows up in the list.
  // Sorting by code point puts capitals first: "model.ALF" comes before "model.ald" because A is
  // 0x41 and a is 0x61.
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  std::sort(names.begin(), names.end());
  return names;
}

// Records the windows in the order they are shown.
struct ShowOrder : QObject {
  // Each window is entered once, at its first Show event; a later Show of the same window does not
  // move it.
  QList<QObject*> shown;
  // Installed on the application object, the filter sees events for all its objects. The
  // isWidgetType test must come before the cast, and isWindow leaves out child widgets, which get
  // Show events too.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow() &&
        !shown.contains(object))
      shown.append(object);
    // Returning false passes the event on, so watching does not alter what is shown.
    return false;
  }
};

}  // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() and so
// starts with a new set of windows. Only the home_ folder lives through the whole run, so what a
// test leaves there can be seen by later ones.
class TestMainWindow : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  // QtTest calls this once, before the first init(), so both environment variables are set before
  // any program window exists.
  void initTestCase() {
    QVERIFY(home_.isValid());
    // Settings then land in the temporary folder, where cleanup() deletes them and the last test
    // looks for them.
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");  // never touch the user's desktop files
  }

  // The empty path means that no model file is opened at start-up. A test that needs one destroys
  // these windows and creates them again with a path.
  void init() { CreateProgramWindows(QString()); }
  void cleanup() {
    // Events are processed once while the windows still exist and once after they are gone, so
    // that what one test queued is handled before the next begins.
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
    // Closing the main window writes this file. Left in place, it would be there for the next
    // init(), and tests of the first-start state, such as the rows of the tool bars, would depend
    // on the order of the tests.
    QFile::remove(home_.filePath(QStringLiteral("tevan.ini")));
  }

  void startUpCreatesEveryWindowHiddenThenShowsThree() {
    AppController& w = App();
    // These pointers are used without further checks below, so a missing window has to stop the
    // test here.
    QVERIFY(w.MainWindow() && w.WorkArea() && w.Editor() && w.AboutBox() && w.Inspector() && w.RunView() && w.RunLengthDialog() &&
            w.SetupDialog());
    QCOMPARE(w.MainWindow()->windowTitle(), QStringLiteral("KALDO 1.0.0.0"));
    QCOMPARE(w.WorkArea()->windowTitle(), QStringLiteral("Рабочая область"));
    QCOMPARE(w.Editor()->windowTitle(), QStringLiteral("Текстовый редактор"));
    for (QWidget* window : std::initializer_list<QWidget*>{w.WorkArea(), w.Editor(), w.Inspector(), w.RunView()})
      QVERIFY(!window->isVisible());
    // Run is available straight away: start-up without a file still gives an unnamed model that
    // counts as open.
    QVERIFY(w.MainWindow()->RunEnabled());

    // The windows the main window owns were created in the order about box, run length
    // dialog, settings dialog (the inspector's part of the order is in the next test).
    QList<QObject*> owned;
    // children() lists objects in the order they were added to the parent, so picking the three
    // out of it yields their order of creation.
    for (QObject* child : w.MainWindow()->children())
      if (child == w.AboutBox() || child == w.RunLengthDialog() || child == w.SetupDialog()) owned.append(child);
    QCOMPARE(owned, (QList<QObject*>{w.AboutBox(), w.RunLengthDialog(), w.SetupDialog()}));

    ShowOrder order;
    // The filter is active only around show(). Whatever it records was therefore shown by that one
    // call, which brings up the editor, the working area and the inspector after the main window
    // itself.
    qApp->installEventFilter(&order);
    w.MainWindow()->show();
    qApp->removeEventFilter(&order);
    QCOMPARE(order.shown, (QList<QObject*>{w.MainWindow(), w.Editor(), w.WorkArea(), w.Inspector()}));
    // The run view is the one window that stays hidden until something else asks for it.
    QVERIFY(!w.RunView()->isVisible());
  }

  void commandLineModelIsOpenedDuringStartUp() {
    // init() has already made windows with an empty path. They have to go first, so that creation
    // can run again with the model's path.
    DestroyProgramWindows();
    const QString path = home_.filePath(QStringLiteral("start.ALF"));
    WriteModel(path);
    // Only the model's path is handed over; the text with the same base name is found beside it.
    // The two CRLF endings give exactly two lines, with no empty third one after the last.
    WriteText(home_.filePath(QStringLiteral("start.ald")), "Unit start;\r\nline two\r\n");
    CreateProgramWindows(path);
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("start"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("start.ald"));
    QCOMPARE(App().Editor()->CurrentLines(), (UnitText{"Unit start;", "line two"}));
    QCOMPARE(App().WorkArea()->Model().NetList().size(), std::size_t{1});
    // ModelDir ends with a slash, whereas QTemporaryDir::path() does not, hence the added
    // character.
    QCOMPARE(Main()->ModelDir(), home_.path() + QLatin1Char('/'));
  }

  void menusHaveTheirCaptions() {
    QCOMPARE(Captions(Main()->FileMenu),
             (QStringList{QStringLiteral("Создать"), QStringLiteral("Сохранить"), QStringLiteral("Сохранить как"),
                          QStringLiteral("Открыть"), QStringLiteral("Последние модели"),
                          QStringLiteral("Открыть журнал статистики"), QStringLiteral("-"),
                          QStringLiteral("Экспорт рисунка…"), QStringLiteral("Печать…"), QStringLiteral("-"),
                          QStringLiteral("Экспорт PNML…"), QStringLiteral("Импорт PNML…"), QStringLiteral("-"),
                          QStringLiteral("Выход")}));
    // The first File entry, "Создать", is a submenu, so its own caption list is reached through
    // the action's menu().
    QCOMPARE(Captions(Main()->FileMenu->actions().first()->menu()), QStringList{QStringLiteral("Новую модель")});
    QCOMPARE(Captions(Main()->ViewMenu),
             (QStringList{QStringLiteral("Показать палитру"), QStringLiteral("Показать View"),
                          QStringLiteral("Показать Стандартную"), QStringLiteral("Показать Прогресс"),
                          QStringLiteral("View Form"), QStringLiteral("-"), QStringLiteral("Увеличить"),
                          QStringLiteral("Уменьшить"), QStringLiteral("Масштаб 100 %")}));
    QCOMPARE(Captions(Main()->EditMenu),
             (QStringList{QStringLiteral("Отменить"), QStringLiteral("Повторить"), QStringLiteral("-"),
                          QStringLiteral("Вырезать"), QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                          QStringLiteral("Дублировать"), QStringLiteral("-"), QStringLiteral("Настройка")}));
    QCOMPARE(Captions(Main()->StartMenu), (QStringList{QStringLiteral("Запуск F9"), QStringLiteral("Эксперимент…"),
                                                        QStringLiteral("Результаты прогона")}));
    QCOMPARE(Captions(Main()->HelpMenu),
             (QStringList{QStringLiteral("Руководство пользователя\tF1"), QStringLiteral("Справочник языка процедур"),
                          QStringLiteral("-"), QStringLiteral("О программе")}));

    // The menu buttons with their Alt letters, one letter each.
    QStringList buttons;
    // A tool bar can hold buttons of its own, such as Qt's extension arrow, so only buttons that
    // carry a menu are counted.
    for (QToolButton* b : Main()->Bar(QStringLiteral("MenuBar"))->findChildren<QToolButton*>())
      if (b->menu()) buttons << b->text();
    // The letters are Ф, В, П, С and м. The last caption uses its third letter because П already
    // belongs to "Правка", and two buttons sharing a letter would make Alt ambiguous.
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Файл"), QStringLiteral("&Вид"), QStringLiteral("&Правка"),
                                   QStringLiteral("&Старт"), QStringLiteral("По&мощь")}));
    const QStringList bars = {QStringLiteral("MenuBar"), QStringLiteral("StandBar"), QStringLiteral("ViewBar"),
                              QStringLiteral("PallBar"), QStringLiteral("ProgressBar")};
    const QStringList barCaptions = {QStringLiteral("Меню"), QStringLiteral("Стандартная"), QStringLiteral("View"),
                                     QStringLiteral("Палитра"), QStringLiteral("ProgressBar")};
    // Bars are found by object name and then compared with the caption at the same index, so the
    // two lists must stay in step.
    for (int i = 0; i < bars.size(); ++i) {
      QToolBar* bar = Main()->Bar(bars[i]);
      QVERIFY(bar);
      QCOMPARE(bar->windowTitle(), barCaptions[i]);
      QVERIFY(bar->isMovable() && bar->isFloatable());
    }
    QCOMPARE(Main()->StartTB->toolTip(), QStringLiteral("Run (F9)"));
    QCOMPARE(Main()->ViewFormButton->toolTip(), QStringLiteral("View Form"));
    // The range is 0 to 100 and the bar rests at 0. Save As is later checked to bring it back
    // there.
    QCOMPARE(Main()->Progress1Bar1->minimum(), 0);
    QCOMPARE(Main()->Progress1Bar1->maximum(), 100);
    QCOMPARE(Main()->Progress1Bar1->value(), 0);
  }

  void barsLieInThreeRowsAtFirstStart() {
    Main()->show();
    // The bars get their final positions only when the window is laid out, so their coordinates
    // mean nothing before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    // y() is measured inside the main window: equal values mean the same row, and a smaller value
    // means a higher one.
    auto top = [](const char* name) { return Main()->Bar(QString::fromLatin1(name))->y(); };
    QVERIFY(top("MenuBar") < top("StandBar"));
    QCOMPARE(top("StandBar"), top("ViewBar"));
    QCOMPARE(top("StandBar"), top("ProgressBar"));
    QVERIFY(top("StandBar") < top("PallBar"));
  }

  void viewMenuEnablesItemsOfHiddenBarsOnly() {
    Main()->show();
    Main()->Bar(QStringLiteral("PallBar"))->hide();
    Main()->Bar(QStringLiteral("ProgressBar"))->hide();
    // Enabling is refreshed when the menu is about to open. Emitting the signal by hand runs that
    // step without popping up a real menu, which would wait for input.
    emit Main()->ViewMenu->aboutToShow();
    QStringList enabled;
    // The entries for bars are named after their bar with a "1" added, for example PallBar1 for
    // PallBar. The suffix separates them from the zoom entries and the divider.
    for (QAction* item : Main()->ViewMenu->actions())
      if (item->objectName().endsWith(QLatin1Char('1')) && item->isEnabled()) enabled << item->objectName();
    QCOMPARE(enabled, (QStringList{QStringLiteral("PallBar1"), QStringLiteral("ProgressBar1")}));

    // Choosing one shows its bar; the bar menu lists only bars still hidden.
    Main()->ViewMenu->actions().first()->trigger();
    QVERIFY(!Main()->Bar(QStringLiteral("PallBar"))->isHidden());
    // createPopupMenu hands ownership to the caller, so the unique_ptr deletes the menu at the end
    // of the test.
    std::unique_ptr<QMenu> barMenu(Main()->createPopupMenu());
    // Two bars were hidden and the palette has just come back, which leaves the progress bar as
    // the single entry.
    QCOMPARE(Captions(barMenu.get()), QStringList{QStringLiteral("Показать прогресс")});
    barMenu->actions().first()->trigger();
    QVERIFY(!Main()->Bar(QStringLiteral("ProgressBar"))->isHidden());
  }

  void paletteIsOneExclusiveGroup() {
    // The texts of these actions are the tool names that CurrentTool and SetCurrentTool work with,
    // so renaming one changes more than a label.
    const QList<QAction*> buttons = Main()->Palette->actions();
    QStringList words;
    for (QAction* b : buttons) words << b->text();
    QCOMPARE(words, (QStringList{"ARROWSTOP", "CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD", "ARROW"}));
    QCOMPARE(Main()->CurrentTool(), QStringLiteral("ARROWSTOP"));
    for (QAction* b : buttons) {
      // The first button is already the current tool when the loop reaches it, so this also covers
      // pressing a button that is down: it must stay down.
      b->trigger();
      QCOMPARE(Main()->CurrentTool(), b->text());
      int pressed = 0;
      // Counting the pressed buttons catches both failures of an exclusive group: two down at
      // once, or none.
      for (QAction* other : buttons) pressed += other->isChecked() ? 1 : 0;
      QCOMPARE(pressed, 1);
    }
    // Every tool but the selection tool sets its pointer for the whole program.
    Main()->SetCurrentTool(QStringLiteral("CIRCLE"));
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    Main()->SetCurrentTool(QStringLiteral("ARROWSTOP"));
    // The override pointer must be gone altogether here, not replaced by another one, or the
    // windows could not show their own pointers.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // Pressing the selection button drops the arc being drawn; the working area's return to
    // the selection tool does not.
    Main()->SetCurrentTool(QStringLiteral("ARROW"));
    // An arc with its first end set and its second end empty stands for one that is half drawn.
    App().WorkArea()->Model().PendingArc = {"CIRCLE1", ""};
    // PressArrowStop changes the tool but leaves PendingArc alone, so the half-drawn arc is still
    // there two lines later.
    Main()->PressArrowStop();
    QCOMPARE(Main()->CurrentTool(), QStringLiteral("ARROWSTOP"));
    QCOMPARE(App().WorkArea()->Model().PendingArc, (TToshki{"CIRCLE1", ""}));
    // The selection tool is already current at this point, yet the call still clears the arc. An
    // early return for "same tool" in SetCurrentTool would break this.
    Main()->SetCurrentTool(QStringLiteral("ARROWSTOP"));
    QCOMPARE(App().WorkArea()->Model().PendingArc, TToshki{});
    // An unknown name is ignored: the current tool stays as it was.
    Main()->SetCurrentTool(QStringLiteral("NOTHING"));
    QCOMPARE(Main()->CurrentTool(), QStringLiteral("ARROWSTOP"));
  }

  // Every palette button but the selection tool shows its hint; the selection tool shows none
  // (not even its caption, which an action without a hint would show instead).
  void paletteButtonsShowTheirHints_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    // The empty hint in this row means that no tip may appear at all.
    QTest::newRow("ARROWSTOP") << QStringLiteral("ARROWSTOP") << QString();
    QTest::newRow("CIRCLE") << QStringLiteral("CIRCLE") << QStringLiteral("Простая позиция");
    QTest::newRow("KVAD") << QStringLiteral("KVAD") << QStringLiteral("Разрешающая позиция");
    QTest::newRow("MARK") << QStringLiteral("MARK") << QStringLiteral("Маркировка");
    QTest::newRow("OVAL") << QStringLiteral("OVAL") << QStringLiteral("Позиция очереди");
    QTest::newRow("PEREXOD") << QStringLiteral("PEREXOD") << QStringLiteral("Переход");
    QTest::newRow("ARROW") << QStringLiteral("ARROW") << QStringLiteral("Стрелка, дуга");
  }
  void paletteButtonsShowTheirHints() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    QToolBar* bar = Main()->Bar(QStringLiteral("PallBar"));
    QAction* action = nullptr;
    // Each action is matched by its tool name, not by position, so the rows do not depend on the
    // order of the palette.
    for (QAction* a : Main()->Palette->actions())
      if (a->text() == button) action = a;
    QVERIFY(action);
    QWidget* widget = bar->widgetForAction(action);
    QVERIFY(widget);
    // A tip left over from an earlier row would be read as this button's, so it is taken down
    // first.
    QToolTip::hideText();
    const QPoint at(widget->width() / 2, widget->height() / 2);
    // The help event is what Qt sends after the pointer has rested on a widget. Sending it
    // directly avoids the hover delay and moving the real pointer.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    // With no visible tip the expression gives an empty string, which is just what the ARROWSTOP
    // row expects.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), hint);
    QToolTip::hideText();
  }

  void viewFormEnablingSetsButtonAndItem() {
    // One call has to switch both the tool button and the menu entry, so each state is checked on
    // the two together.
    Main()->SetViewFormEnabled(false);
    QVERIFY(!Main()->ViewFormButton->isEnabled() && !Main()->ViewFormItem->isEnabled());
    Main()->SetViewFormEnabled(true);
    QVERIFY(Main()->ViewFormButton->isEnabled() && Main()->ViewFormItem->isEnabled());
    Main()->show();
    App().WorkArea()->showMinimized();
    // The command must restore a minimised window, not merely show it. A minimised window still
    // counts as visible, hence the separate isMinimized check.
    Main()->ViewFormItem->trigger();
    QVERIFY(App().WorkArea()->isVisible());
    QVERIFY(!App().WorkArea()->isMinimized());
  }

  void newReplacesWorkAreaAndEditor() {
    Main()->show();
    // The old pointers serve only for comparing addresses. NewModel puts other windows in their
    // place, so they are not dereferenced afterwards.
    TRabForm* oldArea = App().WorkArea();
    TRedactor* oldEditor = App().Editor();
    // Text put in by SetLines does not count as the user's edit, so New goes through here without
    // a question to answer.
    App().Editor()->SetLines({"changed"});
    Main()->NewModel();
    QVERIFY(App().WorkArea() != oldArea);
    QVERIFY(App().Editor() != oldEditor);
    // After New the working area has a different caption from the one it has at start-up, "Рабочая
    // область".
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("Графический редактор"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("Текстовый редактор"));
    QCOMPARE(App().Editor()->CurrentLines(), UnitTemplate());
    QVERIFY(App().WorkArea()->isVisible() && App().Editor()->isVisible());
    QVERIFY(Main()->RunEnabled());
  }

  // The working area and the script editor New makes are wired as the first ones: the palette,
  // the inspector, the procedure of a double click, F9, and closing the editor.
  void newModelWindowsAreWiredLikeTheFirst() {
    Main()->show();
    Main()->NewModel();
    TRabForm* area = App().WorkArea();
    TRedactor* editor = App().Editor();
    QVERIFY(QTest::qWaitForWindowExposed(area));
    Main()->SetCurrentTool(QStringLiteral("CIRCLE"));
    // The click goes to the viewport because that is the widget that receives mouse events in a
    // scroll area.
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(60, 50));
    QCOMPARE(area->Model().NetList().size(), std::size_t{1});
    QCOMPARE(Main()->CurrentTool(), QStringLiteral("ARROWSTOP"));  // the tool was used
    QCOMPARE(area->windowTitle(), QStringLiteral("*Графический редактор"));  // the edit is followed
    // The element was placed by the click at (60, 50); adding 14 each way gives (74, 64), a point
    // inside it. Clicking there selects it instead of adding another, since the tool has gone back
    // to selection.
    const QPoint centre(60 + 14, 50 + 14);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(QString::fromStdString(App().Inspector()->NameCell()), QStringLiteral("CIRCLE1"));
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, centre);
    const UnitText lines = editor->CurrentLines();
    // The double click must write the handler into the new editor. Wiring that still pointed at
    // the old one would leave these lines without it.
    QVERIFY(std::find(lines.begin(), lines.end(), "Procedure CIRCLE1OnChange(NameComponent:TComponent);") != lines.end());
    for (QWidget* window : std::initializer_list<QWidget*>{area, editor->RichEdit1}) {
      // A new catcher for each window starts with an empty list, so the second F9 cannot pass on
      // the first one's dialog.
      ModalCatcher catcher;
      QTest::keyClick(window, Qt::Key_F9);
      QTRY_COMPARE(catcher.dialogs, QStringList{QStringLiteral("kaldo::TOKBottomDlg")});
    }
    {
      // The model was edited above, so closing asks about it. Discard is the prepared answer that
      // lets the closing go on.
      ModalCatcher catcher({QMessageBox::Discard});
      editor->close();
      QCOMPARE(catcher.texts, QStringList{QStringLiteral("Сохранить изменения в модели «Без имени»?")});
    }
    QVERIFY(!Main()->RunEnabled());
    // Closing the editor closes the whole model: the working area goes with it.
    QVERIFY(App().WorkArea() == nullptr);
  }

  void saveAsWritesBothFilesAndNamesTheUnit() {
    QTemporaryDir dir;
    const QString startDir = Main()->ModelDir();
    // The path has no extension. SaveAs adds ".ALF" for the model and ".ald" for the text.
    QVERIFY(Main()->SaveAs(dir.filePath(QStringLiteral("model"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("model.ALF"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("model.ald"))));
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("model"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("model.ald"));
    const std::optional<UnitText> saved = ReadUnitText(QFile::encodeName(dir.filePath("model.ald")).toStdString());
    QVERIFY(saved);
    // The Unit line follows the base name of the file: "model" gives "Unit model;".
    QCOMPARE(UnitLine(*saved), QStringLiteral("Unit model;"));
    // The renamed line must be in the editor as well as on disk, or the next save would start from
    // different text.
    QCOMPARE(*saved, App().Editor()->CurrentLines());
    QCOMPARE(Main()->ModelDir(), startDir);  // Save As does not move the dialogs' folder
    QCOMPARE(Main()->Progress1Bar1->value(), 0);
  }

  // Picking model.ALF names the model "model" again: its own two files are written, never
  // model.ALF.ALF beside them, which the next Open would not find.
  void saveAsOnAPickedModelFileWritesThatModel() {
    QTemporaryDir dir;
    WriteModel(dir.filePath(QStringLiteral("model.ALF")));
    App().Editor()->SetLines({"Unit model;", "new text"});
    QVERIFY(Main()->SaveAs(dir.filePath(QStringLiteral("model.ALF"))));
    QCOMPARE(Entries(dir.path()), (QStringList{QStringLiteral("model.ALF"), QStringLiteral("model.ald")}));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("model.ald"));
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("model"));

    // An empty list of texts later on shows that both files were found and read without a message.
    ModalCatcher catcher;
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("model.ALF")), true));
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(App().Editor()->CurrentLines(), (UnitText{"Unit model;", "new text"}));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("model.ald"));
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("model"));
  }

  void saveAsThatCannotWriteKeepsTheOldFiles() {
    QTemporaryDir dir;
    // A folder stands where the model file would go, so it cannot be replaced.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kept.ALF/inside")));
    WriteText(dir.filePath(QStringLiteral("kept.ald")), "old unit\r\n");
    ModalCatcher catcher;
    QVERIFY(!Main()->SaveAs(dir.filePath(QStringLiteral("kept"))));
    // One failed save gives one message, even though two files were to be written.
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("kept.ALF/inside"))).isDir());
    QFile unit(dir.filePath(QStringLiteral("kept.ald")));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    // The text file could have been written, yet it keeps its old bytes, because the model file
    // next to it could not be replaced.
    QCOMPARE(unit.readAll(), QByteArray("old unit\r\n"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("Текстовый редактор"));  // names unchanged
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("Рабочая область"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.ald")});  // no leftovers
  }

  void saveAsUnderTheLongestNameWritesBothFiles() {
    QTemporaryDir dir;
    // 251 characters and a four-character extension make 255, the usual limit for one file name. A
    // temporary file named by adding something to the full name would not fit.
    const QString name(251, QLatin1Char('m'));  // with ".ALF" or ".ald", as long as a name may be
    ModalCatcher catcher;
    QVERIFY(Main()->SaveAs(dir.filePath(name)));
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('\n'))));
    QCOMPARE(Entries(dir.path()), (QStringList{name + QStringLiteral(".ALF"), name + QStringLiteral(".ald")}));
  }

  void unitTextThatCannotBeWrittenIsReported() {
    QTemporaryDir dir;
    // This is the reverse of the case with kept.ALF: here the model could be written and the text
    // could not.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("u.ald/inside")));  // a folder where the text goes
    ModalCatcher catcher;
    QVERIFY(!Main()->SaveAs(dir.filePath(QStringLiteral("u"))));
    QCOMPARE(catcher.texts.size(), 1);
    // The comparison stops after "»: ", so the wording that follows the path is left open.
    QVERIFY2(catcher.texts.front().startsWith(QStringLiteral("Не удалось записать файл «") +
                                              dir.filePath(QStringLiteral("u.ald")) + QStringLiteral("»: ")),
             qPrintable(catcher.texts.front()));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("u.ald/inside"))).isDir());
    // The two files are saved together or not at all: no model file, no temporary file.
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("u.ald")});
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);  // the busy pointer is gone
  }

  void openTakesBaseNameUpToTheLastDot() {
    QTemporaryDir dir;
    // Cutting at the first dot would give "a" and a search for a.ald; cutting at the last gives
    // "a.b" and finds a.b.ald.
    WriteModel(dir.filePath(QStringLiteral("a.b.ALF")));
    WriteText(dir.filePath(QStringLiteral("a.b.ald")), "Unit a.b;\r\n");
    ModalCatcher catcher;
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("a.b.ALF")), true));
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("a.b"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("a.b.ald"));
    QCOMPARE(App().Editor()->CurrentLines(), UnitText{"Unit a.b;"});
  }

  void unitTextBytesSurviveOpenAndSaveAs() {
    QTemporaryDir dir;
    WriteModel(dir.filePath(QStringLiteral("bytes.ALF")));
    QByteArray every;
    // This makes the 224 byte values from 0x20 to 0xFF. Line ends lie below that range, so they
    // all stay on one line. The sequence is not valid UTF-8, so decoding it as such would lose
    // bytes.
    for (int c = 0x20; c <= 0xFF; ++c) every += static_cast<char>(c);
    // The line of tabs and high bytes and the empty line after it show that neither outer blanks
    // nor blank lines are trimmed.
    const QByteArray text = "Unit bytes;\r\n" + every + "\r\n\t\xA0\x98\t\r\n\r\nend.\r\n";
    WriteText(dir.filePath(QStringLiteral("bytes.ald")), text);
    ModalCatcher catcher;
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("bytes.ALF")), true));
    // Saving under the same base name keeps "Unit bytes;" as it is, so the whole file can be
    // compared byte for byte.
    QVERIFY(Main()->SaveAs(dir.filePath(QStringLiteral("bytes"))));
    QVERIFY(catcher.texts.isEmpty());
    QFile saved(dir.filePath(QStringLiteral("bytes.ald")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), text);
  }

  void openWithoutUnitTextKeepsTheTemplateAndSaysWhere() {
    QTemporaryDir dir;
    WriteModel(dir.filePath(QStringLiteral("lone.ALF")));
    ModalCatcher catcher;
    // Opening still succeeds without the text: the model is loaded and only the editor falls back
    // to the template.
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("lone.ALF")), true));
    QCOMPARE(catcher.texts,
             QStringList{QStringLiteral("Не найден файл: ") + dir.filePath(QStringLiteral("lone.ald")) +
                         QStringLiteral("\n\rзаменяется стандартным решением")});
    QCOMPARE(App().Editor()->CurrentLines(), UnitTemplate());
    // The editor keeps its unnamed caption because its text came from no file, while the working
    // area takes the model's name.
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("Текстовый редактор"));
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("lone"));
  }

  void unreadableUnitTextIsReportedAndTheTemplateKept() {
    QTemporaryDir dir;
    WriteModel(dir.filePath(QStringLiteral("odd.ALF")));
    // A path that exists but cannot be read as text takes another route than a missing one, and
    // must still end with the template and a message naming the file.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("odd.ald/inside")));  // exists, but is no file
    ModalCatcher catcher;
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("odd.ALF")), true));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.first().contains(QStringLiteral("odd.ald")));
    QCOMPARE(App().Editor()->CurrentLines(), UnitTemplate());
  }

  void badModelFileIsReportedAndNothingChanges_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("binary bytes") << QStringLiteral("binary");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("missing") << QStringLiteral("missing");
  }
  void badModelFileIsReportedAndNothingChanges() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ALF"));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. Three control bytes and the seven characters of " binary" make 10.
    if (kind == QStringLiteral("binary")) WriteText(path, QByteArray("\x00\x01\x02 binary", 10));
    if (kind == QStringLiteral("folder")) QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bad.ALF/inside")));
    const QString folder = Main()->ModelDir();
    ModalCatcher catcher;
    // The "missing" row creates nothing at the path, so the same checks cover a name that is not
    // there.
    QVERIFY(!Main()->OpenFileName(path, false));
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(Main()->ModelDir(), folder);
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("Рабочая область"));
    // The net, the captions and the text are all as start-up left them, so a failed load must not
    // touch the open model before it is known to be good.
    QVERIFY(App().WorkArea()->Model().NetList().empty());
    QCOMPARE(App().Editor()->CurrentLines(), UnitTemplate());
    QVERIFY(Main()->RunEnabled());
  }

  void openMovesTheDialogFolderSaveAsDoesNot() {
    QTemporaryDir first;
    QTemporaryDir second;
    WriteModel(first.filePath(QStringLiteral("m.ALF")));
    WriteText(first.filePath(QStringLiteral("m.ald")), "Unit m;\r\n");
    ModalCatcher catcher;
    QVERIFY(Main()->OpenFileName(first.filePath(QStringLiteral("m.ALF")), true));
    QCOMPARE(Main()->ModelDir(), first.path() + QLatin1Char('/'));
    QVERIFY(Main()->SaveAs(second.filePath(QStringLiteral("m"))));
    // The second folder was used last, but only Open moves ModelDir, so the first folder is still
    // the answer.
    QCOMPARE(Main()->ModelDir(), first.path() + QLatin1Char('/'));
  }

  // Qt's own dialogs speak Russian like the rest of the program.
  void fileAndFontDialogsShowRussianTexts() {
    QCOMPARE(Main()->OpenDialog1->windowTitle(), QStringLiteral("Открыть"));
    QCOMPARE(Main()->SaveDialog1->windowTitle(), QStringLiteral("Сохранить как"));
    // The program installs Qt's translations before it makes its windows.
    DestroyProgramWindows();
    // A skip leaves the test with the windows already destroyed, and cleanup() then calls
    // DestroyProgramWindows() once more.
    if (!InstallRussianQtTexts()) QSKIP("Qt's Russian translations are not installed");
    CreateProgramWindows(QString());
    // The labels may carry "&" marks for Alt letters, which are stripped so that only the words
    // are compared.
    QCOMPARE(Main()->OpenDialog1->labelText(QFileDialog::Accept).remove(QLatin1Char('&')), QStringLiteral("Открыть"));
    QCOMPARE(Main()->SaveDialog1->labelText(QFileDialog::Accept).remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    QCOMPARE(Main()->OpenDialog1->labelText(QFileDialog::FileName).remove(QLatin1Char('&')), QStringLiteral("Имя файла:"));
    QFontDialog fonts;
    QCOMPARE(fonts.windowTitle(), QStringLiteral("Выбор шрифта"));
  }

  void openCommandUsesTheDialogWithItsFilter() {
    QTemporaryDir dir;
    WriteModel(dir.filePath(QStringLiteral("upper.ALF")));
    WriteText(dir.filePath(QStringLiteral("upper.ald")), "Unit upper;\r\n");
    QCOMPARE(Main()->OpenDialog1->nameFilters().size(), 1);
    QVERIFY(Main()->OpenDialog1->nameFilters().first().startsWith(QStringLiteral("*.ALF (")));
    // The filter lists files ending in ".ALF" and ".alf" alike.
    const QStringList patterns = QStringList{QStringLiteral("*.alf"), QStringLiteral("*.ALF")};
    QVERIFY(Main()->OpenDialog1->nameFilters().first().contains(QStringLiteral("*.alf")));
    QVERIFY(Main()->OpenDialog1->nameFilters().first().contains(QStringLiteral("*.ALF")));
    QVERIFY(QDir::match(patterns, QStringLiteral("upper.ALF")));

    // This first opening is only there to move ModelDir to the folder in which the dialog should
    // start.
    QVERIFY(Main()->OpenFileName(dir.filePath(QStringLiteral("upper.ALF")), true));  // ModelDir := dir
    QString startedIn;
    ModalCatcher catcher;
    // OpenCommand blocks in a modal dialog, so the dialog has to be filled in from this handler
    // while the call is still running. Modal windows of other kinds are passed over.
    catcher.handler = [&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return;
      // The folder must be read before the dialog is accepted, while it still shows where it
      // started.
      startedIn = dialog->directory().absolutePath();
      auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(nameEdit);
      nameEdit->setText(dir.filePath(QStringLiteral("upper.ALF")));
      // accept() is protected in QFileDialog but public in QDialog. The cast makes the call legal,
      // and since the function is virtual the file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    };
    // The model is already open from before, so this odd text proves that the command really
    // loaded the file again.
    App().Editor()->SetLines({"x"});
    Main()->OpenCommand();
    QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
    QCOMPARE(App().Editor()->CurrentLines(), UnitText{"Unit upper;"});

    // Cancelling changes nothing.
    catcher.handler = [](QWidget* modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    };
    TRedactor* editor = App().Editor();
    Main()->OpenCommand();
    // A cancelled dialog must leave the same editor object in place, not an equal new one.
    QCOMPARE(App().Editor(), editor);
  }

  void runCommandNeedsAnOpenModel() {
    Main()->show();
    {
      ModalCatcher catcher;
      // F9 starts the command with Shift and Ctrl held down too.
      QTest::keyClick(Main(), Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
      QTRY_COMPARE(catcher.dialogs, QStringList{QStringLiteral("kaldo::TOKBottomDlg")});
    }
    App().Editor()->close();
    QVERIFY(!Main()->RunEnabled());
    QVERIFY(App().WorkArea() == nullptr);
    // The editor object outlives the closing and is only hidden, unlike the working area, whose
    // pointer becomes null.
    QVERIFY(App().Editor() && !App().Editor()->isVisible());
    emit Main()->StartMenu->aboutToShow();
    QVERIFY(!Main()->StartItem->isEnabled());
    QVERIFY(!Main()->ExperimentItem->isEnabled());
    {
      ModalCatcher catcher;
      // The four routes to the command are tried in turn: the key in the main window, the menu
      // entry, the tool button and the key in the hidden editor.
      QTest::keyClick(Main(), Qt::Key_F9);
      Main()->StartItem->trigger();
      Main()->StartTB->trigger();
      QTest::keyClick(App().Editor()->RichEdit1, Qt::Key_F9);
      // Nothing can be polled for when no dialog is expected, so the event loop runs for a while
      // to give a delayed one time to appear.
      QTest::qWait(50);
      QVERIFY(catcher.dialogs.isEmpty());
    }
    // New must work with no model open and bring back what closing took away.
    Main()->NewModel();
    QVERIFY(Main()->RunEnabled());
    QVERIFY(App().WorkArea() != nullptr);
  }

  void saveAsWithoutOpenModelDoesNothing() {
    App().Editor()->close();
    QTemporaryDir dir;
    // With no working area there is nothing to save: the call returns false and no file is
    // created.
    QVERIFY(!Main()->SaveAs(dir.filePath(QStringLiteral("none"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.ALF"))));
  }

  void aboutBoxShowsProductAndClosesOnClick() {
    TAboutBox* box = App().AboutBox();
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    QStringList texts;
    // Labels without text are skipped, so the list holds just the lines that can be read.
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) texts << label->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Product Name   KALDO"), QStringLiteral("Version 1.0.0.0")}));
    // exec() blocks until the box closes, so the click has to be scheduled beforehand. Both timers
    // are tied to the box and end with it.
    QTimer::singleShot(50, box, [box] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5)); });
    QTimer::singleShot(3000, box, [box] { box->reject(); });  // in case the click went nowhere
    QElapsedTimer clock;
    clock.start();
    box->exec();
    // A working click closes the box after about 50 ms. If it fails, the fallback closes it at
    // 3000 ms, which is over the limit of 2500, so the test fails instead of hanging.
    QVERIFY(clock.elapsed() < 2500);
  }

  void closingAnUnmodifiedModelWritesSettingsAndEndsWithoutAsking() {
    Main()->show();
    QSignalSpy ends(Main(), &TGlavNa1::programEnds);
    // Only typing marks the model as changed. If SetLines did so too, the close below would raise
    // a question and the catcher would record its text.
    App().Editor()->SetLines({"read from a file, not typed"});
    ModalCatcher catcher;
    Main()->close();
    // The signal must come once for one close; the settings file is expected to exist by the time
    // close() has returned.
    QCOMPARE(ends.count(), 1);
    QVERIFY(catcher.texts.isEmpty());
    QVERIFY(QFile::exists(home_.filePath(QStringLiteral("tevan.ini"))));
  }
};

// Supplies main() with an application object and runs the slots above. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
