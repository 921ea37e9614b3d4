// The run length dialog on the real windows: its controls, the field's filter, the three
// warnings, Enter, the net picture step and the working area's scroll positions.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/NetPicture.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/DataFolder.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"

using namespace kaldo;

namespace {

// Picks the next free name for the kind, places the element under it and then loads the picture
// for that kind. The element is created through the net, so the returned pointer is for use only
// while that net exists.
TimageS* AddElement(Net& net, std::string_view kindWord, int x, int y) {
  const std::string name = net.NextName(kindWord);
  TimageS* element = net.CreateElement(name, x, y, true, false);
  net.LoadPicture(kindWord, name);
  return element;
}

// An arc takes its ends by name and not by pointer, so both elements have to come from the net
// passed in.
void AddArc(Net& net, const TimageS* tail, const TimageS* head) {
  net.CreateArc(net.NextName(kArrow), TToshki{tail->Name, head->Name}, 0, 0, true, 2);
}

// A net that can run: a mark feeding a position that leads to a sink.
std::unique_ptr<Net> RunnableNet() {
  // The order of creation fixes the generated names: the mark becomes MARK1 and the arc from mark
  // to position ARROW1. The test with deleted marks looks them up by these names, so adding
  // another mark or arc ahead of them would break it.
  auto net = std::make_unique<Net>();
  TimageS* mark = AddElement(*net, kMark, 20, 40);
  TimageS* place = AddElement(*net, kCircle, 120, 40);
  TimageS* sink = AddElement(*net, kPerexod, 220, 30);
  AddArc(*net, mark, place);
  AddArc(*net, place, sink);
  return net;
}

// Runs `action` on the first modal message box that appears and returns its text.
QString AnswerNextBox(int timeoutMs = 5000) {
  // Polls every 5 ms until a box is up or the time runs out; a null string means that none
  // appeared. Callers queue this with a zero timer before clicking OK, because the click is
  // blocked while the box is open and only the box's own event loop can run the answer.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The text is taken before the click, because the click ends the box.
      const QString text = box->text();
      box->button(QMessageBox::Ok)->click();
      return text;
    }
    QTest::qWait(5);
  }
  return QString();
}

// The windows of one test: a working area and a script editor as the open model, the animation
// view and the dialog that hands its runs on to it.
TRunForm* theView = nullptr;
// Holds plain pointers to windows that the test class owns; init() sets them and cleanup() clears
// them.
struct TestModel : OpenModel {
  TRabForm* area = nullptr;
  TRedactor* editor = nullptr;
  TRabForm* WorkArea() const override { return area; }
  TRedactor* Editor() const override { return editor; }
  ModelDocument& Document() override { return document; }
  void Renew() override {}
  ModelDocument document;
};

