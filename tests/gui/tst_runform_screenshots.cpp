// Pictures of the run length dialog and of the animation view in the middle of a run of each
// example, for docs/screenshots. Opt-in: set KALDO_SCREENSHOTS to the folder to write them to.
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "RunTestNets.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/NetPicture.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"

using namespace kaldo;
using kaldo::test::ExampleBase;

// Each slot drives a real window and saves what grab() returns. The slots share the process-wide
// Settings, so a slot that changes them puts them back for the next.
class RunFormScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    folder_ = qEnvironmentVariable("KALDO_SCREENSHOTS");
    // A skip in initTestCase skips the whole class, so an ordinary test run makes no pictures.
    if (folder_.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    Settings = DefaultSettings();
    // Must follow the assignment of the defaults, which would overwrite it.
    Settings.Start_TextFishki = true;
    SetClock(std::make_shared<FixedClock>(1000));
    QVERIFY(QDir().mkpath(folder_));
  }

  void dialog() {
    // The least OpenModel the dialog can be built with: no work area, no editor, and an empty
    // document of its own.
    struct NoModel : OpenModel {
      TRabForm* WorkArea() const override { return nullptr; }
      TRedactor* Editor() const override { return nullptr; }
      ModelDocument& Document() override { return document; }
      void Renew() override {}
      ModelDocument document;
    } model;
    TRunForm view;
    TOKBottomDlg dialog(view, model);
    dialog.Edit1->setText(QStringLiteral("100"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(folder_ + "/run_length_dialog.png"));
  }

  // A paused run with the details of a token in the bank's queue, then three takts back.
  void watchingARun() {
    const std::string base = ExampleBase("bank");
    Net net;
    NoProgress progress;
    QVERIFY(LoadModelFile(base + ".ALF", net, progress).Ok());
    FixedUnitSource unit(ReadUnitText(base + ".ald").value_or(UnitTemplate()));
    // Set before StartRun and put back to 0, no limit, at the end of this slot.
    Settings.Extensions.RunSpeed = 10;
    TRunForm form;
    form.resize(1100, 500);
    QString error;
    QVERIFY2(RenderNetPicture(net, form, &error), qPrintable(error));
    RunRequest request;
    request.RunLength = 200;
    request.modelName = "bank";
    form.StartRun(net, unit, request);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Waiting for the exact takt before each Space keeps a key from being pressed while the run is
    // still busy. After nine passes takt 9 is done and the run stands before takt 10.
    for (int takt = 1; takt <= 9; ++takt) {
      QTRY_COMPARE(form.PausedBeforeTakt(), takt);
      QTest::keyClick(&form, Qt::Key_Space);
    }
    QTRY_COMPARE(form.PausedBeforeTakt(), 10);
    const auto snapshot = form.ShownSnapshot();
    // The null check comes first. Having visible tokens also makes front() below valid.
    QVERIFY(snapshot && snapshot->VisibleCount() > 1);
    const int token = snapshot->Places().front().number;
    QTRY_VERIFY(form.TokenRect(token).has_value());  // drawn at the next frame
    QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, form.TokenRect(token)->center());
    QTRY_VERIFY(!form.DetailsLines().isEmpty());
    // Lets the event loop paint the panel before the window is grabbed.
    QTest::qWait(50);
    QVERIFY(form.grab().save(folder_ + "/run_paused_details.png"));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&form, Qt::Key_PageUp);
    // Three steps back from takt 9 give 6. The -1 makes the check fail if the view is still at the
    // latest takt.
    QCOMPARE(form.LookingAt().value_or(-1), 6);
    // The queue as it was then: a click beside its tokens.
    const TimageS* queue = FindElement(net, "OVAL1");
    // Two pixels inside the left edge at half height: still on the queue, but clear of the tokens,
    // which are drawn at its centre.
    QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, QPoint(queue->Left + 2, queue->Top + queue->Height / 2));
    QTRY_VERIFY(form.DetailsLines().value(0).startsWith(QStringLiteral("Очередь")));
    QTest::qWait(50);
    QVERIFY(form.grab().save(folder_ + "/run_step_back.png"));
    QTest::keyClick(&form, Qt::Key_Escape);
    // The net and the unit are locals that the run uses, so the slot waits for the view to close
    // before it leaves them.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
    Settings.Extensions.RunSpeed = 0;
  }

  void exampleMidRun_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("takts");
    // One row per example, each named after its model file and stepped 6 takts.
    for (const char* name : {"bank", "router", "assembly", "generator", "attributes"})
      QTest::newRow(name) << QString::fromLatin1(name) << 6;
  }
  void exampleMidRun() {
    QFETCH(QString, name);
    QFETCH(int, takts);
    const std::string base = ExampleBase(name.toStdString());
    Net net;
    NoProgress progress;
    QVERIFY(LoadModelFile(base + ".ALF", net, progress).Ok());
    FixedUnitSource unit(ReadUnitText(base + ".ald").value_or(UnitTemplate()));
    TRunForm form;
    form.resize(1400, 900);
    QString error;
    QVERIFY2(RenderNetPicture(net, form, &error), qPrintable(error));
    RunRequest request;
    // Far longer than the 6 takts stepped, so the picture shows a run still under way.
    request.RunLength = 1000;
    request.modelName = name.toStdString();
    // Message boxes of the generator are answered as they come, also inside their own loops.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&form] {
      // A modal box runs its own event loop, which still delivers this timer, so the box is closed
      // within about 20 ms even while the code that opened it is blocked. The view itself is left
      // alone.
      if (auto* box = QApplication::activeModalWidget(); box && box != &form) box->close();
    });
    answerer.start(20);
    form.StartRun(net, unit, request);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int takt = 1; takt <= takts; ++takt) {
      // Waits at most 300 × 10 ms, or 3 seconds, for a pause; 0 means the run is not paused.
      // Running out of time is no failure here: Space is sent anyway and the loop goes on.
      for (int i = 0; i < 300 && form.PausedBeforeTakt() == 0; ++i) QTest::qWait(10);
      QTest::keyClick(&form, Qt::Key_Space);
      // Gives the run time to leave this pause, so that the next pass does not take the old one
      // for a new one.
      QTest::qWait(30);
    }
    QTest::qWait(100);
    // The row's name goes into the file name, for example run_bank.png, so the rows don't
    // overwrite each other.
    QVERIFY(form.grab().save(folder_ + "/run_" + name + ".png"));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
  }

 private:
  // Filled once in initTestCase; the other slots only read it.
  QString folder_;
  QTemporaryDir home_;
};

QTEST_MAIN(RunFormScreenshots)
#include "tst_runform_screenshots.moc"
