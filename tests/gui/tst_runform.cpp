// The animation view on a real run: stepping with Space, continuous mode, stopping, the banner,
// the queue counters, the token places, message boxes that hold the run, scrolling.
#include <QApplication>
#include <QFile>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "RunTestNets.h"
#include "app/RunForm.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

// An example model with its unit text.
struct Example {
  Net net;
  UnitText lines;
  // A model that does not load ends the whole test program through qFatal, because QVERIFY would
  // only return from the function it stands in. A unit text that cannot be read leaves `lines`
  // empty instead.
  explicit Example(const char* name) {
    NoProgress progress;
    const std::string base = ExampleBase(name);
    const LoadResult loaded = LoadModelFile(base + ".ALF", net, progress);
    if (!loaded.Ok()) qFatal("%s", loaded.error.c_str());
    lines = ReadUnitText(base + ".ald").value_or(UnitText{});
  }
  TimageS* Element(const std::string& name) { return FindElement(net, name); }
};

QString TempPath(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

// Answers every message box that appears (also inside nested event loops) after holding it for
// `holdMs`, and keeps the texts it answered.
class BoxAnswerer : public QObject {
 public:
  // The timer keeps firing inside the nested event loop that an open box runs, so a box can be
  // answered while the code that opened it is still blocked. The first poll comes about 5 ms after
  // construction, once an event loop runs.
  explicit BoxAnswerer(int holdMs = 0) : holdMs_(holdMs) {
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(5);
  }
  QStringList answered;
  // Called while the box is still open, just before it is answered.
  std::function<void()> beforeAnswer;

 private:
  // The first poll that sees a box starts the clock, and later polls return until `holdMs` has
  // passed. With 200 the box stays up for some forty polls; with 0 the poll that first sees it
  // also answers it.
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (!shownAt_.isValid()) shownAt_.start();
    if (shownAt_.elapsed() < holdMs_) return;
    answered << box->text();
    // Cleared so that the next box is timed from its own first sighting and not from this one's.
    shownAt_.invalidate();
    if (beforeAnswer) beforeAnswer();
    // The box must have an Ok button, since button() returns null for one it lacks. The click
    // closes the box and lets its opener continue.
    box->button(QMessageBox::Ok)->click();
  }
  int holdMs_;
  QTimer poll_;
  // Valid only while a box is being held; an invalid timer means that no box has been seen since
  // the last answer.
  QElapsedTimer shownAt_;
};

}  // namespace

