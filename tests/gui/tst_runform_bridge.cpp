// The hand-over between a run's thread and the GUI thread, without any window: what the run's
// calls leave for the view to paint, the message boxes that hold the run, the end of a run, and a
// bridge that goes away under a running model. scripts/sanitizers.sh runs this under
// ThreadSanitizer too.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "RunTestNets.h"
#include "app/RunBridge.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "script/ModelOpening.h"

using namespace kaldo;
using kaldo::test::ExamplePath;

namespace {

// An example model with its unit text.
struct Example {
  Net net;
  UnitText lines;
  explicit Example(const char* name) {
    NoProgress progress;
    const OpenedModel opened =
        OpenModelFiles(ExamplePath(name), net, progress);
    if (!opened.modelRead || opened.unitTextFound != UnitTextFound::Read) qFatal("example %s", name);
    lines = opened.unit;
  }
};

RunRequest Request(int takts, bool continuous = false) {
  RunRequest request;
  request.RunLength = takts;
  request.modelName = "bridge";
  request.continuousAtStart = continuous;
  return request;
}

// What the bridge told the view, as the view would gather it.
struct Told {
  explicit Told(RunBridge& bridge) {
    QObject::connect(&bridge, &RunBridge::contentChanged, [this](const QRect& rect) { dirty.append(rect); });
    QObject::connect(&bridge, &RunBridge::everythingChanged, [this] { ++everything; });
    QObject::connect(&bridge, &RunBridge::progressChanged, [this] { ++progress; });
    QObject::connect(&bridge, &RunBridge::runEnded, [this] { ++ended; });
  }
  bool Covers(const QRect& rect) const {
    if (everything > 0) return true;
    for (const QRect& d : dirty)
      if (d.contains(rect)) return true;
    return false;
  }
  QList<QRect> dirty;
  int everything = 0;
  int progress = 0;
  int ended = 0;
};

}  // namespace

class RunBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    SetClock(std::make_shared<FixedClock>(1000));
  }
  void init() { Settings = DefaultSettings(); }

  // Each resume is one takt; afterwards the bridge holds the banner's lines, the queue's
  // counter and every token where the token layer put it, and it has asked for every place a
  // token left or reached to be painted.
  void eachTaktLeavesWhatTheViewPaints() {
    Example bank("bank");
    FixedUnitSource unit(bank.lines);
    RunBridge bridge;
    Told told(bridge);
    bridge.Start(bank.net, unit, Request(8));
    const TimageS* queue = FindElement(bank.net, "OVAL1");
    QVERIFY(queue != nullptr);
    QTRY_COMPARE(bridge.PausedBeforeTakt(), 1);
    QVERIFY(bridge.ProgressLines().isEmpty());
    QCOMPARE(bridge.QueueCounters().size(), std::size_t{1});
    const RunBridge::QueueCounter& counter = bridge.QueueCounters().at("OVAL1");
    const TPoint place = QueueCounterPlace(*queue, Settings.SizeFishka_Default);
    QCOMPARE(counter.place, QPoint(place.x, place.y));
    QVERIFY(told.Covers(counter.Rect()));

    for (int takt = 1; takt <= 5; ++takt) {
      told.dirty.clear();
      told.everything = 0;
      bridge.Resume();
      QTRY_COMPARE(bridge.PausedBeforeTakt(), takt + 1);
      QCOMPARE(bridge.ProgressLines(), (QStringList{QStringLiteral("Осталось тактов: %1").arg(8 - takt),
                                                    QStringLiteral("Прошло: %1").arg(takt)}));
      QCOMPARE(told.progress, takt);
      QCOMPARE(bridge.QueueCounters().at("OVAL1").value, queue->Tag);
      // The tokens are read at most once a frame after the run changed them; the run waits
      // now, so the bridge comes to hold each token as the layer has it.
      TokenLayer& layer = bridge.Run()->Tokens();
      auto drawnAsInLayer = [&] {
        auto lock = layer.LockForReading();
        if (bridge.Tokens().size() != static_cast<std::size_t>(layer.TokenCount())) return false;
        for (int k = 1; k <= layer.TokenCount(); ++k) {
          const TFishkaImage* token = layer.Token(k);
          const RunBridge::DrawnToken& drawn = bridge.Tokens()[static_cast<std::size_t>(k - 1)];
          if (drawn.visible != token->Visible) return false;
          if (token->Visible && drawn.rect.topLeft() != QPoint(token->Left, token->Top)) return false;
        }
        return true;
      };
      QTRY_VERIFY(drawnAsInLayer());
      auto lock = layer.LockForReading();
      QCOMPARE(bridge.DrawnTokenCount(), layer.VisibleCount());
      int stacked = 0;
      for (const auto& [corner, count] : bridge.Stacks()) stacked += count;
      QCOMPARE(stacked, layer.VisibleCount());
      for (int k = 1; k <= layer.TokenCount(); ++k) {
        const TFishkaImage* token = layer.Token(k);
        const RunBridge::DrawnToken& drawn = bridge.Tokens()[static_cast<std::size_t>(k - 1)];
        // Every token that moved in this takt had its new place painted.
        if (token->Visible && token->TaktProc == takt) QVERIFY2(told.Covers(drawn.rect), qPrintable(QString::number(k)));
      }
    }
    QVERIFY(bridge.DrawnTokenCount() > 0);

    bridge.Stop();
    QTRY_COMPARE(told.ended, 1);
    QVERIFY(bridge.Finished());
    QCOMPARE(bridge.End(), RunEnd::Stopped);
    QVERIFY(!bridge.Going());
    QVERIFY(!bridge.Release().has_value());
    QVERIFY(bridge.Run() == nullptr);
    QVERIFY(bridge.QueueCounters().empty());
    QVERIFY(bridge.Tokens().empty());
    QCOMPARE(bridge.DrawnTokenCount(), 0);
  }

  // A ShowMessage box is the view's, shown while the run waits for it.
  void messageBoxHoldsTheRunUntilItsReceiverReturns() {
    Example generator("generator");
    FixedUnitSource unit(generator.lines);
    RunBridge bridge;
    QStringList texts;
    int taktWhileShown = -1;
    int taktAfterWait = -2;
    connect(&bridge, &RunBridge::boxWanted, this, [&](const QString& text, bool warning) {
      QVERIFY(!warning);
      texts << text;
      if (texts.size() > 1) return;
      taktWhileShown = bridge.Run()->CurrentTakt();
      QTest::qWait(100);  // the box is still up: the run must not go on
      taktAfterWait = bridge.Run()->CurrentTakt();
    });
    bridge.Start(generator.net, unit, Request(6, true));
    QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty(), 5000);
    QCOMPARE(texts.first(), QStringLiteral("Заявка"));
    QCOMPARE(taktAfterWait, taktWhileShown);
    QVERIFY(!bridge.Finished());
    bridge.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(bridge.Finished(), 10000);
    QVERIFY(!bridge.Release().has_value());
  }

  // The guard's warning of a model without marking elements ends the run at once.
  void modelWithoutMarksIsWarnedAboutAndEnds() {
    Net net;
    const std::string name = net.NextName(kCircle);
    net.CreateElement(name, 10, 10, true, false);
    FixedUnitSource unit(UnitTemplate());
    RunBridge bridge;
    Told told(bridge);
    QStringList warnings;
    connect(&bridge, &RunBridge::boxWanted, this, [&](const QString& text, bool warning) {
      if (warning) warnings << text;
    });
    bridge.Start(net, unit, Request(3));
    QTRY_COMPARE(told.ended, 1);
    QCOMPARE(warnings, QStringList{QStringLiteral("Not aktual parametr")});
    QCOMPARE(bridge.End(), RunEnd::NoMarks);
    bridge.Release();
  }

  // An expression error ends the run with its text; the view's keys then do nothing.
  void expressionErrorEndsTheRunWithItsText() {
    Example bank("bank");
    TimageS* desk = FindElement(bank.net, "CIRCLE1");
    QVERIFY(desk != nullptr);
    desk->ProcNameOnChange = "Procedure CIRCLE1OnChange(NameComponent:TComponent);";
    FixedUnitSource unit(UnitText{"Unit broken;", "interface",
                                  "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                                  "Procedure CIRCLE1OnChange(NameComponent:TComponent);", "implementation",
                                  "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{", "};",
                                  "Procedure CIRCLE1OnChange(NameComponent:TComponent);", "{",
                                  "Install_Znak := 7/0;", "};", "end."});
    RunBridge bridge;
    Told told(bridge);
    bridge.Start(bank.net, unit, Request(50, true));
    QTRY_VERIFY_WITH_TIMEOUT(told.ended == 1, 5000);
    QCOMPARE(bridge.End(), RunEnd::ExpressionError);
    QVERIFY(bridge.ErrorText().startsWith(QStringLiteral("Моделирование остановлено: ")));
    QVERIFY(bridge.ErrorText().contains(QStringLiteral("CIRCLE1OnChange")));
    QVERIFY(told.everything > 0);  // the text is painted over the view
    bridge.Resume();
    bridge.ToggleContinuousRun();
    bridge.Stop();
    QCOMPARE(bridge.PausedBeforeTakt(), 0);
    QVERIFY(!bridge.Release().has_value());
    QVERIFY(bridge.ErrorText().isEmpty());
  }

  // The statistics file is written when the run is released; its failure is given back.
  void statisticsFileFailureComesBackFromRelease() {
    Settings.Start_Stat = true;
    Example bank("bank");
    FixedUnitSource unit(bank.lines);
    const QString folder = home_.filePath(QStringLiteral("stat-folder"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    RunRequest request = Request(2, true);
    request.statisticsPath = folder.toStdString();  // a folder where the file should go
    RunBridge bridge;
    bridge.Start(bank.net, unit, request);
    QTRY_VERIFY_WITH_TIMEOUT(bridge.Finished(), 5000);
    QCOMPARE(bridge.End(), RunEnd::Completed);
    const std::optional<std::string> error = bridge.Release();
    QVERIFY(error.has_value());
    QVERIFY(QString::fromStdString(Cp1251ToUtf8(*error)).contains(QStringLiteral("stat-folder")));
  }

  // A bridge destroyed under a running model waits for the run, which is stopped, and serves
  // its calls without passing any of them on.
  void bridgeGoneUnderARunningModelLetsTheRunEndFirst() {
    Example generator("generator");
    FixedUnitSource unit(generator.lines);
    auto bridge = std::make_unique<RunBridge>();
    int boxes = 0;
    int boxesBeforeGoing = -1;
    connect(bridge.get(), &RunBridge::boxWanted, this, [&] {
      // Going away while the run is going on and will ask for more boxes.
      if (++boxes > 1) return;
      QTimer::singleShot(0, this, [&] {
        boxesBeforeGoing = boxes;
        bridge.reset();
      });
    });
    bridge->Start(generator.net, unit, Request(2000000000, true));
    QTRY_VERIFY_WITH_TIMEOUT(boxesBeforeGoing > 0 && bridge == nullptr, 10000);
    QCOMPARE(boxes, boxesBeforeGoing);
  }

 private:
  QTemporaryDir home_;
};

QTEST_GUILESS_MAIN(RunBridgeTest)
#include "tst_runform_bridge.moc"