// Calls `action` as soon as the animation view is shown (the dialog's OK does not return before
// the view has closed).
void WhenViewShown(std::function<void(TRunForm&)> action) {
  // theView is read at every tick, and polling goes on until the view is visible. Arm this before
  // the click or key press that starts the run, since that call returns only once the view has
  // closed.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
    TRunForm* view = theView;
    if (view == nullptr || !view->isVisible()) return;
    // Stopped before the action runs, because an action may process events itself, as the scroll
    // test does with qWait, and a live timer would then start it a second time. deleteLater is
    // needed because the timer is still inside its own signal here.
    poll->stop();
    poll->deleteLater();
    action(*view);
  });
  poll->start(5);
}

}  // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so each starts with new
// windows. Only the temporary folder, the clock and the settings are shared by the whole run.
class RunLengthDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // Set before any window exists, so that data files go to the temporary folder and not to the
    // user's own.
    qputenv("KALDO_HOME", home_.path().toUtf8());
    SetClock(std::make_shared<FixedClock>(5000));
    Settings = DefaultSettings();
  }

  void init() {
    workArea_ = std::make_unique<TRabForm>();
    editor_ = std::make_unique<TRedactor>();
    view_ = std::make_unique<TRunForm>();
    model_.area = workArea_.get();
    model_.editor = editor_.get();
    theView = view_.get();
    // The dialog is given the view and the model by reference, so both are filled in before it is
    // built.
    dialog_ = std::make_unique<TOKBottomDlg>(*view_, model_);
    workArea_->AdoptModel(RunnableNet(), ScrollPosition{});
    workArea_->resize(600, 400);
    workArea_->show();
    QVERIFY(QTest::qWaitForWindowExposed(workArea_.get()));
    viewClosings_ = 0;
    answer_.clear();
    connect(view_.get(), &TRunForm::Closed, this, [this] { ++viewClosings_; });
  }

  void cleanup() {
    // The dialog goes first, as it refers to the view and the model, which refers to the other two
    // windows.
    dialog_.reset();
    view_.reset();
    editor_.reset();
    workArea_.reset();
    model_.area = nullptr;
    model_.editor = nullptr;
    theView = nullptr;
  }

  void controlsStandAtTheirPlaces() {
    TOKBottomDlg& d = *dialog_;
    QCOMPARE(d.windowTitle(), QStringLiteral("Dialog"));
    // The layout is symmetrical: the field leaves 40 on both sides (40 + 233 + 40 = 313), and the
    // button pair leaves 79 (159 + 75 = 234, 313 - 234 = 79).
    QCOMPARE(d.size(), QSize(313, 214));
    QCOMPARE(d.Bevel1->geometry(), QRect(8, 8, 297, 161));
    QCOMPARE(d.Label1->pos(), QPoint(80, 32));
    QCOMPARE(d.Label1->text(), QStringLiteral("Введите процессорное время"));
    QCOMPARE(d.Edit1->geometry(), QRect(40, 80, 233, 21));
    QCOMPARE(d.Edit1->text(), QStringLiteral("0"));
    QCOMPARE(d.OKBtn->geometry(), QRect(79, 180, 75, 25));
    QCOMPARE(d.OKBtn->text(), QStringLiteral("OK"));
    QVERIFY(d.OKBtn->isDefault());
    QCOMPARE(d.CancelBtn->geometry(), QRect(159, 180, 75, 25));
    QCOMPARE(d.CancelBtn->text(), QStringLiteral("Cancel"));
  }

  void fieldTakesOnlyDigitsAndBackspace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // The field starts with "0" and typing appends to it, so "123" gives "0123", while "+ 7" loses
    // the plus and the blank and gives "07".
    QTest::newRow("digits") << "123" << "0123";
    QTest::newRow("letter") << "a" << "0";
    QTest::newRow("minus") << "-" << "0";
    QTest::newRow("plus and blank") << "+ 7" << "07";
    QTest::newRow("cyrillic") << "я5" << "05";
  }
  void fieldTakesOnlyDigitsAndBackspace() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    dialog_->show();
    dialog_->Edit1->setFocus();
    // Puts the cursor behind the "0" with nothing selected, so that typed characters are appended
    // and do not replace it.
    dialog_->Edit1->end(false);
    for (QChar c : typed) {
      // Typed as text, so that characters without a key of their own (Cyrillic) come through.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(dialog_->Edit1, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(dialog_->Edit1, &release);
    }
    QCOMPARE(dialog_->Edit1->text(), result);
    QTest::keyClick(dialog_->Edit1, Qt::Key_Backspace);
    // Backspace must pass the filter: "0123" becomes "012", and a lone "0" leaves the field empty.
    QCOMPARE(dialog_->Edit1->text(), result.chopped(1));
    dialog_->Edit1->setText(QStringLiteral("0"));
  }

  void warningsForBadValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty") << "" << "Error at position: 1";
    // Positions count from 1, so the x in "12x4" is at 3 and an empty text fails at 1. "-3" does
    // read as a number and is turned down only by the later check on the time.
    QTest::newRow("pasted letters") << "12x4" << "Error at position: 3";
    QTest::newRow("zero") << "0" << "Time not aktual";
    QTest::newRow("pasted negative") << "-3" << "Time not aktual";
  }
  void warningsForBadValues() {
    QFETCH(QString, text);
    QFETCH(QString, warning);
    dialog_->show();
    dialog_->Edit1->setText(text);  // as if pasted: pasting is not filtered
    // Focus starts on the button, so finding it in the field afterwards shows that the dialog
    // moved it there.
    dialog_->OKBtn->setFocus();
    QTimer::singleShot(0, [this] { answer_ = AnswerNextBox(); });
    dialog_->OKBtn->click();
    QTRY_COMPARE(answer_, warning);
    QVERIFY(dialog_->isVisible());  // the dialog stays open
    QCOMPARE(viewClosings_, 0);
    if (warning == QStringLiteral("Time not aktual")) QTRY_COMPARE(dialog_->focusWidget(), static_cast<QWidget*>(dialog_->Edit1));
    if (warning.startsWith(QStringLiteral("Error"))) QCOMPARE(dialog_->RunLength(), 0);
  }

  void modelWithoutAnyMarkRefusesAndCloses() {
    auto net = std::make_unique<Net>();
    TimageS* c = AddElement(*net, kCircle, 10, 10);
    TimageS* p = AddElement(*net, kPerexod, 100, 10);
    AddArc(*net, c, p);
    workArea_->AdoptModel(std::move(net), ScrollPosition{});
    dialog_->show();
    // A valid time, so that the missing mark is the only ground for refusal.
    dialog_->Edit1->setText(QStringLiteral("10"));
    QTimer::singleShot(0, [this] { answer_ = AnswerNextBox(); });
    dialog_->OKBtn->click();
    QTRY_COMPARE(answer_, QStringLiteral("Not aktual parametr"));
    QTRY_VERIFY(!dialog_->isVisible());
    QCOMPARE(viewClosings_, 0);  // no run
  }

  void modelWhoseMarksWereAllDeletedStillRuns() {
    auto net = RunnableNet();
    for (const NetObject& o : net->NetList()) {
      if (auto* e = std::get_if<TimageS*>(&o); e && (*e)->Name == "MARK1") net->HideElement(**e);
      if (auto* a = std::get_if<TLinia*>(&o); a && (*a)->Name == "ARROW1") net->HideArc(**a);
    }
    // Hiding the mark does not lower the count of marks, and the run is expected to start although
    // no mark is left to see.
    QCOMPARE(net->KolMark, 1);
    workArea_->AdoptModel(std::move(net), ScrollPosition{});
    dialog_->show();
    dialog_->Edit1->setText(QStringLiteral("2"));
    WhenViewShown([](TRunForm& view) { QTest::keyClick(&view, Qt::Key_Escape); });
    dialog_->OKBtn->click();
    QCOMPARE(viewClosings_, 1);
    QVERIFY(!dialog_->isVisible());
  }

  void enterInTheFieldStartsTheRunExactlyOnce() {
    dialog_->show();
    dialog_->Edit1->setText(QStringLiteral("3"));
    dialog_->Edit1->setFocus();
    WhenViewShown([](TRunForm& view) {
      QCOMPARE(view.windowTitle(), QStringLiteral("RunForm"));
      QVERIFY(view.HasPicture());
      QTest::keyClick(&view, Qt::Key_Escape);
    });
    QTest::keyClick(dialog_->Edit1, Qt::Key_Return);
    // Enter could reach OK both through the field and through the default button; the wait gives a
    // second start time to show before the closings are counted.
    QTest::qWait(200);
    QCOMPARE(viewClosings_, 1);
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->RunLength(), 3);
    QCOMPARE(dialog_->Edit1->text(), QStringLiteral("3"));  // kept for the next opening
  }

  void workAreaIsUnscrolledDuringTheRunAndRestoredAfter() {
    workArea_->SetScrollPos(ScrollPosition{70, 150});
    // Read back rather than assumed, since the area may limit the values to its scroll range. Both
    // must be above zero, or the later comparison with the unscrolled position would prove
    // nothing.
    const ScrollPosition before = workArea_->ScrollPos();
    QVERIFY(before.horizontal > 0 && before.vertical > 0);
    dialog_->show();
    QCOMPARE(workArea_->ScrollPos(), ScrollPosition{});
    dialog_->Edit1->setText(QStringLiteral("4"));
    // An impossible start value, so the check below fails if the action never ran. Capturing it by
    // reference works because the click returns only after the view has closed.
    ScrollPosition during{-1, -1};
    WhenViewShown([this, &during](TRunForm& view) {
      during = workArea_->ScrollPos();
      QTest::keyClick(&view, Qt::Key_Space);
      QTest::qWait(50);
      QTest::keyClick(&view, Qt::Key_Escape);
    });
    dialog_->OKBtn->click();
    QCOMPARE(during, ScrollPosition{});
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(workArea_->ScrollPos(), before);
  }

  void cancelRestoresTheScrollPositionsWithoutARun() {
    workArea_->SetScrollPos(ScrollPosition{30, 40});
    const ScrollPosition before = workArea_->ScrollPos();
    dialog_->show();
    QCOMPARE(workArea_->ScrollPos(), ScrollPosition{});
    dialog_->CancelBtn->click();
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(workArea_->ScrollPos(), before);
    QCOMPARE(viewClosings_, 0);
  }

  void pictureThatCannotBeWrittenRefusesTheRun() {
    // A folder standing where the picture file should go cannot be opened for writing, whoever
    // runs the test.
    const QString picturePath = QString::fromStdString(DataFilePath(kNetPictureFileName));
    // A picture left by an earlier test would keep mkpath from making a folder of that name.
    QFile::remove(picturePath);
    QVERIFY(QDir().mkpath(picturePath));
    dialog_->show();
    dialog_->Edit1->setText(QStringLiteral("5"));
    QTimer::singleShot(0, [this] { answer_ = AnswerNextBox(); });
    dialog_->OKBtn->click();
    QTRY_VERIFY(!answer_.isEmpty());
    QCOMPARE(answer_, QStringLiteral("Не удалось записать файл «%1»: это папка, а не файл").arg(picturePath));
    QCOMPARE(viewClosings_, 0);
    QVERIFY(!view_->isVisible());
    // The data folder is shared by all tests, so the folder has to go before another one writes
    // the picture.
    QVERIFY(QDir(picturePath).removeRecursively());
  }

  void pictureIsWrittenToTheDataFolderAndLoadedIntoTheView() {
    const QString picturePath = QString::fromStdString(DataFilePath(kNetPictureFileName));
    // With any older picture gone, the file found below must come from this call, which goes to
    // the rendering step directly without the dialog.
    QFile::remove(picturePath);
    QString error;
    QVERIFY(RenderNetPicture(workArea_->Model(), *view_, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(QFile::exists(picturePath));
    QVERIFY(view_->HasPicture());
    QCOMPARE(view_->BackgroundColour(), Settings.ColorRunForm_Default);
  }

 private:
  QTemporaryDir home_;
  std::unique_ptr<TRabForm> workArea_;
  std::unique_ptr<TRedactor> editor_;
  std::unique_ptr<TRunForm> view_;
  std::unique_ptr<TOKBottomDlg> dialog_;
  TestModel model_;
  // A member, because the queued timer callbacks write it through the captured this; init()
  // empties it.
  QString answer_;
  // Stands for the number of runs: zero means that the view was never closed and so no run was
  // completed.
  int viewClosings_ = 0;
};

// Supplies main() with an application object for the widgets. The .moc include after it is needed
// because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(RunLengthDialogTest)
#include "tst_runlength.moc"
