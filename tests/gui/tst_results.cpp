// The results window on real runs of the program's windows: it opens when a run's view closes
// (however the run ended) while ResultsAtEnd is on, from "Старт" > "Результаты прогона" always;
// its table holds the numbers kaldo-cli --summary writes for the same run, sorts by a column's
// numbers, and exports the core's CSV pair; its plots hold the run's series. With
// KALDO_SCREENSHOTS set it also makes the picture for docs/screenshots.
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QtTest>
#include <sstream>

#include "ShellTestSupport.h"
#include "app/MainWindow.h"
#include "app/ResultsWindow.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/ScriptEditor.h"
#include "app/SetupForm.h"
#include "editor/WorkArea.h"
#include "model/FileRead.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "simulation/MeasuresFiles.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

TGlavNa1* Main() { return App().MainWindow(); }

std::string ReadAll(const QString& path) {
  std::string bytes;
  ReadFileBytes(QFile::encodeName(path).toStdString(), bytes);
  return bytes;
}

// A run through the Run command: the dialog gets the takts and OK; once the run waits before its
// first takt, F3 and Space in the view run it to its end, or `inView` acts instead; a view still
// open after the run (an expression error) is closed with Esc, and so is a view that is still
// open long after (a test whose steps failed), so that nothing waits for ever.
void RunThroughTheDialog(int takts, std::function<void(TRunForm&)> inView = {}) {
  TRunForm& view = *App().RunView();
  bool acted = false;
  QElapsedTimer sinceShown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &view, [&] {
    if (!view.isVisible()) return;
    if (!sinceShown.isValid()) sinceShown.start();
    if (!acted && view.PausedBeforeTakt() == 1) {
      acted = true;
      if (inView) {
        inView(view);
      } else {
        QTest::keyClick(&view, Qt::Key_F3);
        QTest::keyClick(&view, Qt::Key_Space);
      }
    } else if ((acted && view.RunEnded()) || sinceShown.elapsed() > 30000) {
      QTest::keyClick(&view, Qt::Key_Escape);
    }
  });
  poll.start(10);
  ModalCatcher catcher;
  catcher.handler = [&](QWidget* modal) {
    auto* dialog = qobject_cast<TOKBottomDlg*>(modal);
    if (dialog == nullptr || view.isVisible()) return;
    dialog->Edit1->setText(QString::number(takts));
    dialog->OKBtn->click();  // returns once the view has closed
  };
  Main()->RunCommand();  // returns once the dialog has closed
  QVERIFY(!App().RunLengthDialog()->isVisible() && !view.isVisible());
  QVERIFY2(sinceShown.elapsed() <= 30000, "the run's view had to be closed");
}

// A table cell's text, the row found by the element's name.
QString Cell(ResultsWindow& w, const QString& element, int column) {
  QAbstractItemModel* model = w.Table->model();
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->index(row, 0).data().toString() == element) return model->index(row, column).data().toString();
  return QStringLiteral("(no row %1)").arg(element);
}

QStringList CsvFields(const std::string& line) {
  QString text = QString::fromStdString(line);
  text.remove(QLatin1Char('\r'));
  return text.split(QLatin1Char(','));
}

}  // namespace

class ResultsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    SetClock(std::make_shared<FixedClock>(1000));
  }

  void init() {
    CreateProgramWindows(QStringLiteral(KALDO_EXAMPLES "/bank.ALF"));
    Main()->show();
    Settings.Extensions.ResultsAtEnd = true;
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
    QFile::remove(home_.filePath(QStringLiteral("tevan.ini")));
  }

  // The window opens when the view closes, and every cell of its table is the text kaldo-cli
  // --summary writes for the same run (the kind is said in words).
  void runEndShowsTheNumbersTheCommandLineGives() {
    QVERIFY(!Main()->ResultsItem->isEnabled());
    // 100 takts: the run whose measures the README shows.
    RunThroughTheDialog(100);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    ResultsWindow& w = *App().ResultsView();
    QCOMPARE(w.Results().takts, 100);
    QVERIFY(Main()->ResultsItem->isEnabled());

    const QString csv = home_.filePath(QStringLiteral("bank.csv"));
    QCOMPARE(QProcess::execute(QStringLiteral(KALDO_CLI),
                               {QStringLiteral("run"), QStringLiteral(KALDO_EXAMPLES "/bank.ALF"),
                                QStringLiteral("--takts"), QStringLiteral("100"), QStringLiteral("--summary"), csv}),
             0);
    const std::string table = ReadAll(csv);
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    int rows = 0;
    while (std::getline(lines, line)) {
      const QStringList fields = CsvFields(line);
      for (int c = 2; c < fields.size(); ++c) QCOMPARE(Cell(w, fields[0], c), fields[c]);
      ++rows;
    }
    QCOMPARE(rows, w.Table->model()->rowCount());
    // The run's own measures are in the summary line as the run CSV has them.
    const QStringList run = CsvFields(ReadAll(home_.filePath(QStringLiteral("bank.run.csv"))).substr(
        ReadAll(home_.filePath(QStringLiteral("bank.run.csv"))).find('\n') + 1));
    for (int c : {3, 4, 5, 6, 9}) QVERIFY2(w.Summary->text().contains(run[c]), qPrintable(run[c]));
    QVERIFY(w.Summary->text().contains(QStringLiteral("прогон завершён")));
    QCOMPARE(Cell(w, QStringLiteral("OVAL1"), 1), QStringLiteral("очередь"));
  }

  void plotsHoldTheRunsSeries() {
    RunThroughTheDialog(12);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    ResultsWindow& w = *App().ResultsView();
    const QList<QAbstractSeries*> queues = w.QueueChart->chart()->series();
    QCOMPARE(queues.size(), 1);
    auto* queue = qobject_cast<QLineSeries*>(queues[0]);
    QVERIFY(queue);
    QCOMPARE(queue->name(), QStringLiteral("OVAL1"));
    QCOMPARE(queue->count(), 13);  // takt ends 0 .. 12
    QCOMPARE(queue->at(2), QPointF(2, 2));
    QCOMPARE(queue->at(12), QPointF(12, 3));
    auto* inNet = qobject_cast<QLineSeries*>(w.InNetChart->chart()->series().value(0));
    QVERIFY(inNet);
    QCOMPARE(inNet->at(12), QPointF(12, 4));
    auto* bars = qobject_cast<QBarSeries*>(w.SojournChart->chart()->series().value(0));
    QVERIFY(bars && bars->count() == 1);
    QCOMPARE(bars->barSets()[0]->count(), 1);      // every client stays 4 takts
    QCOMPARE(bars->barSets()[0]->at(0), 8.0);      // clients 1 .. 8 have left
  }

  // Esc in the middle of a run stops it: the window opens with the takts done.
  void aStoppedRunShowsItsResultsToo() {
    RunThroughTheDialog(100, [](TRunForm& view) {
      // Space runs one takt; the run then waits before the next one.
      for (int takt = 1; takt <= 5; ++takt) {
        QTRY_COMPARE_WITH_TIMEOUT(view.PausedBeforeTakt(), takt, 20000);
        QTest::keyClick(&view, Qt::Key_Space);
      }
      QTRY_COMPARE_WITH_TIMEOUT(view.PausedBeforeTakt(), 6, 20000);
      QTest::keyClick(&view, Qt::Key_Escape);
    });
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    QCOMPARE(App().ResultsView()->Results().takts, 5);
    QCOMPARE(App().ResultsView()->Results().end, RunEnd::Stopped);
    QVERIFY(App().ResultsView()->Summary->text().contains(QStringLiteral("5 из 100 тактов, прогон остановлен")));
  }

  // After an expression error the view stays open until Esc; the window then shows the measures
  // of the takts completed before the failing one.
  void anExpressionErrorShowsTheMeasuresUpToTheLastCompletedTakt() {
    App().Editor()->SetLines({"Unit bank;", "interface", "implementation",
                              "Procedure CIRCLE1(NameComponent:TComponent);", "{", "Install_Znak := 1/0;", "};",
                              "end."});
    for (const NetObject& object : App().WorkArea()->Model().NetList())
      if (auto* e = std::get_if<TimageS*>(&object); e && (*e)->Name == "CIRCLE1")
        (*e)->ProcNameOnChange = "Procedure CIRCLE1(NameComponent:TComponent);";
    RunThroughTheDialog(9);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    const RunResults& r = App().ResultsView()->Results();
    QCOMPARE(r.end, RunEnd::ExpressionError);
    QCOMPARE(r.takts, 3);  // the first client reaches CIRCLE1 in takt 4
    QCOMPARE(r.created, 3LL);
    QVERIFY(App().ResultsView()->Summary->text().contains(QStringLiteral("последнего завершённого такта (3)")));
  }

  void settingOffKeepsTheWindowClosedUntilAskedFor() {
    Settings.Extensions.ResultsAtEnd = false;
    RunThroughTheDialog(5);
    QTest::qWait(50);
    QVERIFY(!App().ResultsView() || !App().ResultsView()->isVisible());
    QVERIFY(Main()->ResultsItem->isEnabled());
    Main()->ResultsItem->trigger();
    QVERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    QCOMPARE(App().ResultsView()->Results().takts, 5);
    // An open window follows the next run whatever the setting.
    RunThroughTheDialog(7);
    QTRY_COMPARE(App().ResultsView()->Results().takts, 7);
  }

  void settingsDialogOffersTheSetting() {
    TSetupForm& dialog = *App().SetupDialog();
    for (const bool on : {false, true}) {
      Settings.Extensions.ResultsAtEnd = on;
      dialog.show();
      QCOMPARE(dialog.ResultsAtEndBox->isChecked(), on);
      QCOMPARE(dialog.ResultsAtEndBox->text(), QStringLiteral("Показывать результаты после прогона"));
      dialog.ResultsAtEndBox->click();
      QVERIFY(dialog.ApplyClick());
      QCOMPARE(Settings.Extensions.ResultsAtEnd, !on);
    }
  }

  void tableSortsByTheColumnsNumbers() {
    RunThroughTheDialog(10);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    ResultsWindow& w = *App().ResultsView();
    QAbstractItemModel* model = w.Table->model();
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("CIRCLE1"));  // the net's order first
    // "Прохождений": the generator's 10 before the teller's 7 and the sink's 6; elements
    // without the column after them (descending) or before them (ascending).
    const int passages = 13;
    QCOMPARE(model->headerData(passages, Qt::Horizontal).toString(), QStringLiteral("Прохождений"));
    QHeaderView* header = w.Table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(passages) + header->sectionSize(passages) / 2, 5));
    QCOMPARE(header->sortIndicatorSection(), passages);
    w.Table->sortByColumn(passages, Qt::DescendingOrder);
    QStringList order;
    for (int row = 0; row < 3; ++row) order << model->index(row, passages).data().toString();
    QCOMPARE(order, (QStringList{QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("6")}));
    w.Table->sortByColumn(6, Qt::AscendingOrder);  // mean tokens present
    QCOMPARE(model->index(model->rowCount() - 1, 0).data().toString(), QStringLiteral("OVAL1"));
  }

  void exportWritesTheCoreCsvPair() {
    RunThroughTheDialog(6);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    ResultsWindow& w = *App().ResultsView();
    QCOMPARE(w.ExportCsv(home_.filePath(QStringLiteral("out"))), QString());
    QCOMPARE(ReadAll(home_.filePath(QStringLiteral("out.csv"))), ElementMeasuresCsv(w.Results()));
    QCOMPARE(ReadAll(home_.filePath(QStringLiteral("out.run.csv"))), RunMeasuresCsv(w.Results()));
    // A target that is no file is refused with its reason, and stays.
    QVERIFY(QDir(home_.path()).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(w.ExportCsv(home_.filePath(QStringLiteral("folder.csv"))).contains(QStringLiteral("это папка, а не файл")));
    QVERIFY(QFileInfo(home_.filePath(QStringLiteral("folder.csv"))).isDir());
    // The button asks where.
    ModalCatcher catcher;
    catcher.handler = [this](QWidget* modal) {
      AnswerFileDialogWith(modal, home_.filePath(QStringLiteral("clicked.csv")));
    };
    w.ExportButton->click();
    QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("QFileDialog")});
    QCOMPARE(ReadAll(home_.filePath(QStringLiteral("clicked.csv"))), ElementMeasuresCsv(w.Results()));
    QVERIFY(QFileInfo::exists(home_.filePath(QStringLiteral("clicked.run.csv"))));
  }

  void screenshot() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the picture");
    RunThroughTheDialog(60);
    QTRY_VERIFY(App().ResultsView() && App().ResultsView()->isVisible());
    ResultsWindow& w = *App().ResultsView();
    w.resize(1580, 860);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(200);
    QVERIFY(w.grab().save(folder + QStringLiteral("/results-window.png")));
  }

 private:
  QTemporaryDir home_;
};

QTEST_MAIN(ResultsTest)
#include "tst_results.moc"