// Drives the view with key and wheel events and looks at what it shows. The takts advance while
// the event loop turns, so results are awaited with QTRY macros, and plain waits serve to show
// that something does not happen. The run works on the test's own net, whose queue lengths are
// compared with the counters, so each test declares net and unit before the form, and they outlive
// it.
class RunFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests. The environment variable and the fixed clock are in place before
  // any form is built, and a failure here keeps the tests from running.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    SetClock(std::make_shared<FixedClock>(1000));
  }

  // Runs before each test and each data row, so that a setting changed by one does not reach the
  // next.
  void init() { Settings = DefaultSettings(); }

  void nothingMovesUntilTheFirstSpaceThenEachSpaceIsOneTakt() {
    Bank bank(0);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.StartRun(bank.net, unit, Request(5));
    form.show();
    // A fixed wait, since the two checks that follow already hold at the start: QTRY would pass at
    // once and prove nothing.
    QTest::qWait(150);
    QVERIFY(form.BannerLines().isEmpty());  // paused before takt 1: no banner yet
    QCOMPARE(form.DrawnTokenCount(), 0);

    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    // Of the 5 takts requested one is done, so 4 remain. The three banner lines are expected
    // together, which is why only the first is awaited.
    QTRY_COMPARE(form.BannerLines().value(0), QStringLiteral("Осталось тактов: 4"));
    QCOMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 1"));
    QCOMPARE(form.BannerLines().value(2), QStringLiteral("Здесь может быть ваша реклама"));
    QTRY_COMPARE(form.DrawnTokenCount(), 1);  // the mark made a customer at the end of takt 1
    QTRY_COMPARE(form.PausedBeforeTakt(), 2);  // and the run waits again
    // Leaves the run time to go on without a key; the count must still be 1 afterwards.
    QTest::qWait(100);
    QCOMPARE(form.Run()->CurrentTakt(), 1);

    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(form.BannerLines().value(0), QStringLiteral("Осталось тактов: 3"));
    QCOMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 2"));
    QTest::qWait(100);
    QCOMPARE(form.Run()->CurrentTakt(), 2);

    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
    // Closing also lets go of the run, so Run() must not be used after the view has closed.
    QVERIFY(form.Run() == nullptr);
  }

  void f3ThenSpaceRunsOnToTheEndAndTheStatisticsFileIsWritten() {
    Settings.Start_Stat = true;
    Bank bank(1);
    FixedUnitSource unit(UnitTemplate());
    const QString statistics = TempPath(home_, QStringLiteral("bankstat.txt"));
    // Removes a file left in the shared folder, so that finding one later proves that this run
    // wrote it.
    QFile::remove(statistics);
    TRunForm form;
    RunRequest request = Request(30);
    request.statisticsPath = statistics.toStdString();
    form.StartRun(bank.net, unit, request);
    form.show();
    QTRY_COMPARE(form.PausedBeforeTakt(), 1);
    QTest::keyClick(&form, Qt::Key_F3);
    QTest::qWait(100);
    QVERIFY(form.BannerLines().isEmpty());  // switching F3 on alone does not continue
    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    // Thirty takts pass without a key, so the limit is raised from the default five seconds to
    // ten.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);  // closes itself after the last takt
    // The banner lines can still be read after closing, whereas tokens, counters and picture are
    // released, as the checks below show.
    QCOMPARE(form.BannerLines().value(0), QStringLiteral("Осталось тактов: 0"));
    QCOMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 30"));
    QVERIFY(QFile::exists(statistics));
    QCOMPARE(form.DrawnTokenCount(), 0);   // tokens released
    QVERIFY(form.QueueCounterNames().isEmpty());
    QVERIFY(!form.HasPicture());
  }

  void escWhilePausedStopsClosesAndStillWritesTheStatistics() {
    Settings.Start_Stat = true;
    Bank bank(0);
    FixedUnitSource unit(UnitTemplate());
    const QString statistics = TempPath(home_, QStringLiteral("stopstat.txt"));
    QFile::remove(statistics);
    TRunForm form;
    // A thousand takts and a paused start: the run cannot end by itself here, so the closing must
    // come from the key.
    RunRequest request = Request(1000);
    request.statisticsPath = statistics.toStdString();
    form.StartRun(bank.net, unit, request);
    form.show();
    QTest::qWait(50);
    // F11 stops and closes just as Esc does in the other tests.
    QTest::keyClick(&form, Qt::Key_F11);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(form.BannerLines().isEmpty());  // no takt ran
    QVERIFY(QFile::exists(statistics));
  }

  void escWhileRunningContinuouslyStopsAndCloses() {
    Bank bank(0);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    // Still fits a signed 32-bit int, whose limit is 2,147,483,647, and is far too long to finish
    // before the key is pressed.
    RunRequest request = Request(2000000000);
    request.continuousAtStart = true;
    form.StartRun(bank.net, unit, request);
    form.show();
    // Waits until a takt has been shown, so that the key meets a run already in motion.
    QTRY_VERIFY(!form.BannerLines().isEmpty());
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(form.Run() == nullptr);
  }

  void tokenStandsWhereTheTokenLayerPutsIt() {
    // A 40 x 30 element at (100, 200) with token size 15: top-left corner at (113, 208).
    Net net;
    TimageS* mark = AddElement(net, kMark, 20, 20);
    TimageS* place = AddElement(net, kCircle, 100, 200);
    place->Width = 40;
    place->Height = 30;
    AddArc(net, mark, place);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.StartRun(net, unit, Request(3));
    form.show();
    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(form.DrawnTokenCount(), 1);
    // 113 is 100 + 40/2 - 15/2 and 208 is 200 + 30/2 - 15/2, with 15/2 cut to 7. A missing token
    // gives a null rectangle, which fails the comparison.
    QCOMPARE(form.TokenRect(1).value_or(QRect()), QRect(113, 208, 15, 15));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void queueCountersShowTheQueueLengths() {
    // The clerk takes 3 turns per customer while the mark adds one a takt: the queue grows.
    Bank bank(3);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.StartRun(bank.net, unit, Request(20));
    form.show();
    const QString queue = QString::fromStdString(bank.queue->Name);
    // The fallback -1 keeps a missing counter apart from one that shows 0.
    QTRY_COMPARE(form.QueueCounterValue(queue).value_or(-1), 0);  // created at set-up showing 0
    // The listed names carry the prefix Par_, while value and place are looked up by the bare
    // element name. The place expected next lies three pixels left of and above the corner, as
    // -15/2 + 4 is -7 + 4.
    QCOMPARE(form.QueueCounterNames(), QStringList{QStringLiteral("Par_") + queue});
    // Beside the queue's lower right corner.
    QCOMPARE(form.QueueCounterPlace(queue).value_or(QPoint()),
             QPoint(bank.queue->Left + bank.queue->Width - 15 / 2 + 4,
                    bank.queue->Top + bank.queue->Height - 15 / 2 + 4));
    for (int takt = 1; takt <= 8; ++takt) {
      WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
      // The banner can change before the takt is finished, so the pause before the following takt
      // is awaited as well. Only then is the queue length at rest and fit to compare with the
      // counter.
      QTRY_COMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: %1").arg(takt));
      QTRY_COMPARE(form.PausedBeforeTakt(), takt + 1);  // the takt is over
      QTest::qWait(20);
      QCOMPARE(form.QueueCounterValue(queue).value_or(-1), bank.queue->Tag);
    }
    // Shows that the queue really grew, so the comparisons in the loop did not merely match zero
    // with zero.
    QVERIFY(bank.queue->Tag >= 2);
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void warningOfARunWithoutMarksHoldsTheRunThenTheViewCloses() {
    Net net;
    // A circle and a transition but no mark, which is what brings up the warning.
    TimageS* c = AddElement(net, kCircle, 10, 10);
    TimageS* p = AddElement(net, kPerexod, 100, 10);
    AddArc(net, c, p);
    FixedUnitSource unit(UnitTemplate());
    BoxAnswerer answerer(200);
    TRunForm form;
    // Starts as true so that the test fails if the hook is never called.
    bool endedWhileShown = true;
    answerer.beforeAnswer = [&] { endedWhileShown = form.RunEnded() || !form.isVisible(); };
    form.StartRun(net, unit, Request(5));
    form.show();
    QTRY_COMPARE(answerer.answered, QStringList{QStringLiteral("Not aktual parametr")});
    QVERIFY(!endedWhileShown);  // the run waited for the box
    QTRY_VERIFY(!form.isVisible());
  }

  void spaceThroughSetKeyResumesThePausedRun() {
    Bank bank(0);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.StartRun(bank.net, unit, Request(5));
    form.show();
    WaitForPause(form);
    // Hands the key straight to the view without a key event; the effect must equal that of a
    // pressed Space.
    form.SetKey(Qt::Key_Space);
    QTRY_COMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 1"));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void keysAndWheelScrollByTheStepRule() {
    TRunForm form;
    form.resize(800, 600);
    form.show();
    // The scrolled area is 32000 pixels high, so the largest position is that height less the
    // visible part.
    QCOMPARE(form.verticalScrollBar()->maximum(), 32000 - form.viewport()->height());
    QTest::keyClick(&form, Qt::Key_Down);
    QCOMPARE(form.VerticalPosition(), 1);
    QTest::keyClick(&form, Qt::Key_Up);
    // The second Up has nothing left to scroll and must stay at 0.
    QTest::keyClick(&form, Qt::Key_Up);
    QCOMPARE(form.VerticalPosition(), 0);
    // A step setting of n moves the view n + 1 pixels: the default 0 gave 1 above, and 10 gives
    // 11. The open view follows the new setting at the next key.
    Settings.MouseWheel_CountStep = 10;
    QTest::keyClick(&form, Qt::Key_Right);
    QCOMPARE(form.HorizontalPosition(), 11);
    QTest::keyClick(&form, Qt::Key_Left);
    QCOMPARE(form.HorizontalPosition(), 0);

    const QPointF at(100, 100);
    // The angle delta of 120 moves the view by one step of 11, the same as a key, and not by 120
    // pixels.
    QWheelEvent down(at, form.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.viewport(), &down);
    QCOMPARE(form.VerticalPosition(), 11);  // a positive turn scrolls forward
    QWheelEvent sideways(at, form.mapToGlobal(at), QPoint(), QPoint(0, -5), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.viewport(), &sideways);
    QCOMPARE(form.HorizontalPosition(), 0);  // Ctrl: the horizontal bar, back, stays at 0
    QCOMPARE(form.VerticalPosition(), 11);
    form.close();
  }

  // A run left scrolled away: the next one starts at the origin, where its banner stands.
  void everyRunStartsScrolledToTheOrigin() {
    Bank bank(0);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.resize(800, 600);
    form.StartRun(bank.net, unit, Request(1000));
    form.show();
    // 99 makes each key move 100 pixels, so both bars are clearly away from the origin when the
    // run is stopped.
    Settings.MouseWheel_CountStep = 99;
    QTest::keyClick(&form, Qt::Key_Down);
    QTest::keyClick(&form, Qt::Key_Right);
    QCOMPARE(form.VerticalPosition(), 100);
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(form.HorizontalPosition(), 100);  // the view keeps where it was until the next run
    // The same view and net are used for a second run. The positions are checked before show(), so
    // the reset must happen in StartRun itself.
    form.StartRun(bank.net, unit, Request(1000));
    QCOMPARE(form.VerticalPosition(), 0);
    QCOMPARE(form.HorizontalPosition(), 0);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  // Both bars are tried without Ctrl, and the horizontal one also with it, to separate the bar
  // under the pointer from the bar that moves.
  void wheelOverAScrollBarScrollsByTheViewsRule_data() {
    QTest::addColumn<bool>("overHorizontalBar");
    QTest::addColumn<bool>("ctrl");
    QTest::newRow("vertical bar") << false << false;
    QTest::newRow("horizontal bar") << true << false;
    QTest::newRow("horizontal bar, Ctrl") << true << true;
  }
  void wheelOverAScrollBarScrollsByTheViewsRule() {
    QFETCH(bool, overHorizontalBar);
    QFETCH(bool, ctrl);
    TRunForm form;
    form.resize(800, 600);
    form.show();
    QScrollBar* bar = overHorizontalBar ? form.horizontalScrollBar() : form.verticalScrollBar();
    const QPointF at(5, 5);
    QWheelEvent turn(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                     ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the bar itself and not to the viewport, as happens when the pointer is over it;
    // QScrollBar's own wheel handling must not take effect.
    QApplication::sendEvent(bar, &turn);
    // One step of the default 0 is one pixel, on the bar the modifiers choose, not the one under
    // the pointer.
    QCOMPARE(form.VerticalPosition(), ctrl ? 0 : 1);
    QCOMPARE(form.HorizontalPosition(), ctrl ? 1 : 0);
    form.close();
  }

  void bannerAndCounterStandAtTheirPlacesInTheirColours() {
    // Colour settings hold red in the lowest byte, then green, then blue: 0x00FFFF is full red and
    // green, which makes yellow.
    Settings.ColorRunForm_Default = 0x00FFFF;    // yellow
    Settings.ColorLinia_DefObjectRis = 0x0000FF;  // red
    Settings.SizeFontAnimeFont = 30;  // the counter still stays 15 x 15
    Bank bank(3);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.resize(900, 700);
    form.StartRun(bank.net, unit, Request(5));
    form.show();
    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 1"));
    QTRY_COMPARE(form.PausedBeforeTakt(), 2);
    QTest::qWait(50);
    const QRect banner = form.BannerRect();
    QCOMPARE(banner.topLeft(), QPoint(16, 16));
    // Dereferenced without a fallback, so the counter has to exist by now; the pause before takt 2
    // has been reached.
    const QRect counter(*form.QueueCounterPlace(QString::fromStdString(bank.queue->Name)), QSize(15, 15));
    const QImage image = form.viewport()->grab().toImage();
    // Text pixels: red, or red blended into the yellow background.
    auto isText = [&](int x, int y) {
      // Yellow is (255, 255, 0) and red (255, 0, 0), so only green tells them apart. An even blend
      // has green near 128 and counts as text; a faint edge with green at 230 counts as
      // background.
      const QColor c = image.pixel(x, y);
      return c.red() > 200 && c.green() < 200 && c.blue() < 80;
    };
    int bannerLines[3] = {0, 0, 0};
    int counterText = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (!isText(x, y)) continue;
        // Tested before the banner because the two overlap; otherwise the counter's pixels would
        // be counted as banner text.
        if (counter.contains(x, y)) {  // the counter lies over the banner
          ++counterText;
        } else if (banner.contains(x, y)) {
          // Sorts a pixel into the upper, middle or lower third of the banner, one for each line.
          // In a banner 60 pixels high, row 19 gives 57/60 = 0, row 20 gives 1 and row 59 gives
          // 177/60 = 2.
          ++bannerLines[std::min(2, 3 * (y - banner.top()) / banner.height())];
        } else {
          QFAIL(qPrintable(QStringLiteral("text colour outside the banner and the counter at %1, %2").arg(x).arg(y)));
        }
      }
    }
    QVERIFY(bannerLines[0] > 0 && bannerLines[1] > 0 && bannerLines[2] > 0);
    QVERIFY(counterText > 0);
    // One pixel in from the lower right corner, where no text is expected, so the banner's plain
    // background shows.
    QCOMPARE(QColor(image.pixel(banner.right() - 1, banner.bottom() - 1)), QColor(Qt::yellow));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void bankExampleStepsOneTaktPerSpaceWithItsCountersAndTokens() {
    Settings.Start_Stat = true;
    Example bank("bank");
    FixedUnitSource unit(bank.lines);
    const QString statistics = TempPath(home_, QStringLiteral("bankexamplestat.txt"));
    QFile::remove(statistics);
    TRunForm form;
    RunRequest request = Request(12);
    request.statisticsPath = statistics.toStdString();
    form.StartRun(bank.net, unit, request);
    form.show();
    TimageS* queue = bank.Element("OVAL1");
    QVERIFY(queue != nullptr);
    for (int takt = 1; takt <= 6; ++takt) {
      WaitForPause(form);
      QCOMPARE(form.Run()->CurrentTakt(), takt - 1);  // nothing happens until Space
      QTest::keyClick(&form, Qt::Key_Space);
      QTRY_COMPARE(form.BannerLines().value(0), QStringLiteral("Осталось тактов: %1").arg(12 - takt));
      QCOMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: %1").arg(takt));
      QTRY_COMPARE(form.PausedBeforeTakt(), takt + 1);
      QTest::qWait(20);
      // Read while the run is paused, so the queue length does not change between the two reads.
      QCOMPARE(form.QueueCounterValue(QStringLiteral("OVAL1")).value_or(-1), queue->Tag);
      // The view reads the token layer once a frame; then every drawn token stands where the
      // token layer put it.
      QTest::qWait(50);
      // Held while the view's copy is compared with the layer, and released at the end of each
      // pass, before the next Space sets the run going.
      auto lock = form.Run()->Tokens().LockForReading();
      const TokenLayer& layer = form.Run()->Tokens();
      QCOMPARE(form.DrawnTokenCount(), layer.VisibleCount());
      // Tokens are numbered from 1. An invisible one must have no rectangle in the view, and a
      // visible one must stand at the layer's exact corner.
      for (int k = 1; k <= layer.TokenCount(); ++k) {
        const TFishkaImage* token = layer.Token(k);
        QCOMPARE(form.TokenRect(k).has_value(), token->Visible);
        if (token->Visible) QCOMPARE(form.TokenRect(k)->topLeft(), QPoint(token->Left, token->Top));
      }
    }
    // Without a drawn token the position checks above would have compared nothing.
    QVERIFY(form.DrawnTokenCount() > 0);
    WaitForPause(form);
    // F3 switches to continuous mode during the pause and Space then releases the run, so the
    // remaining six takts pass without further keys.
    QTest::keyClick(&form, Qt::Key_F3);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(form.BannerLines().value(1), QStringLiteral("Прошло: 12"));
    QVERIFY(QFile::exists(statistics));
  }

  void showMessageHoldsTheRunUntilOk() {
    Example generator("generator");
    FixedUnitSource unit(generator.lines);
    BoxAnswerer answerer(300);
    TRunForm form;
    int taktWhileShown = -1;
    // Differs from the other starting value, so the final comparison fails if no box was ever
    // held.
    int taktAfterWait = -2;
    answerer.beforeAnswer = [&] {
      // Further boxes may follow from the same run; only the first is measured.
      if (taktWhileShown != -1) return;
      taktWhileShown = form.Run()->CurrentTakt();
      QTest::qWait(100);  // the box is still up: the run must not go on
      taktAfterWait = form.Run()->CurrentTakt();
    };
    RunRequest request = Request(6);
    request.continuousAtStart = true;
    form.StartRun(generator.net, unit, request);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.answered.isEmpty(), 5000);
    QCOMPARE(answerer.answered.first(), QStringLiteral("Заявка"));
    QCOMPARE(taktAfterWait, taktWhileShown);
    // The generator's CIRCLE2 pauses the run (Stop_ped) and CIRCLE3 resumes it (Run_ned).
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
  }

  void expressionErrorIsShownAndTheViewStaysOpenUntilEsc() {
    Bank bank(0);
    // Ties the element's change handler to the procedure that the unit below defines with the same
    // heading.
    bank.hall->ProcNameOnChange = "Procedure CIRCLE1OnChange(NameComponent:TComponent);";
    // A minimal unit: Main is empty and the handler divides by zero, so the error can come only
    // from the handler.
    UnitText lines = {"Unit broken;",
                      "interface",
                      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                      "Procedure CIRCLE1OnChange(NameComponent:TComponent);",
                      "implementation",
                      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                      "{",
                      "};",
                      "Procedure CIRCLE1OnChange(NameComponent:TComponent);",
                      "{",
                      "Install_Znak := 7/0;",
                      "};",
                      "end."};
    FixedUnitSource unit(lines);
    TRunForm form;
    RunRequest request = Request(50);
    request.continuousAtStart = true;
    form.StartRun(bank.net, unit, request);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.RunEnded(), 5000);
    // Gives the view time to close if it were going to, as it does after a run that completes.
    QTest::qWait(100);
    QVERIFY(form.isVisible());  // stays open with the tokens where they stand
    QVERIFY(form.ErrorText().contains(QStringLiteral("CIRCLE1OnChange")));
    QVERIFY(form.DrawnTokenCount() > 0);
    QTest::keyClick(&form, Qt::Key_Space);  // the run is over: Space does nothing
    QVERIFY(form.isVisible());
    QTest::keyClick(&form, Qt::Key_F11);
    QTRY_VERIFY(!form.isVisible());
    // After an error the tokens are released on closing, not when the run ends.
    QCOMPARE(form.DrawnTokenCount(), 0);
  }

  void tokenNumbersAreDrawnOnlyWhenTheSettingIsOn_data() {
    QTest::addColumn<bool>("numbers");
    QTest::newRow("plain circles") << false;
    QTest::newRow("numbered") << true;
  }
  void tokenNumbersAreDrawnOnlyWhenTheSettingIsOn() {
    QFETCH(bool, numbers);
    Settings.Start_TextFishki = numbers;
    // Large enough for the number to lie in the upper left quarter and leave the centre uncovered.
    Settings.SizeFishka_Default = 40;
    // Both token colours are the same blue, so neither of them can add dark pixels to the count.
    Settings.ColorRun_FishkaBrus = 0xFF0000;  // blue
    Settings.ColorRun_FishkaLinia = 0xFF0000;
    Net net;
    TimageS* mark = AddElement(net, kMark, 20, 20);
    TimageS* place = AddElement(net, kCircle, 200, 200);
    AddArc(net, mark, place);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.resize(600, 500);
    form.StartRun(net, unit, Request(3));
    form.show();
    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(form.DrawnTokenCount(), 1);
    const QRect rect = *form.TokenRect(1);
    const QImage image = form.viewport()->grab().toImage();
    // The number "1" is drawn at the token's top-left in black over the blue circle: count the
    // dark pixels in the circle's upper left quarter.
    int dark = 0;
    // With size 40 this covers offsets 2 to 19 each way, 324 pixels. value() is the largest of
    // red, green and blue: 255 for the blue circle and 0 for black, so the limit of 60 picks out
    // the number.
    for (int y = rect.top() + 2; y < rect.top() + rect.height() / 2; ++y)
      for (int x = rect.left() + 2; x < rect.left() + rect.width() / 2; ++x)
        dark += QColor(image.pixel(x, y)).value() < 60;
    QCOMPARE(dark > 0, numbers);
    const QColor centre = image.pixel(rect.center());
    QCOMPARE(centre, QColor(0, 0, 255));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void tokenNumberStaysWithinItsSquare() {
    // The token's picture is size x size: a number wider or higher than a small token is cut.
    Settings.Start_TextFishki = true;
    // Six pixels are too few for the number at its normal size, so it has to be cut at the edges.
    Settings.SizeFishka_Default = 6;
    Net net;
    TimageS* mark = AddElement(net, kMark, 20, 20);
    TimageS* place = AddElement(net, kCircle, 200, 200);
    AddArc(net, mark, place);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.resize(600, 500);
    form.StartRun(net, unit, Request(3));
    form.show();
    WaitForPause(form);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(form.DrawnTokenCount(), 1);
    const QRect rect = *form.TokenRect(1);
    QCOMPARE(rect.size(), QSize(6, 6));
    const QImage image = form.viewport()->grab().toImage();
    // Taken 30 pixels beyond the lower right corner, outside the area scanned below, so the sample
    // cannot contain the token.
    const QColor background = image.pixel(rect.right() + 30, rect.bottom() + 30);
    // Scans 35 by 35 pixels, from 5 before the token's corner to 29 after it. The wider margin is
    // to the right and below, where an uncut number would run out.
    for (int y = rect.top() - 5; y < rect.top() + 30; ++y)
      for (int x = rect.left() - 5; x < rect.left() + 30; ++x)
        if (!rect.contains(x, y) && QColor(image.pixel(x, y)) != background)
          QFAIL(qPrintable(QStringLiteral("token drawn outside its square at %1, %2").arg(x).arg(y)));
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  void pictureFileThatDoesNotReadBackIsRefused() {
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.emf"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no picture in here");
    // Closed first so that the text is on disk when the view reads the file.
    file.close();
    TRunForm view;
    // Each case fails for its own reason: a file that holds no picture, a missing file and a
    // folder. LoadPicture returns the matching errno value and must leave the view without a
    // picture.
    const struct {
      QString path;
      int failure;
    } cases[] = {{damaged, EBADMSG}, {dir.filePath(QStringLiteral("none.emf")), ENOENT}, {dir.path(), EISDIR}};
    for (const auto& c : cases) {
      QCOMPARE(view.LoadPicture(c.path), c.failure);
      QVERIFY(!view.HasPicture());
    }
  }

  void viewIsBorderlessWithItsCaption() {
    TRunForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("RunForm"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form.horizontalScrollBar()->maximum() + form.viewport()->width(), 32000);
  }

 private:
  // PausedBeforeTakt() is above 0 only while the run waits, and names the takt that comes next.
  // Keys are sent after this so that Space meets a waiting run. A timeout marks the test as failed
  // but returns only from this helper, so the caller's next lines still run.
  static void WaitForPause(TRunForm& form) { QTRY_VERIFY(form.PausedBeforeTakt() > 0); }

  // A run that waits before takt 1. Tests that want continuous mode or a statistics file set those
  // fields on the result.
  static RunRequest Request(int takts) {
    RunRequest request;
    request.RunLength = takts;
    request.modelName = "bank";
    request.continuousAtStart = false;
    return request;
  }

  // The folder and the files in it are deleted with the test object, after the last test.
  QTemporaryDir home_;
};

// Creates the QApplication that the widgets need before the test object runs.
QTEST_MAIN(RunFormTest)
#include "tst_runform.moc"
