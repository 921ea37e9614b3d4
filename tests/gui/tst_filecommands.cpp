// The file commands as a user meets them, on the real windows: the modified flag and its
// asterisk, the question before a modified model is given up (New, Open, Exit, closing the
// script editor; Save, Don't save, Cancel), an Open that fails and keeps the model, Save and Save
// As with their name rule and a save that fails, the newer pair of an interrupted save, what a
// reading skipped, recent models, autosave and its recovery, the keys of every window, names
// that are no UTF-8.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "FileTargets.h"
#include "ShellTestSupport.h"
#include "app/AboutBox.h"
#include "app/HelpWindow.h"
#include "app/ModelDocument.h"
#include "app/ReadWarningsDialog.h"
#include "app/SetupForm.h"
#include "model/Autosave.h"
#include "model/ExtensionSettings.h"
#include "model/FileWrite.h"
#include "model/ModelFile.h"
#include "model/ModelPair.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::test::ModalCatcher;
using kaldo::testing::ProgramWindows;
using kaldo::testing::UseTemporaryHome;

// Plays a user at the real windows: a test writes small model files, sends keys or calls a
// command, then compares captions, the modified flag, the net in memory and the files on disk.
// Every test row gets its own folder and its own windows from init, and cleanup takes them down
// and empties the shared home, so rows do not depend on each other. A ModalCatcher has to exist
// before the command that raises a box, because that command does not return until the box is
// answered. Commands that may replace the working area and the editor are followed by Refresh. The
// metatype lets a message box button be a data column.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// A key press as the keyboard gives it, Cyrillic letters too (for which QTest::keyClick has no
// text of its own).
void Press(QWidget* widget, int key, int modifiers) {
  // The range is the Unicode Cyrillic block, and Qt uses the character's code as the key's code
  // there. So 0x0429 gives the text "Щ" and goes through sendKeyEvent, while Key_F10 lies outside
  // the range, gives an empty text and goes through keyClick.
  const QString text = key >= 0x0400 && key <= 0x04FF ? QString(QChar(key)) : QString();
  if (text.isEmpty())
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  else
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
}

// Compared as a whole text, so it holds only for a model whose base name is m. OpenM writes its
// file as m.ALF for this reason.
const QString kAskM = QStringLiteral("Сохранить изменения в модели «m»?");

// The model functions take paths as the bytes of the file system, not as QString. Expected paths
// go through the same encoding, so they can be compared with ModelPath and with the recent list.
std::string Fs(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A file that cannot be opened gives the marker "(missing)" and not an empty array, so a
// comparison can tell a lost file from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Replaces what the file held. QVERIFY returns only from the function it stands in, so a failure
// here marks the test as failed but the caller runs on. This is also why the helpers that check
// something return void.
void WriteText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A model of `elements` simple positions in a row, written as the program writes one.
void WriteModel(const QString& path, int elements, const QByteArray& unit = "Unit m;\r\n") {
  // The elements stand 100 apart from x = 40, so three of them have x = 40, 140 and 240. The name
  // is asked from the net before each element is created, since NextName must see the ones already
  // there.
  Net net;
  for (int i = 0; i < elements; ++i) {
    const std::string name = net.NextName(kCircle);
    net.CreateElement(name, 40 + 100 * i, 50, true, false);
    net.LoadPicture(kCircle, name);
  }
  NoProgress none;
  QVERIFY(SaveModelFile(net, Fs(path), {}, none).empty());
  // The unit text goes beside the model under the same base name. completeBaseName cuts only the
  // last suffix, so a.b.ALF gets a.b.ald and not a.ald.
  WriteText(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".ald"),
            unit);
}

// How many elements the model file holds (-1 when it does not read).
int ElementsIn(const QString& path) {
  // Reads into a net of its own, so the number comes from the disk and says nothing about the
  // model open in the windows. The tests use the difference between the two to see whether a save
  // took place.
  Net net;
  NoProgress none;
  if (!LoadModelFile(Fs(path), net, none).Ok()) return -1;
  return static_cast<int>(net.ElementCount());
}

// Hidden entries are included because temporary files of a save begin with a dot. The sort is by
// character code, capitals first, and the expected lists are written in that order: MODEL.ALF,
// MODEL.ald, model.ALF, model.ald. A folder that does not exist gives an empty list.
QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  std::sort(names.begin(), names.end());
  return names;
}

// Answers a file dialog by typing `path` into its name field and accepting.
std::function<void(QWidget*)> Choose(const QString& path) {
  // The path is captured by value, since the function runs later, when the dialog is up. Any other
  // dialog that turns up is rejected, so an unexpected one ends in a failed comparison and not in
  // a test that hangs.
  return [path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    // fileNameEdit is the object name of the name field in Qt's own file dialog, so this works
    // with that dialog and not with a native one of the desktop.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    // QFileDialog makes accept protected, while in QDialog it is public. The call is virtual, so
    // the file dialog's own accept still runs and checks the typed name.
    static_cast<QDialog*>(dialog)->accept();
  };
}

}  // namespace

// home_ lasts for the whole run, while dir_ and w_ are made anew for each row. The windows are
// held by pointer because a test may have to end one session and start another in its middle.
class TestFileCommands : public QObject {
  Q_OBJECT
  QTemporaryDir home_;
  std::unique_ptr<ProgramWindows> w_;
  std::unique_ptr<QTemporaryDir> dir_;

  // There is no check for null: the reference is good from init to cleanup, except while a test
  // has reset w_ itself. References and window pointers taken from it do not outlive such a reset.
  ProgramWindows& W() { return *w_; }
  QString Path(const QString& name) const { return dir_->filePath(name); }
  // Asked from the program at each call and not kept, since one test replaces the program inside
  // W().
  ModelDocument& Document() { return W().program->Document(); }
  // dir/m.ALF with one element, opened: an unmodified model with its own files.
  void OpenM() {
    // Later counts rest on this one element: after one PlaceCircle the net holds two while m.ALF
    // on the disk still holds one. The flag is checked at the end so that a test starts from a
    // known clean state.
    WriteModel(Path(QStringLiteral("m.ALF")), 1);
    ModalCatcher catcher;
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("m.ALF")), true));
    W().Refresh();
    QVERIFY(!Document().Modified());
  }
  // A real edit: a simple position placed with the palette.
  void PlaceCircle(QPoint at = {300, 200}) {
    // Tests that place more than one circle give different points, such as {400, 200} beside the
    // default {300, 200}, so that the second click does not land on the first element.
    W().Place("CIRCLE", at);
    QVERIFY(Document().Modified());
  }
  // Lies in home_, which all the tests share, and not in dir_. An autosave left here would be
  // offered to the next test's windows, so cleanup removes the folder.
  QString AutosaveFolderPath() const { return home_.filePath(QStringLiteral("autosave")); }
  // Where a key goes in each window: the main window, the working area, the script editor's text
  // and the inspector.
  QWidget* Window(const QString& name) {
    // Looks the window up at the moment of the call, so after New and Refresh the same name gives
    // the new window. Any name but the first three gives the inspector.
    if (name == QStringLiteral("main")) return W().main;
    if (name == QStringLiteral("area")) return W().area;
    if (name == QStringLiteral("editor")) return W().editor->RichEdit1;
    return W().inspector;
  }

 private slots:
  // Runs once, before the first init, so the home is already the temporary one when the first
  // windows are built.
  void initTestCase() {
    QVERIFY(home_.isValid());
    UseTemporaryHome(home_);
  }
  // Qt Test calls this before every row of a data table, not just once for each test function.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    w_ = std::make_unique<ProgramWindows>();
  }
  // The windows must go before the folder, since their model's files lie in it. Events are
  // delivered once while the windows still exist and once after they are gone. The settings file
  // goes last, so the next program starts without the settings of this one.
  void cleanup() {
    QApplication::processEvents();
    w_.reset();
    QApplication::processEvents();
    dir_.reset();
    QDir(AutosaveFolderPath()).removeRecursively();
    QFile::remove(home_.filePath(QStringLiteral("tevan.ini")));
  }

  // ---------------------------------------------------------------- the question

  void aModifiedModelIsAskedAboutFirst_data() {
    // Four commands with three answers each give twelve rows, named like "open, don't save".
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    for (const char* command : {"new", "open", "exit", "close editor"}) {
      for (const auto& [answer, name] : {std::pair{QMessageBox::Save, "save"}, std::pair{QMessageBox::Discard, "don't save"},
                                         std::pair{QMessageBox::Cancel, "cancel"}})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(command, name))) << QString::fromLatin1(command) << answer;
    }
  }
  // The element counts tell the outcomes apart: m.ALF has 1 on the disk, the edited net 2,
  // other.ALF 3 and a new model 0. So a 2 in m.ALF proves that it was saved, and a 3 in the net
  // proves that the other file was opened.
  void aModifiedModelIsAskedAboutFirst() {
    QFETCH(QString, command);
    QFETCH(QMessageBox::StandardButton, answer);
    OpenM();
    PlaceCircle();
    QCOMPARE(W().area->windowTitle(), QStringLiteral("*m"));
    QCOMPARE(W().editor->windowTitle(), QStringLiteral("*m.ald"));
    WriteModel(Path(QStringLiteral("other.ALF")), 3);
    TRabForm* areaBefore = W().area;
    QSignalSpy ends(W().main, &TGlavNa1::programEnds);

    // The answer is for the message box and Choose for the file dialog, which comes up only in the
    // open rows. Both are set before the key is sent, as the key press returns only when the whole
    // command is done.
    ModalCatcher catcher({answer});
    catcher.handler = Choose(Path(QStringLiteral("other.ALF")));
    // The keys from different windows: each works everywhere.
    if (command == QStringLiteral("new")) QTest::keyClick(W().area, Qt::Key_N, Qt::ControlModifier);
    if (command == QStringLiteral("open")) QTest::keyClick(W().editor->RichEdit1, Qt::Key_O, Qt::ControlModifier);
    if (command == QStringLiteral("exit")) QTest::keyClick(W().inspector, Qt::Key_Q, Qt::ControlModifier);
    if (command == QStringLiteral("close editor")) W().editor->close();
    // value(0) gives an empty text when no box came up, so the comparison fails with a message
    // where an index would run past the end.
    QCOMPARE(catcher.texts.value(0), kAskM);

    const bool saved = answer == QMessageBox::Save;
    // Only Save may touch the disk. Don't save and Cancel both leave the 1 element written by
    // OpenM.
    QCOMPARE(ElementsIn(Path(QStringLiteral("m.ALF"))), saved ? 2 : 1);
    W().Refresh();
    if (answer == QMessageBox::Cancel) {
      // Everything as it was.
      QCOMPARE(W().area, areaBefore);
      QCOMPARE(W().net().ElementCount(), std::size_t{2});
      QVERIFY(Document().Modified());
      QCOMPARE(W().area->windowTitle(), QStringLiteral("*m"));
      QCOMPARE(ends.count(), 0);
      QVERIFY(W().main->RunEnabled());
      return;
    }
    if (command == QStringLiteral("new")) {
      // The old area may be gone by now, so its pointer is only compared and never followed.
      QVERIFY(W().area != areaBefore);
      QCOMPARE(W().net().ElementCount(), std::size_t{0});
      QCOMPARE(W().area->windowTitle(), QStringLiteral("Графический редактор"));
    }
    if (command == QStringLiteral("open")) {
      QCOMPARE(W().net().ElementCount(), std::size_t{3});
      QCOMPARE(W().area->windowTitle(), QStringLiteral("other"));
    }
    if (command == QStringLiteral("exit")) QCOMPARE(ends.count(), 1);
    if (command == QStringLiteral("close editor")) {
      QVERIFY(W().program->WorkArea() == nullptr);
      QVERIFY(!W().main->RunEnabled());
    }
    if (command != QStringLiteral("exit")) QVERIFY(!Document().Modified());
  }

  void theQuestionSpeaksRussianAndNothingIsAskedWithoutChanges() {
    OpenM();
    PlaceCircle();
    QStringList buttons;
    // AskToSaveChanges blocks in the box's own event loop, and the timer fires inside that loop.
    // It has to be started before the call, and it must close the box, or the call would not
    // return.
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      QTest::keyClick(box, Qt::Key_Escape);  // Esc is Cancel
    });
    // False means that the command which asked must not go on. Esc has to give the same result as
    // the Cancel button.
    QVERIFY(!W().main->AskToSaveChanges());
    // The order of buttons in a message box depends on the platform, so the texts are sorted
    // before they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Не сохранять"), QStringLiteral("Отмена"), QStringLiteral("Сохранить")}));
    QVERIFY(Document().Modified());

    // Unmodified: New, Open (cancelled in its dialog), closing the editor ask nothing.
    QVERIFY(W().main->SaveCommand());
    ModalCatcher silent;
    QTest::keyClick(W().area, Qt::Key_N, Qt::ControlModifier);
    W().Refresh();
    QTest::keyClick(W().area, Qt::Key_O, Qt::ControlModifier);
    W().editor->close();
    QCOMPARE(silent.texts, QStringList{});
    QCOMPARE(silent.dialogs, QStringList{QStringLiteral("QFileDialog")});
  }

  // A model never saved: Save in the question goes through Save As, whose Cancel keeps the model.
  void savingANewModelGoesThroughSaveAs() {
    // This model has no file, so its caption is a fixed text and the question calls it «Без
    // имени». The first round cancels Save As and must stop New as well; the second gives a name
    // and lets New go on to an empty net.
    PlaceCircle();
    QCOMPARE(W().area->windowTitle(), QStringLiteral("*Рабочая область"));
    {
      // The inner block ends this catcher before the second one is made, so each round has its own
      // answers and its own record of texts.
      ModalCatcher catcher({QMessageBox::Save});
      catcher.handler = [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); };
      QTest::keyClick(W().area, Qt::Key_N, Qt::ControlModifier);
      QCOMPARE(catcher.texts, QStringList{QStringLiteral("Сохранить изменения в модели «Без имени»?")});
      QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("QFileDialog")});
    }
    QVERIFY(Document().Modified());  // Save As was cancelled: nothing is lost
    QCOMPARE(W().program->WorkArea(), W().area);
    ModalCatcher catcher({QMessageBox::Save});
    // Typed without a suffix: the save adds .ALF, and the count below is read from fresh.ALF.
    catcher.handler = Choose(Path(QStringLiteral("fresh")));
    QTest::keyClick(W().area, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(ElementsIn(Path(QStringLiteral("fresh.ALF"))), 1);
    W().Refresh();
    QCOMPARE(W().net().ElementCount(), std::size_t{0});
  }

  // ---------------------------------------------------------------- Open

  void anOpenThatFailsKeepsTheModel_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("binary bytes") << QStringLiteral("binary");
    QTest::newRow("a named pipe") << QStringLiteral("pipe");
    QTest::newRow("missing") << QStringLiteral("missing");
  }
  void anOpenThatFailsKeepsTheModel() {
    QFETCH(QString, kind);
    OpenM();
    PlaceCircle();
    const QString bad = Path(QStringLiteral("bad.ALF"));
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. Three control bytes, a space and six letters make 10.
    if (kind == QStringLiteral("binary")) WriteText(bad, QByteArray("\x00\x01\x02 binary", 10));
    // Opening a pipe that nobody writes to waits for a writer, so a reader that simply opened it
    // would hang here. The row passes only if the program turns the pipe down without waiting.
    if (kind == QStringLiteral("pipe")) QCOMPARE(::mkfifo(Fs(bad).c_str(), 0600), 0);
    // Taken before the command, since the failed Open must leave the very same windows and not new
    // ones with equal content. The folder is compared too, as a failed choice must not move the
    // place where the next dialog begins.
    TRabForm* area = W().area;
    TRedactor* editor = W().editor;
    const QString folder = W().main->ModelDir();
    ModalCatcher catcher({QMessageBox::Discard});
    catcher.handler = Choose(bad);
    QTest::keyClick(W().area, Qt::Key_O, Qt::ControlModifier);
    // First comes the question, answered with Don't save, then the message about the bad file.
    // That answer does not yet throw the model away: the edited net, its flag and its path have to
    // survive until the other file has been read.
    QCOMPARE(catcher.texts.size(), 2);
    QCOMPARE(catcher.texts[0], kAskM);
    QVERIFY2(catcher.texts[1].contains(QStringLiteral("bad.ALF")), qPrintable(catcher.texts[1]));
    QCOMPARE(W().program->WorkArea(), area);
    QCOMPARE(W().program->Editor(), editor);
    QCOMPARE(W().net().ElementCount(), std::size_t{2});
    QVERIFY(Document().Modified());
    QCOMPARE(area->windowTitle(), QStringLiteral("*m"));
    QCOMPARE(Document().ModelPath(), Fs(Path(QStringLiteral("m.ALF"))));
    QCOMPARE(W().main->ModelDir(), folder);
  }

  // ---------------------------------------------------------------- Save As and Save

  void saveAsTakesAPickedModelFileForItsModel_data() {
    // The typed name may carry either suffix of the pair or none, and all three forms mean the
    // same two files, asked about in one question. Five elements in model.ALF afterwards mean that
    // it was not replaced, two that it was.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("elements");  // in model.ALF afterwards
    const QString both = QStringLiteral("Файлы «model.ALF» и «model.ald» уже существуют.\nЗаменить их?");
    const QStringList pair{QStringLiteral("model.ALF"), QStringLiteral("model.ald")};
    QTest::newRow("model.ALF, replaced") << QStringLiteral("model.ALF") << QMessageBox::Yes << both << pair << 2;
    QTest::newRow("model.ald, replaced") << QStringLiteral("model.ald") << QMessageBox::Yes << both << pair << 2;
    QTest::newRow("model, replaced") << QStringLiteral("model") << QMessageBox::Yes << both << pair << 2;
    QTest::newRow("model.ALF, kept") << QStringLiteral("model.ALF") << QMessageBox::No << both << pair << 5;
    // File names differ by letter case here, so MODEL.alf meets no existing file and no question
    // is expected, for which NoButton stands. The suffix is still written the program's way, as
    // MODEL.ALF, and the old pair stays beside the new one with its five elements.
    QTest::newRow("another letter case is another file")
        << QStringLiteral("MODEL.alf") << QMessageBox::NoButton << QString()
        << QStringList{QStringLiteral("MODEL.ALF"), QStringLiteral("MODEL.ald"), QStringLiteral("model.ALF"),
                       QStringLiteral("model.ald")}
        << 5;
  }
  void saveAsTakesAPickedModelFileForItsModel() {
    QFETCH(QString, typed);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, files);
    QFETCH(int, elements);
    WriteModel(Path(QStringLiteral("model.ALF")), 5);
    // Two circles on a new model against the five in the file on the disk, so the count read
    // afterwards shows whose content is there.
    PlaceCircle();
    PlaceCircle({400, 200});
    ModalCatcher catcher(QList<QMessageBox::StandardButton>{answer});
    catcher.handler = Choose(Path(typed));
    QTest::keyClick(W().editor->RichEdit1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(catcher.texts, question.isEmpty() ? QStringList{} : QStringList{question});
    QCOMPARE(Entries(dir_->path()), files);
    QCOMPARE(ElementsIn(Path(QStringLiteral("model.ALF"))), elements);
    // NoButton counts as written too: without a question nothing stood in the way of the save.
    // Only No leaves the flag set.
    const bool written = answer != QMessageBox::No;
    QCOMPARE(Document().Modified(), !written);
    if (written) {
      const QString name = typed.startsWith(QLatin1Char('M')) ? QStringLiteral("MODEL") : QStringLiteral("model");
      QCOMPARE(W().area->windowTitle(), name);
      QCOMPARE(W().editor->windowTitle(), name + QStringLiteral(".ald"));
      // Save As also renames the unit inside the text, so after saving as model the line "Unit
      // model;" must be among the editor's lines. Its place in the text is not checked.
      const UnitText lines = W().editor->CurrentLines();
      QVERIFY(std::find(lines.begin(), lines.end(), "Unit " + name.toStdString() + ";") != lines.end());
    }
  }

  // Save writes the model's own files; when either cannot be written, both old files, the
  // captions, the unit line and the flag stay.
  void aSaveThatFailsKeepsEverything_data() {
    QTest::addColumn<QString>("target");   // "" for Save, a name for Save As
    QTest::addColumn<QString>("blocked");  // what stands in the way
    QTest::addColumn<QString>("reason");
    QTest::newRow("save, unit text a folder") << QString() << QStringLiteral("m.ald/inside") << QStringLiteral("m.ald");
    QTest::newRow("save, model file write-protected") << QString() << QStringLiteral("m.ALF")
                                                       << QStringLiteral("защищён от записи");
    QTest::newRow("save as, unit text a folder") << QStringLiteral("n") << QStringLiteral("n.ald/inside")
                                                  << QStringLiteral("n.ald");
  }
  void aSaveThatFailsKeepsEverything() {
    QFETCH(QString, target);
    QFETCH(QString, blocked);
    QFETCH(QString, reason);
    OpenM();
    PlaceCircle();
    const QByteArray oldModel = ReadAll(Path(QStringLiteral("m.ALF")));
    // For "m.ald/inside" the part before the slash is the file to remove, and mkpath then makes a
    // folder of that name with another folder in it. A file cannot take the place of such a
    // folder, so the unit half of the save has to fail.
    if (blocked.endsWith(QStringLiteral("/inside"))) {
      QFile::remove(Path(blocked.section(QLatin1Char('/'), 0, 0)));
      QVERIFY(QDir(dir_->path()).mkpath(blocked));
    } else {
      // Renaming a new file over this one would need rights on the folder only, so the file's own
      // mode does not stop a rename. The program itself has to notice the protection and say so in
      // its message.
      QVERIFY(QFile::setPermissions(Path(blocked), QFileDevice::ReadOwner));
    }
    // A copy taken before the save. Save As to n would rename the unit, and after the failure the
    // lines must be the old ones, with the unit's old name.
    const UnitText lines = W().editor->CurrentLines();
    ModalCatcher catcher;
    const bool saved = target.isEmpty() ? W().main->SaveCommand() : W().main->SaveAs(Path(target));
    QVERIFY(!saved);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].contains(reason), qPrintable(catcher.texts[0]));
    QCOMPARE(ReadAll(Path(QStringLiteral("m.ALF"))), oldModel);
    QVERIFY(Document().Modified());
    QCOMPARE(W().area->windowTitle(), QStringLiteral("*m"));
    QCOMPARE(W().editor->windowTitle(), QStringLiteral("*m.ald"));
    QCOMPARE(W().editor->CurrentLines(), lines);  // the unit keeps its name
    QCOMPARE(Document().ModelPath(), Fs(Path(QStringLiteral("m.ALF"))));
    // A wait cursor set for the save must be taken back on the failing path as well, or it would
    // stay over the whole program.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QFile::setPermissions(Path(QStringLiteral("m.ALF")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The temporary files of a save begin with .kaldo-. A failed save has to remove its own, and
    // Entries lists hidden names, so a leftover would be seen here.
    for (const QString& name : Entries(dir_->path())) QVERIFY2(!name.startsWith(QStringLiteral(".kaldo-")), qPrintable(name));
  }

  // The base name itself has a dot. If Save rebuilt the path by cutting at the first dot, it would
  // write a.ALF and a third file would appear in the folder. The second line of the unit text
  // shows that the text is written back byte for byte.
  void saveWritesTheFilesTheModelCameFrom() {
    WriteModel(Path(QStringLiteral("a.b.ALF")), 1, "Unit a.b;\r\nkept\r\n");
    ModalCatcher catcher;
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("a.b.ALF")), true));
    W().Refresh();
    PlaceCircle();
    QTest::keyClick(W().area, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(catcher.texts, QStringList{});
    QCOMPARE(ElementsIn(Path(QStringLiteral("a.b.ALF"))), 2);
    QCOMPARE(ReadAll(Path(QStringLiteral("a.b.ald"))), QByteArray("Unit a.b;\r\nkept\r\n"));
    QCOMPARE(Entries(dir_->path()), (QStringList{QStringLiteral("a.b.ALF"), QStringLiteral("a.b.ald")}));
    QCOMPARE(W().area->windowTitle(), QStringLiteral("a.b"));
    QVERIFY(!Document().Modified());
    // The progress bar rests: an idle program shows no busy animation.
    QProgressBar* bar = W().main->Progress1Bar1;
    // A QProgressBar with minimum and maximum both 0 shows its busy animation, so the range must
    // not be left empty after the work.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(bar->value(), 0);
  }

  // An empty net gives the reader and the writer no object to count: the bar would show its busy
  // animation (and use the processor) for as long as the program runs.
  void theProgressBarRestsAfterAnEmptyModelIsSavedAndOpened() {
    // The pointer stays good through Save As and Open, as these keep the main window. The range is
    // checked after each of the two, since the writer and the reader both drive the bar.
    QProgressBar* bar = W().main->Progress1Bar1;
    QVERIFY(W().main->SaveAs(Path(QStringLiteral("empty"))));
    QVERIFY2(bar->maximum() > bar->minimum(), "busy after Save As");
    ModalCatcher catcher;
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("empty.ALF")), true));
    QVERIFY2(bar->maximum() > bar->minimum(), "busy after Open");
    QCOMPARE(bar->value(), 0);
  }

  // ---------------------------------------------------------------- the modified flag

  void theFlagFollowsEditsNotViews_data() {
    // Eight actions change the model and seven do not. Three of the seven do touch the model but
    // end where they began: typing undone, a value typed over itself and a net edit undone.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("modifies");
    for (const char* edit : {"place", "move", "arc", "delete", "parametr", "arc colour", "event binding", "typing"})
      QTest::newRow(edit) << QString::fromLatin1(edit) << true;
    for (const char* view : {"scroll keys", "wheel", "select", "inspector refill", "typing undone", "a value kept",
                             "net edit undone"})
      QTest::newRow(view) << QString::fromLatin1(view) << false;
  }
  void theFlagFollowsEditsNotViews() {
    QFETCH(QString, action);
    QFETCH(bool, modifies);
    OpenM();  // CIRCLE1 at (40, 50)
    // Gives every row the same start: CIRCLE1, PEREXOD1 and the arc ARROW1 between them. It is
    // saved before the action, so a set flag can only come from the action itself.
    W().Place("PEREXOD", {200, 50});
    QVERIFY(W().Join("CIRCLE1", "PEREXOD1"));
    QVERIFY(W().main->SaveCommand());
    QVERIFY(!Document().Modified());
    const QPoint circle = ProgramWindows::Centre(FindElement(W().net(), "CIRCLE1"));
    auto select = [&](const char* name) { W().ClickOn(name); };
    if (action == QStringLiteral("place")) W().Place("OVAL", {300, 250});
    if (action == QStringLiteral("move")) {
      QTest::mousePress(W().surface(), Qt::LeftButton, {}, circle);
      W().Move(circle + QPoint(30, 40));
      QTest::mouseRelease(W().surface(), Qt::LeftButton, {}, circle + QPoint(30, 40));
    }
    // The second circle is needed as the arc's end, but placing it is an edit too. It is saved
    // before the join, so that the arc alone sets the flag.
    if (action == QStringLiteral("arc")) {
      W().Place("CIRCLE", {350, 50});
      QVERIFY(W().main->SaveCommand());
      QVERIFY(W().Join("PEREXOD1", "CIRCLE2"));
    }
    if (action == QStringLiteral("delete")) {
      select("PEREXOD1");
      QTest::keyClick(W().area, Qt::Key_Delete);
    }
    if (action == QStringLiteral("parametr")) {
      select("CIRCLE1");
      W().Type(kRowParametr, QStringLiteral("7"));
    }
    if (action == QStringLiteral("arc colour")) {
      W().Paint();
      const TLinia* arc = FindArc(W().net(), "ARROW1");
      // Clicks halfway between the two ends of the arc, where a straight line surely passes. The
      // check of the name cell after it makes sure that the colour is typed for the arc and not
      // for something else.
      W().Click({(arc->PosiciiX1 + arc->PosiciiX2) / 2, (arc->PosiciiY1 + arc->PosiciiY2) / 2});
      QCOMPARE(QString::fromStdString(W().inspector->NameCell()), QStringLiteral("ARROW1"));
      W().Type(kRowColor, QStringLiteral("clRed"));
    }
    if (action == QStringLiteral("event binding")) W().DoubleClick(circle);
    if (action == QStringLiteral("typing")) QTest::keyClicks(W().editor->RichEdit1, QStringLiteral("x"));
    if (action == QStringLiteral("scroll keys")) {
      QTest::keyClick(W().area, Qt::Key_Down);
      QTest::keyClick(W().area, Qt::Key_Right);
      QCOMPARE(W().area->ScrollPos(), (ScrollPosition{1, 1}));
    }
    if (action == QStringLiteral("wheel")) {
      // 120 is one notch of a usual wheel in Qt's units, and one notch has to move the view by one
      // step.
      QWheelEvent wheel(QPointF(50, 50), W().surface()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(W().surface(), &wheel);
      QCOMPARE(W().area->ScrollPos().vertical, 1);
    }
    if (action == QStringLiteral("select")) select("PEREXOD1");
    if (action == QStringLiteral("inspector refill")) {
      select("CIRCLE1");
      W().Click({500, 300});
      select("PEREXOD1");
    }
    if (action == QStringLiteral("typing undone")) {
      QTest::keyClicks(W().editor->RichEdit1, QStringLiteral("x"));
      QVERIFY(Document().Modified());
      QTest::keyClick(W().editor->RichEdit1, Qt::Key_Z, Qt::ControlModifier);
    }
    if (action == QStringLiteral("a value kept")) {
      select("CIRCLE1");
      W().Type(kRowParametr, QStringLiteral("0"));  // what it was
    }
    if (action == QStringLiteral("net edit undone")) {
      W().Place("OVAL", {300, 250});
      QVERIFY(Document().Modified());
      QTest::keyClick(W().area, Qt::Key_Z, Qt::ControlModifier);  // back to what was saved
    }
    QCOMPARE(Document().Modified(), modifies);
    QCOMPARE(W().area->windowTitle(), modifies ? QStringLiteral("*m") : QStringLiteral("m"));
    QCOMPARE(W().editor->windowTitle(), modifies ? QStringLiteral("*m.ald") : QStringLiteral("m.ald"));
    if (!modifies) return;
    // Saved: cleared; an open clears it too.
    QVERIFY(W().main->SaveCommand());
    QVERIFY(!Document().Modified());
    QCOMPARE(W().area->windowTitle(), QStringLiteral("m"));
    // The typing row is left out because its change lies in the editor's text, while these keys go
    // to the working area and undo the net's edits.
    if (action != QStringLiteral("typing")) {
      // Undoing past what was saved is a change again, and redoing back to it is none.
      QTest::keyClick(W().area, Qt::Key_Z, Qt::ControlModifier);
      QVERIFY(Document().Modified());
      QTest::keyClick(W().area, Qt::Key_Y, Qt::ControlModifier);
      QVERIFY(!Document().Modified());
    }
    // Sets the flag again first. After the redo it is already clear, and a clear flag after the
    // opening would prove nothing.
    PlaceCircle({500, 300});
    ModalCatcher catcher({QMessageBox::Discard});
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("m.ALF")), true));
    W().Refresh();
    QVERIFY(!Document().Modified());
  }

  // ---------------------------------------------------------------- the newer pair, the losses

  void theNewerPairOfAnInterruptedSaveIsOffered_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("elements");
    QTest::newRow("taken") << QMessageBox::Yes << 4;
    QTest::newRow("declined") << QMessageBox::No << 1;
  }
  void theNewerPairOfAnInterruptedSaveIsOffered() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, elements);
    WriteModel(Path(QStringLiteral("m.ALF")), 1);
    // A save killed before its renames: the complete new pair beside the old one, of a process
    // that no longer runs.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    Net newer;
    for (int i = 0; i < 4; ++i) {
      const std::string name = newer.NextName(kCircle);
      newer.CreateElement(name, 40 + 60 * i, 80, true, false);
      newer.LoadPicture(kCircle, name);
    }
    NoProgress none;
    const std::string bytes = ModelFileBytes(newer, {}, none);
    // The names have to be the ones a real save gives: the prefix for m.ALF, the process number
    // and -0. The unit text's name also carries the hash of the model's bytes, so both files must
    // be built from the same bytes to be taken for one pair.
    const QString stem = dir_->filePath(QString::fromStdString(TemporaryPrefix("m.ALF")) + QString::number(dead) + QStringLiteral("-0"));
    WriteText(stem + QStringLiteral(".ALF.part"), QByteArray::fromStdString(bytes));
    WriteText(stem + QStringLiteral("-") + QString::fromStdString(TextHash(bytes)) + QStringLiteral(".ald.ready"),
              "Unit m;\r\nnewer\r\n");

    ModalCatcher catcher({answer});
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("m.ALF")), true));
    W().Refresh();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].startsWith(QStringLiteral("Сохранение модели «m» было прервано")), qPrintable(catcher.texts[0]));
    QCOMPARE(static_cast<int>(W().net().ElementCount()), elements);
    QCOMPARE(ElementsIn(Path(QStringLiteral("m.ALF"))), elements);
    // The unit texts differ in their last line, so this shows that the model and its text were
    // taken or declined together: "newer" goes with 4 elements, "Unit m;" with 1.
    QCOMPARE(W().editor->CurrentLines().back(), answer == QMessageBox::Yes ? std::string("newer") : std::string("Unit m;"));
    // Declined, the pair stays until the next save of the model, which removes it.
    QVERIFY(W().main->SaveCommand());
    QCOMPARE(Entries(dir_->path()), (QStringList{QStringLiteral("m.ALF"), QStringLiteral("m.ald")}));
  }

  // One catcher serves the whole test, so its texts add up: 1 after the save refused with No,
  // still 1 after the copy, 2 after the save answered with Yes, and still 2 after the last save.
  // Its answers are set anew before each step that asks.
  void whatTheReadingSkippedIsListedAndAskedAboutBeforeSavingOverIt() {
    const QString lossy = Path(QStringLiteral("m.ALF"));
    // The net is empty but readable, and beside it stand a key and a section that the reader does
    // not take. The opening succeeds, and two skipped things are listed.
    WriteText(lossy, "[SYSTEM]\r\nKOL_COMPON=0\r\nNoSuchKey=1\r\n[Foreign]\r\nA=1\r\n");
    WriteText(Path(QStringLiteral("m.ald")), "Unit m;\r\n");
    const QByteArray original = ReadAll(lossy);
    QStringList rows;
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      if (auto* list = qobject_cast<ReadWarningsDialog*>(modal)) {
        // The rows are copied out before accept, as the dialog may be gone once the opening
        // returns.
        for (int row = 0; row < list->List->rowCount(); ++row)
          rows << list->List->item(row, 0)->text() + QStringLiteral(": ") + list->List->item(row, 1)->text();
        list->accept();
      }
    };
    QVERIFY(W().main->OpenFileName(lossy, true));
    W().Refresh();
    QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("kaldo::ReadWarningsDialog")});
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.join(QLatin1Char('\n')).contains(QStringLiteral("Foreign")), qPrintable(rows.join(QLatin1Char('\n'))));

    // Saving over it asks; No keeps the file.
    PlaceCircle();
    catcher.answers = {QMessageBox::No};
    QVERIFY(!W().main->SaveCommand());
    QVERIFY2(catcher.texts.value(0).startsWith(QStringLiteral("Модель прочитана из файла «") + lossy +
                                                QStringLiteral("» не полностью: при чтении пропущено 2")),
             qPrintable(catcher.texts.value(0)));
    QCOMPARE(ReadAll(lossy), original);
    QVERIFY(Document().Modified());
    // Saved elsewhere without a question; over it again only after Yes, and then never again.
    QVERIFY(W().main->SaveAs(Path(QStringLiteral("copy"))));
    QCOMPARE(catcher.texts.size(), 1);
    PlaceCircle({400, 300});
    catcher.answers = {QMessageBox::Yes};
    QVERIFY(W().main->SaveAs(lossy));
    QCOMPARE(catcher.texts.size(), 2);
    // The empty net got one circle before the refused save and a second after the copy, so the
    // file now holds 2.
    QCOMPARE(ElementsIn(lossy), 2);
    PlaceCircle({500, 300});
    QVERIFY(W().main->SaveCommand());
    QCOMPARE(catcher.texts.size(), 2);
  }

  // ---------------------------------------------------------------- recent models

  void recentModelsAreListedAndAMissingOneIsDropped() {
    WriteModel(Path(QStringLiteral("a.ALF")), 1);
    WriteModel(Path(QStringLiteral("gone.ALF")), 1);
    // Settings is one object for the whole process, so the list may hold models opened by earlier
    // tests.
    Settings.RecentFiles.clear();
    ModalCatcher catcher;
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("gone.ALF")), true));
    QVERIFY(W().main->OpenFileName(Path(QStringLiteral("a.ALF")), true));
    W().Refresh();
    QVERIFY(W().main->SaveAs(Path(QStringLiteral("b"))));
    QCOMPARE(Settings.RecentFiles, (std::vector<std::string>{Fs(Path(QStringLiteral("b.ALF"))), Fs(Path(QStringLiteral("a.ALF"))),
                                                             Fs(Path(QStringLiteral("gone.ALF")))}));
    // The menu is filled when it is about to show. Sending the signal by hand refreshes its items
    // without a popup that would have to be closed again. It is sent again below, after the list
    // has changed.
    emit W().main->RecentMenu->aboutToShow();
    QStringList items;
    for (QAction* item : W().main->RecentMenu->actions()) items << item->text();
    QCOMPARE(items, (QStringList{QStringLiteral("&1  ") + Path(QStringLiteral("b.ALF")),
                                 QStringLiteral("&2  ") + Path(QStringLiteral("a.ALF")),
                                 QStringLiteral("&3  ") + Path(QStringLiteral("gone.ALF"))}));
    // Choosing one opens it; a missing one is told and dropped.
    W().main->RecentMenu->actions()[1]->trigger();
    W().Refresh();
    QCOMPARE(W().area->windowTitle(), QStringLiteral("a"));
    QFile::remove(Path(QStringLiteral("gone.ALF")));
    emit W().main->RecentMenu->aboutToShow();
    W().main->RecentMenu->actions()[2]->trigger();
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("Файл «") + Path(QStringLiteral("gone.ALF")) +
                                        QStringLiteral("» не найден; он убран из списка последних моделей.")});
    QCOMPARE(Settings.RecentFiles.size(), 2u);
    QCOMPARE(W().area->windowTitle(), QStringLiteral("a"));
  }

  // ---------------------------------------------------------------- autosave and recovery

  void autosaveWritesWhileModifiedAndGoesWithTheChanges_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("saved") << QStringLiteral("saved");
    QTest::newRow("not saved, New") << QStringLiteral("don't save");
    QTest::newRow("exit after saving") << QStringLiteral("exit");
    QTest::newRow("editor closed") << QStringLiteral("close editor");
  }
  void autosaveWritesWhileModifiedAndGoesWithTheChanges() {
    QFETCH(QString, end);
    // The setting is global, so FollowSetting is called to make the running autosave take up the
    // new value. 60 seconds become an interval of 60000 milliseconds.
    Settings.Extensions.AutosaveSeconds = 60;
    W().program->Autosaving().FollowSetting();
    OpenM();
    QTimer& timer = W().program->Autosaving().Timer();
    QVERIFY(!timer.isActive());
    QVERIFY(!W().program->Autosaving().WriteNow());  // nothing changed
    PlaceCircle();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 60000);
    // The first call writes because the placed circle is not yet in an autosave. The second finds
    // nothing new and gives false, so an idle model is not written over and over.
    QVERIFY(W().program->Autosaving().WriteNow());
    QVERIFY(!W().program->Autosaving().WriteNow());  // nothing changed since
    const std::optional<Autosave> written = FindAutosave(Fs(AutosaveFolderPath()));
    QVERIFY(written.has_value());
    QCOMPARE(written->modelPath, Fs(Path(QStringLiteral("m.ALF"))));
    Net net;
    NoProgress none;
    QVERIFY(LoadModelFile(written->modelFile, net, none).Ok());
    QCOMPARE(net.ElementCount(), std::size_t{2});
    QCOMPARE(ElementsIn(Path(QStringLiteral("m.ALF"))), 1);  // the user's own file is not touched

    // Ctrl+S on a model that has a file asks nothing, so the answer matters only in the other
    // rows: New and closing the editor get Don't save, Exit gets Save.
    ModalCatcher catcher(QList<QMessageBox::StandardButton>{end == QStringLiteral("saved") ? QMessageBox::Save : QMessageBox::Discard});
    if (end == QStringLiteral("saved")) QTest::keyClick(W().area, Qt::Key_S, Qt::ControlModifier);
    if (end == QStringLiteral("don't save")) QTest::keyClick(W().area, Qt::Key_N, Qt::ControlModifier);
    if (end == QStringLiteral("exit")) {
      catcher.answers = {QMessageBox::Save};
      QTest::keyClick(W().area, Qt::Key_Q, Qt::ControlModifier);
    }
    if (end == QStringLiteral("close editor")) W().editor->close();
    // However the changes end, saved or given up, the autosave goes at once and the timer stops.
    // The folder must be empty as well, so no partial file may stay in it.
    QVERIFY(!FindAutosave(Fs(AutosaveFolderPath())).has_value());
    QVERIFY(!timer.isActive());
    QCOMPARE(Entries(AutosaveFolderPath()), QStringList{});
  }

  void autosaveOffIsNeverWritten() {
    Settings.Extensions.AutosaveSeconds = 0;
    W().program->Autosaving().FollowSetting();
    // The model is modified, so the timer is at rest because of the setting 0 and not for want of
    // changes.
    PlaceCircle();
    QVERIFY(!W().program->Autosaving().Timer().isActive());
  }

  // A session that did not end cleanly left an autosave: the next start offers it.
  void aLeftAutosaveIsOfferedAtStart_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("named");
    QTest::newRow("restored, a saved model") << QMessageBox::Yes << true;
    QTest::newRow("restored, a new model") << QMessageBox::Yes << false;
    QTest::newRow("declined") << QMessageBox::No << true;
  }
  void aLeftAutosaveIsOfferedAtStart() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, named);
    // The windows made by init have to go first: a running program holds the autosave folder, and
    // the autosave written below must look like that of a session that is over.
    w_.reset();
    WriteModel(Path(QStringLiteral("m.ALF")), 1);
    Net net;
    for (int i = 0; i < 3; ++i) {
      const std::string name = net.NextName(kCircle);
      net.CreateElement(name, 40 + 60 * i, 80, true, false);
      net.LoadPicture(kCircle, name);
    }
    NoProgress none;
    const std::string modelBytes = ModelFileBytes(net, {}, none);
    const std::string unitBytes = "Unit m;\r\nunsaved\r\n";
    // An empty path is what the autosave of a never saved model carries. It must come back as a
    // model without a name.
    const std::string modelPath = named ? Fs(Path(QStringLiteral("m.ALF"))) : std::string();
    QCOMPARE(WriteAutosave(Fs(AutosaveFolderPath()), 7, {modelBytes, unitBytes, modelPath, 1700000000}), std::string());

    ModalCatcher catcher({answer});
    w_ = std::make_unique<ProgramWindows>();
    W().main->show();
    // The offer comes from the event loop after the window is shown, not inside show, so the test
    // waits for it.
    QTRY_COMPARE(catcher.texts.size(), 1);
    const QString name = named ? QStringLiteral("m") : QStringLiteral("Без имени");
    QVERIFY2(catcher.texts[0].startsWith(QStringLiteral("Восстановить несохранённую модель «%1»?").arg(name)),
             qPrintable(catcher.texts[0]));
    W().Refresh();
    if (answer == QMessageBox::No) {
      // Declining removes the autosave as well, so the same offer does not come at every start.
      QCOMPARE(W().net().ElementCount(), std::size_t{0});
      QVERIFY(!Document().Modified());
      QCOMPARE(Entries(AutosaveFolderPath()), QStringList{});
      return;
    }
    QCOMPARE(W().net().ElementCount(), std::size_t{3});
    QCOMPARE(W().editor->CurrentLines(), (UnitText{"Unit m;", "unsaved"}));
    QVERIFY(Document().Modified());
    QCOMPARE(W().area->windowTitle(), named ? QStringLiteral("*m") : QStringLiteral("*Рабочая область"));
    // Restoring alone does not bring the changes to the user's file, which still holds 1 element.
    // The autosave is their only copy on the disk until Ctrl+S writes the 3 elements to m.ALF.
    QVERIFY(FindAutosave(Fs(AutosaveFolderPath())).has_value());  // until the changes are saved
    QCOMPARE(ElementsIn(Path(QStringLiteral("m.ALF"))), 1);
    if (!named) return;
    // Saved under its own name at once.
    QTest::keyClick(W().area, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ElementsIn(Path(QStringLiteral("m.ALF"))), 3);
    QCOMPARE(ReadAll(Path(QStringLiteral("m.ald"))), QByteArray("Unit m;\r\nunsaved\r\n"));
    QVERIFY(!FindAutosave(Fs(AutosaveFolderPath())).has_value());
  }

  // Another session (of another data folder, with the same autosave folder) holds the folder:
  // what is there is its live autosave, neither offered nor written over here.
  void aSecondSessionLeavesTheFirstOnesAutosaveAlone() {
    OpenM();
    PlaceCircle();
    QVERIFY(W().program->Autosaving().WriteNow());
    const std::optional<Autosave> first = FindAutosave(Fs(AutosaveFolderPath()));
    QVERIFY(first.has_value());
    ModalCatcher catcher;
    // A second controller in the same process stands for the second session, while the windows of
    // W() keep the first one alive and holding the folder.
    AppController second;
    second.MainWindow()->show();
    // The test expects that nothing happens, so there is no event to wait for. The offer only gets
    // time to appear.
    QTest::qWait(50);
    QCOMPARE(catcher.texts, QStringList{});
    QVERIFY(!second.Autosaving().Usable());
    // Makes the second model modified, so the refused WriteNow comes from the folder held by the
    // other session and not from a lack of changes. Discard after it must not delete the other
    // session's autosave either.
    second.Document().NetEdited();
    QVERIFY(!second.Autosaving().WriteNow());
    second.Autosaving().Discard();
    QCOMPARE(FindAutosave(Fs(AutosaveFolderPath())), first);
  }

  void theAutosaveIntervalIsOnTheEditorPage() {
    Settings.Extensions.AutosaveSeconds = 60;
    TSetupForm* dialog = W().program->SetupDialog();
    // Queued before the dialog is opened and run inside its event loop, as the signal sent below
    // returns only after the dialog is closed. The dialog is the timer's context, so the call is
    // dropped if the dialog goes first.
    QTimer::singleShot(0, dialog, [dialog] {
      QCOMPARE(dialog->PageControl1->currentIndex(), 0);
      QVERIFY(dialog->AutosaveEdit->isVisible());
      QCOMPARE(dialog->AutosaveEdit->value(), 60);
      // At 0 the field shows a word in place of the number. 15 is then the value that Apply
      // stores, so the timer's interval becomes 15000.
      dialog->AutosaveEdit->setValue(0);
      QCOMPARE(dialog->AutosaveEdit->text(), QStringLiteral("выключено"));
      dialog->AutosaveEdit->setValue(15);
      QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    });
    // The page that opens is a setting too and could have been left elsewhere. The check of the
    // current page inside the dialog needs page 0.
    Settings.PageSetup_Default = 0;
    emit W().main->settingsDialogRequested();
    QCOMPARE(Settings.Extensions.AutosaveSeconds, 15);
    PlaceCircle();
    QCOMPARE(W().program->Autosaving().Timer().interval(), 15000);
  }

  // ---------------------------------------------------------------- keys

  void keysWorkFromEveryWindow_data() {
    // Keys and modifiers are plain numbers, as the Cyrillic letters have a code but no name among
    // Qt's keys. An empty class name means that the key must bring up nothing.
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shows");  // the class of the window the key brings up
    const std::pair<int, int> saveAs{Qt::Key_S, int(Qt::ControlModifier | Qt::ShiftModifier)};
    for (const char* window : {"main", "area", "editor", "inspector"}) {
      const QString w = QString::fromLatin1(window);
      QTest::newRow(qPrintable(w + QStringLiteral(" Ctrl+O"))) << w << int(Qt::Key_O) << int(Qt::ControlModifier)
                                                               << QStringLiteral("QFileDialog");
      QTest::newRow(qPrintable(w + QStringLiteral(" Ctrl+S, never saved")))
          << w << int(Qt::Key_S) << int(Qt::ControlModifier) << QStringLiteral("QFileDialog");
      QTest::newRow(qPrintable(w + QStringLiteral(" Ctrl+Shift+S"))) << w << saveAs.first << saveAs.second
                                                                     << QStringLiteral("QFileDialog");
    }
    // The Russian layout: Ctrl+Щ is Ctrl+O, Ctrl+Ы is Ctrl+S.
    QTest::newRow("editor Ctrl+Щ") << QStringLiteral("editor") << 0x0429 << int(Qt::ControlModifier) << QStringLiteral("QFileDialog");
    QTest::newRow("area Ctrl+Ы") << QStringLiteral("area") << 0x042B << int(Qt::ControlModifier) << QStringLiteral("QFileDialog");
    // Other modifiers are other keys.
    QTest::newRow("Ctrl+Alt+O") << QStringLiteral("area") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::AltModifier)
                                << QString();
    QTest::newRow("O alone") << QStringLiteral("area") << int(Qt::Key_O) << 0 << QString();
  }
  void keysWorkFromEveryWindow() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shows);
    ModalCatcher catcher;
    // The windows are fresh and the model unmodified, so Ctrl+O goes straight to its dialog.
    // Ctrl+S has no file to write to and ends in the dialog of Save As.
    Press(Window(window), key, modifiers);
    QCOMPARE(catcher.dialogs, shows.isEmpty() ? QStringList{} : QStringList{shows});
  }

  // F1 opens the help (a window of its own, not a modal box) from every window.
  void helpKeyWorksFromEveryWindow_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"main", "area", "editor", "inspector"}) QTest::newRow(window) << QString::fromLatin1(window);
  }
  void helpKeyWorksFromEveryWindow() {
    QFETCH(QString, window);
    // Hidden first, so that a visible help window afterwards is surely the work of the key.
    W().program->Help()->hide();
    ModalCatcher catcher;
    Press(Window(window), Qt::Key_F1, 0);
    QTRY_VERIFY(W().program->Help()->isVisible());
    QCOMPARE(catcher.dialogs, QStringList{});
    W().program->Help()->hide();
  }

  void newAndExitKeys_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"main", "area", "editor", "inspector"}) QTest::newRow(window) << QString::fromLatin1(window);
  }
  void newAndExitKeys() {
    QFETCH(QString, window);
    TRabForm* before = W().area;
    // Nothing is modified, so neither key asks and no catcher is needed. After New the window is
    // looked up again by its name, since the area and the editor have been replaced.
    QTest::keyClick(Window(window), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(W().program->WorkArea() != before);
    W().Refresh();
    QSignalSpy ends(W().main, &TGlavNa1::programEnds);
    QTest::keyClick(Window(window), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ends.count(), 1);
  }

  // F10 and the Alt letters open the menu buttons' menus.
  void menusOpenFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::newRow("F10") << int(Qt::Key_F10) << 0 << QStringLiteral("Файл");
    QTest::newRow("Alt+Ф") << 0x0424 << int(Qt::AltModifier) << QStringLiteral("Файл");
    QTest::newRow("Alt+В") << 0x0412 << int(Qt::AltModifier) << QStringLiteral("Вид");
    QTest::newRow("Alt+П") << 0x041F << int(Qt::AltModifier) << QStringLiteral("Правка");
    QTest::newRow("Alt+С") << 0x0421 << int(Qt::AltModifier) << QStringLiteral("Старт");
    QTest::newRow("Alt+М") << 0x041C << int(Qt::AltModifier) << QStringLiteral("Помощь");
  }
  void menusOpenFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    W().main->show();
    // Qt gives shortcuts only to the active window, so the test waits until the window is on the
    // screen and active before it sends the key.
    QVERIFY(QTest::qWaitForWindowExposed(W().main));
    W().main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(W().main));
    QString opened;
    QTimer poll;
    // An open menu may hold the key press in its own event loop. The timer must run before the key
    // is sent, so that it can read the menu's title and close it from inside that loop.
    connect(&poll, &QTimer::timeout, this, [&] {
      if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        opened = popup->title();
        popup->close();
      }
    });
    poll.start(10);
    // F10 works from every window; the letters in the main window.
    QWidget* target = key == Qt::Key_F10 ? static_cast<QWidget*>(W().editor->RichEdit1) : W().main;
    Press(target, key, modifiers);
    QTRY_COMPARE(opened, menu);
  }

  // ---------------------------------------------------------------- names that are no UTF-8

  void namesThatAreNoUtf8AreOpenedAndSavedByTheirBytes() {
    // "модель" in Windows-1251, as on an old share.
    const QByteArray folder = QFile::encodeName(dir_->path());
    // Windows-1251 uses one byte for each letter, and these six bytes are not valid UTF-8. The
    // path is kept as bytes all along, because a way through QString would lose them.
    const QByteArray model = folder + "/\xEC\xEE\xE4\xE5\xEB\xFC.ALF";
    {
      Net net;
      const std::string name = net.NextName(kCircle);
      net.CreateElement(name, 40, 50, true, false);
      net.LoadPicture(kCircle, name);
      NoProgress none;
      QVERIFY(SaveModelFile(net, model.toStdString(), {}, none).empty());
      // Written with a standard stream, which passes the name's bytes on unchanged, where
      // WriteText would encode them anew from a QString.
      std::ofstream(folder.toStdString() + "/\xEC\xEE\xE4\xE5\xEB\xFC.ald", std::ios::binary) << "Unit x;\r\n";
    }
    // From the command line: the argument's bytes.
    w_.reset();
    w_ = std::make_unique<ProgramWindows>();
    ModalCatcher catcher;
    // The old controller is destroyed before the new one is made, so there are never two sessions
    // at once. The window pointers in W() belonged to the old one and are set again by hand.
    W().program.reset();
    W().program = std::make_unique<AppController>(model);
    W().main = W().program->MainWindow();
    W().inspector = W().program->Inspector();
    W().Refresh();
    QCOMPARE(W().net().ElementCount(), std::size_t{1});
    // Decoding puts replacement characters for bytes that are no UTF-8. That is good enough for a
    // caption, but it cannot be turned back into the file's name, so the path is compared in
    // bytes.
    const QString shown = QFile::decodeName("\xEC\xEE\xE4\xE5\xEB\xFC");
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    QCOMPARE(W().area->windowTitle(), shown);
    QCOMPARE(Document().ModelPath(), model.toStdString());
    // Save writes the same files.
    W().area->show();
    PlaceCircle();
    QVERIFY(W().main->SaveCommand());
    QCOMPARE(ElementsIn(QFile::decodeName(model)), -1);  // Qt's own name of it is another file
    Net reread;
    NoProgress none;
    QVERIFY(LoadModelFile(model.toStdString(), reread, none).Ok());
    QCOMPARE(reread.ElementCount(), std::size_t{2});
    // The unit is named by the same bytes, which are Windows-1251 already.
    QCOMPARE(W().editor->CurrentLines().front(), std::string("Unit \xEC\xEE\xE4\xE5\xEB\xFC;"));
    QCOMPARE(catcher.texts, QStringList{});

    // Typed in the open dialog's name field as the user reads it.
    W().main->NewModel();
    W().Refresh();
    // The typed name is Unicode, and its UTF-8 form names no file in the folder. Open has to find
    // the file whose bytes read as the same word in Windows-1251. It holds 2 elements since the
    // save above.
    catcher.handler = Choose(dir_->filePath(QStringLiteral("модель.ALF")));
    W().main->OpenCommand();
    W().Refresh();
    QCOMPARE(W().net().ElementCount(), std::size_t{2});
    QCOMPARE(Document().ModelPath(), model.toStdString());
  }
};

// Makes the QApplication and runs the private slots of the class as tests. The moc file has to be
// included at the end because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
