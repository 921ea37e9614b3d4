// The experiment dialog on the program's windows: "Старт" > "Эксперимент…" opens it for the open
// model; the fields are typed and the buttons clicked. Its runs are those the core makes of the
// model as the windows hold it (the bank with a random generator put in only in memory), its
// table the core's summary cell for cell, its plot the means and intervals of that summary; a
// cancel or a close keeps the finished runs, the export writes the core's files (those kaldo-cli
// experiment writes for the same experiment), bad fields get their message. With KALDO_SCREENSHOTS set it also makes the picture for docs/screenshots.
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/ExperimentChart.h"
#include "app/ExperimentDialog.h"
#include "app/MainWindow.h"
#include "app/MeasureCaptions.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/FileRead.h"
#include "model/ModelQueries.h"
#include "simulation/ExperimentSetup.h"
#include "simulation/MeasuresFiles.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

TGlavNa1* Main() { return App().MainWindow(); }

constexpr int kLongWait = 120000;

std::string ReadAll(const QString& path) {
  std::string bytes;
  ReadFileBytes(QFile::encodeName(path).toStdString(), bytes);
  return bytes;
}

// The bank's generator draws the time to the next client (0, 1 or 2 takts) at every reading, so
// replications differ; the procedure is in the windows only, never saved.
void GiveTheBankARandomGenerator() {
  const std::string header = "Procedure PEREXOD3OnChange(NameComponent:TComponent);";
  App().Editor()->SetLines({"Unit bank;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                            header, "implementation", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
                            "{", "};", header, "{", "Install_Parametr := rnd(3);", "};", "end."});
  TimageS* generator = FindElement(App().WorkArea()->Model(), "PEREXOD3");
  QVERIFY(generator);
  generator->ProcNameOnChange = header;
}

ExperimentDialog& OpenDialog() {
  Main()->ExperimentItem->trigger();
  ExperimentDialog* dialog = App().Experiments();
  if (dialog == nullptr) qFatal("no experiment dialog");
  return *dialog;
}

// Replaces a field's text with typed keys.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(edit, c.toLatin1());
    } else {  // Cyrillic letters: no key code of their own
      QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

struct Fields {
  QString replications = QStringLiteral("4");
  QString takts = QStringLiteral("40");
  QString firstClock = QStringLiteral("1000");
  QString element = QStringLiteral("PEREXOD1");
  QString values = QStringLiteral("1, 2, 3");
  int jobs = 3;
};

void Fill(ExperimentDialog& d, const Fields& f) {
  Type(d.ReplicationsEdit, f.replications);
  Type(d.TaktsEdit, f.takts);
  Type(d.FirstClockEdit, f.firstClock);
  d.JobsBox->setValue(f.jobs);
  d.ElementBox->setCurrentIndex(d.ElementBox->findText(f.element));
  d.FieldBox->setCurrentIndex(0);
  if (!f.element.isEmpty() && d.ElementBox->currentText() != f.element) qFatal("no element to sweep");
  Type(d.ValuesEdit, f.values);
}

void ClickStart(ExperimentDialog& d) { QTest::mouseClick(d.StartButton, Qt::LeftButton); }

void WaitForTheEnd(ExperimentDialog& d) {
  QTRY_COMPARE_WITH_TIMEOUT(d.CurrentState(), ExperimentDialog::State::Ended, kLongWait);
}

// The same experiment carried out by the core alone, one run after another.
RunsTable CoreRuns(const Fields& f) {
  Experiment e;
  e.replications = f.replications.toInt();
  e.takts = f.takts.toInt();
  e.firstClock = f.firstClock.toLongLong();
  e.clockStep = DefaultClockStep(e.replications);
  SweepAxis axis;
  axis.key = f.element.toStdString() + ".Parametr";
  axis.element = f.element.toStdString();
  for (const QString& v : f.values.split(QLatin1Char(','))) axis.values.push_back(v.trimmed().toStdString());
  e.sweep.push_back(axis);
  ExperimentSetup setup;
  const std::string error = setup.Make(e, App().WorkArea()->Model(), App().Editor()->CurrentLines(), "", "bank");
  if (!error.empty()) qFatal("%s", error.c_str());
  std::vector<RunRecord> records;
  for (std::size_t n = 1; n <= setup.Plan().RunCount(); ++n) records.push_back(setup.Run(n));
  return MakeRunsTable(setup, records);
}

std::size_t MeasureIndex(const ExperimentSummary& s, const std::string& key) {
  for (std::size_t i = 0; i < s.measures.size(); ++i)
    if (s.measures[i] == key) return i;
  qFatal("no measure %s", key.c_str());
}

// An experiment long enough to be caught while it runs.
Fields LongExperiment() {
  Fields f;
  f.replications = QStringLiteral("400");
  f.takts = QStringLiteral("3000");
  f.values = QStringLiteral("2");
  f.jobs = 2;
  return f;
}

}  // namespace

class ExperimentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
  }

  void init() {
    CreateProgramWindows(QStringLiteral(KALDO_EXAMPLES "/bank.ALF"));
    Main()->show();
    GiveTheBankARandomGenerator();
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  void menuOpensTheDialogForTheOpenModel() {
    emit Main()->StartMenu->aboutToShow();
    QVERIFY(Main()->ExperimentItem->isEnabled());
    ExperimentDialog& d = OpenDialog();
    QVERIFY(d.isVisible());
    QCOMPARE(d.windowTitle(), QStringLiteral("Эксперимент — bank"));
    QStringList elements;
    for (int i = 0; i < d.ElementBox->count(); ++i) elements << d.ElementBox->itemText(i);
    QCOMPARE(elements.first(), QStringLiteral("(без перебора)"));
    for (const char* name : {"MARK1", "PEREXOD1", "PEREXOD2", "PEREXOD3", "OVAL1", "CIRCLE1"})
      QVERIFY2(elements.contains(QString::fromLatin1(name)), name);
    QVERIFY(d.ElementBox->currentText().startsWith(QStringLiteral("PEREXOD")));  // a transition's delay first
    QCOMPARE(d.SettingsLabel->text(), QStringLiteral("встроенные (по умолчанию), не файл настроек программы"));
    QVERIFY(d.StartButton->isEnabled() && !d.CancelButton->isEnabled() && !d.ExportButton->isEnabled());
    QVERIFY(!d.DefaultSettingsButton->isEnabled());  // the built-in settings already
    // No sweep: the field and its values are not asked for.
    d.ElementBox->setCurrentIndex(0);
    QVERIFY(!d.FieldBox->isEnabled() && !d.ValuesEdit->isEnabled());
  }

  // Every cell of the table is the text of the core's summary.csv for the same experiment run
  // one run at a time by the core alone: the jobs change nothing, and the model run is the one
  // in the windows (its random generator was never saved).
  void runsShowTheSummaryTheCoreGives() {
    ExperimentDialog& d = OpenDialog();
    const Fields f;
    Fill(d, f);
    ClickStart(d);
    QVERIFY(!d.StartButton->isEnabled());
    WaitForTheEnd(d);
    QCOMPARE(d.Progress->maximum(), 12);
    QCOMPARE(d.Progress->value(), 12);
    QVERIFY2(d.StateLabel->text().startsWith(QStringLiteral("Эксперимент закончен за ")) &&
                 d.StateLabel->text().contains(QStringLiteral(": прогонов 12.")),
             qPrintable(d.StateLabel->text()));
    QVERIFY(d.ExportButton->isEnabled() && d.StartButton->isEnabled() && !d.CancelButton->isEnabled());

    const RunsTable core = CoreRuns(f);
    QCOMPARE(d.Runs().columns, core.columns);
    QCOMPARE(d.Runs().rows, core.rows);
    ExperimentSummary summary;
    QCOMPARE(Summarise(core, summary), std::string());
    RunsTable csv;  // summary.csv read back as a table
    QCOMPARE(ReadRunsCsv(SummaryCsv(summary), csv), std::string());
    QAbstractItemModel* table = d.Table->model();
    QCOMPARE(table->rowCount(), static_cast<int>(csv.rows.size()));
    QCOMPARE(table->columnCount(), static_cast<int>(csv.columns.size()));
    QCOMPARE(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("PEREXOD1.Parametr"));
    QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Прогонов"));
    for (int r = 0; r < table->rowCount(); ++r)
      for (int c = 0; c < table->columnCount(); ++c)
        QCOMPARE(table->index(r, c).data(Qt::UserRole).toString().toStdString(), csv.rows[r][c]);
    // The measure in words, its column name in the hint.
    const int row = static_cast<int>(MeasureIndex(summary, "OVAL1.queue_mean"));
    QCOMPARE(table->index(row, 2).data().toString(), QStringLiteral("OVAL1: очередь в среднем"));
    QCOMPARE(table->index(row, 2).data(Qt::ToolTipRole).toString(),
             QStringLiteral("OVAL1: очередь в среднем\nOVAL1.queue_mean"));
    QCOMPARE(table->index(0, 2).data().toString(), QStringLiteral("Фишек создано"));
    // The replications differ: the random generator of the windows' unit text ran.
    QVERIFY(summary.points[0].measures[MeasureIndex(summary, "created")].stddev.value_or(0) > 0);
  }

  // The plot shows the chosen measure's mean at every swept value with its interval; a click on
  // a row of the table plots that row's measure.
  void plotHoldsTheMeansAndIntervals() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, Fields());
    ClickStart(d);
    WaitForTheEnd(d);
    const ExperimentSummary& s = d.Summary();
    QCOMPARE(d.MeasureBox->currentData().toString(), QStringLiteral("OVAL1.queue_mean"));  // the queue first
    const auto check = [&](const std::string& key) {
      const std::size_t m = MeasureIndex(s, key);
      QChart* chart = d.Chart->chart();
      QCOMPARE(chart->title(), MeasureCaption(key));
      const QList<QAbstractSeries*> series = chart->series();
      auto* means = qobject_cast<QLineSeries*>(series.value(0));
      QVERIFY(means && means->name() == kMeanSeriesName);
      QCOMPARE(means->count(), 3);
      int bars = 0;
      for (int p = 0; p < 3; ++p) {
        const MeasureSummary& ms = s.points[p].measures[m];
        QCOMPARE(means->at(p), QPointF(p + 1, ms.mean));  // x: the teller's delay 1, 2, 3
        if (!ms.low) continue;
        auto* bar = qobject_cast<QLineSeries*>(series.value(1 + bars++));
        QVERIFY(bar && bar->name() == kIntervalSeriesName);
        QCOMPARE(bar->at(2), QPointF(p + 1, *ms.low));
        QCOMPARE(bar->at(3), QPointF(p + 1, *ms.high));
      }
      QCOMPARE(series.size(), 1 + bars);
      QVERIFY(bars > 0);
    };
    check("OVAL1.queue_mean");
    // A click on the row of another measure of point 2.
    const int row = static_cast<int>(s.measures.size() + MeasureIndex(s, "in_net_mean"));
    d.Table->scrollTo(d.Table->model()->index(row, 0));
    QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {},
                      d.Table->visualRect(d.Table->model()->index(row, 2)).center());
    QCOMPARE(d.MeasureBox->currentData().toString(), QStringLiteral("in_net_mean"));
    check("in_net_mean");
    // A measure chosen above the plot: the table's current row follows, on the same point.
    d.MeasureBox->setFocus();
    QTest::keyClick(d.MeasureBox, Qt::Key_Home);
    QCOMPARE(d.MeasureBox->currentData().toString(), QStringLiteral("created"));
    check("created");
    QCOMPARE(d.Table->currentIndex().row(), static_cast<int>(s.measures.size()));
  }

  void cancelKeepsTheFinishedRuns() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, LongExperiment());
    ClickStart(d);
    QTRY_VERIFY_WITH_TIMEOUT(d.Progress->value() >= 2, kLongWait);
    QVERIFY(d.CancelButton->isEnabled());
    QVERIFY(d.StateLabel->text().startsWith(QStringLiteral("Прогоны: ")));
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    WaitForTheEnd(d);
    const std::size_t kept = d.Runs().rows.size();
    QVERIFY(kept >= 2 && kept < 400);
    QVERIFY2(d.StateLabel->text().contains(QStringLiteral(": закончено прогонов %1 из 400, сводка — по ним.").arg(kept)),
             qPrintable(d.StateLabel->text()));
    // Only runs carried to their end are kept, and they make the summary.
    const auto end = std::find(d.Runs().columns.begin(), d.Runs().columns.end(), "end") - d.Runs().columns.begin();
    for (const auto& row : d.Runs().rows) QCOMPARE(row[end], std::string("completed"));
    QCOMPARE(d.Summary().points.size(), std::size_t{1});
    QCOMPARE(d.Summary().points[0].n, kept);
    QVERIFY(d.Table->model()->rowCount() > 0);
    QVERIFY(d.ExportButton->isEnabled());
  }

  // Closing the dialog stops the runs; what was finished is there when it opens again.
  void closingWhileRunningCancels() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, LongExperiment());
    ClickStart(d);
    QTRY_VERIFY_WITH_TIMEOUT(d.Progress->value() >= 1, kLongWait);
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.CurrentState(), ExperimentDialog::State::Ended);
    const std::size_t kept = d.Runs().rows.size();
    QVERIFY(kept >= 1 && kept < 400);
    ExperimentDialog& again = OpenDialog();
    QCOMPARE(&again, &d);
    QCOMPARE(again.Runs().rows.size(), kept);
    QVERIFY(again.StateLabel->text().startsWith(QStringLiteral("Эксперимент прерван")));
    QCOMPARE(again.ReplicationsEdit->text(), QStringLiteral("400"));  // the fields as they were
  }

  // The program may end in the middle of an experiment: its runs are stopped and waited for.
  void endingTheProgramWhileRunning() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, LongExperiment());
    ClickStart(d);
    QTRY_VERIFY_WITH_TIMEOUT(d.Progress->value() >= 1, kLongWait);
    QCOMPARE(d.CurrentState(), ExperimentDialog::State::Running);
    DestroyProgramWindows();
    QVERIFY(!Program());
  }

  // Runs that end with an expression error keep their rows but are left out of the summary,
  // and the dialog says how many there were; the plot then has nothing to mark.
  void runsEndingEarlyAreNamed() {
    UnitText unit = App().Editor()->CurrentLines();
    for (std::string& line : unit)
      if (line == "Install_Parametr := rnd(3);") line = "Install_Parametr := 1/0;";
    App().Editor()->SetLines(unit);
    ExperimentDialog& d = OpenDialog();
    Fill(d, Fields());
    ClickStart(d);
    WaitForTheEnd(d);
    QCOMPARE(d.Runs().rows.size(), std::size_t{12});
    QVERIFY2(d.StateLabel->text().contains(QStringLiteral("Прогонов, закончившихся раньше последнего такта: 12")),
             qPrintable(d.StateLabel->text()));
    for (const PointSummary& p : d.Summary().points) QCOMPARE(p.n, std::size_t{0});
    QCOMPARE(d.Table->model()->index(0, 4).data().toString(), QStringLiteral("0"));  // "До конца"
    QCOMPARE(d.Table->model()->index(0, 5).data().toString(), QString());          // no mean
    auto* means = qobject_cast<QLineSeries*>(d.Chart->chart()->series().value(0));
    QVERIFY(means && means->count() == 0);
  }

  void exportWritesTheCoreFiles() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, Fields());
    ClickStart(d);
    WaitForTheEnd(d);
    ExperimentSummary summary;
    QCOMPARE(Summarise(d.Runs(), summary), std::string());
    const QString out = home_.filePath(QStringLiteral("out/deeper"));
    QCOMPARE(d.ExportCsv(out), QString());
    QCOMPARE(ReadAll(out + QStringLiteral("/runs.csv")), RunsCsv(d.Runs()));
    QCOMPARE(ReadAll(out + QStringLiteral("/summary.csv")), SummaryCsv(summary));
    QCOMPARE(ReadAll(out + QStringLiteral("/summary.json")), SummaryJson(summary));
    // A folder that is a file is refused with its reason.
    QFile blocker(home_.filePath(QStringLiteral("plain")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!d.ExportCsv(home_.filePath(QStringLiteral("plain"))).isEmpty());

    // The button asks for the folder; files there are replaced only when the user agrees.
    const QString clicked = home_.filePath(QStringLiteral("clicked"));
    QVERIFY(QDir().mkpath(clicked));
    QStringList questions;
    bool agree = false;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        QCOMPARE(files->fileMode(), QFileDialog::Directory);
        AnswerFileDialogWith(files, clicked);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    answer.start();
    QTest::mouseClick(d.ExportButton, Qt::LeftButton);
    QCOMPARE(questions, QStringList());
    QCOMPARE(ReadAll(clicked + QStringLiteral("/summary.csv")), SummaryCsv(summary));
    QVERIFY(QFile::resize(clicked + QStringLiteral("/summary.csv"), 0));
    QTest::mouseClick(d.ExportButton, Qt::LeftButton);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("уже есть runs.csv, summary.csv, summary.json. Заменить?")),
             qPrintable(questions[0]));
    QCOMPARE(ReadAll(clicked + QStringLiteral("/summary.csv")), std::string());  // kept as it was
    agree = true;
    QTest::mouseClick(d.ExportButton, Qt::LeftButton);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(ReadAll(clicked + QStringLiteral("/summary.csv")), SummaryCsv(summary));
  }

  void badFieldsGetTheirMessage_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero replications") << "replications" << "0"
                                       << "Число повторений должно быть от 1 до 2147483647, а не 0.";
    QTest::newRow("no replications") << "replications" << ""
                                     << "Не задано число повторений: впишите целое число от 1 до 2147483647.";
    QTest::newRow("replications in words") << "replications" << "десять"
                                           << "Число повторений: «десять» — не целое число; нужно от 1 до 2147483647.";
    QTest::newRow("zero takts") << "takts" << "0" << "Число тактов должно быть от 1 до 2147483647, а не 0.";
    QTest::newRow("clock") << "clock" << "12ab" << "Первое значение часов: «12ab» — не целое число";
    QTest::newRow("empty values") << "values" << ""
                                  << "Не заданы значения перебора PEREXOD1.Parametr: впишите их через запятую, "
                                     "например «1, 2, 3».";
    QTest::newRow("a value left out") << "values" << "1,,3" << "пустое значение в списке «1,,3»";
    QTest::newRow("a value in words") << "values" << "1, два" << "значение «два» — не целое число";
    QTest::newRow("too many runs") << "replications" << "4000000" << "слишком много прогонов";
  }
  void badFieldsGetTheirMessage() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ExperimentDialog& d = OpenDialog();
    Fields f;
    if (field == QLatin1String("replications")) f.replications = text;
    if (field == QLatin1String("takts")) f.takts = text;
    if (field == QLatin1String("clock")) f.firstClock = text;
    if (field == QLatin1String("values")) f.values = text;
    Fill(d, f);
    ModalCatcher catcher;
    ClickStart(d);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].contains(message), qPrintable(catcher.texts[0]));
    QCOMPARE(d.LastMessage(), catcher.texts[0]);
    QCOMPARE(d.CurrentState(), ExperimentDialog::State::Idle);
    QVERIFY(d.Runs().rows.empty() && d.StartButton->isEnabled() && !d.ExportButton->isEnabled());
  }

  // The runs start from the built-in settings unless a file is chosen; one that cannot be read
  // stops the start with its reason.
  void settingsFile() {
    ExperimentDialog& d = OpenDialog();
    Fill(d, Fields());
    const QString settings = home_.filePath(QStringLiteral("runs.ini"));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Statistika]\r\nStat_Takt=1\r\n");
    file.close();
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) { AnswerFileDialogWith(modal, settings); };
    QTest::mouseClick(d.SettingsButton, Qt::LeftButton);
    QCOMPARE(d.SettingsFile(), settings);
    QCOMPARE(d.SettingsLabel->text(), settings);
    QVERIFY(d.DefaultSettingsButton->isEnabled());
    ClickStart(d);
    WaitForTheEnd(d);
    QCOMPARE(d.Runs().rows.size(), std::size_t{12});
    QVERIFY(catcher.texts.isEmpty());
    QVERIFY(d.DefaultSettingsButton->isEnabled());

    QVERIFY(file.remove());
    ClickStart(d);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].contains(QStringLiteral("прочитать")) && catcher.texts[0].contains(settings),
             qPrintable(catcher.texts[0]));
    QTest::mouseClick(d.DefaultSettingsButton, Qt::LeftButton);
    QCOMPARE(d.SettingsFile(), QString());
    QVERIFY(!d.DefaultSettingsButton->isEnabled());
  }

  // The worked example of the README: the teller experiment typed into the dialog on the bank
  // with random arrivals gives, byte for byte, the files kaldo-cli experiment writes for it.
  void theTellerExperimentAsTheCommandLineRunsIt() {
    ExperimentDialog& d = RunTheTellerExperiment();
    const QString dialogOut = home_.filePath(QStringLiteral("teller-dialog"));
    QCOMPARE(d.ExportCsv(dialogOut), QString());
    const QString cliOut = QStringLiteral(KALDO_TELLER_OUT);  // kaldo-cli experiment teller.ini, run by the build
    for (const char* name : {"runs.csv", "summary.csv", "summary.json"}) {
      const std::string bytes = ReadAll(dialogOut + QLatin1Char('/') + QLatin1String(name));
      QVERIFY2(!bytes.empty(), name);
      QVERIFY2(bytes == ReadAll(cliOut + QLatin1Char('/') + QLatin1String(name)), name);
    }
  }

  void screenshot() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the picture");
    ExperimentDialog& d = RunTheTellerExperiment();
    d.resize(1400, 820);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::qWait(200);
    d.Table->scrollTo(d.Table->currentIndex(), QAbstractItemView::PositionAtCenter);  // the plotted row
    QTest::qWait(50);
    QVERIFY(d.grab().save(folder + QStringLiteral("/experiment-dialog.png")));
  }

 private:
  // examples/experiments/teller.ini in the dialog, on the model it names.
  ExperimentDialog& RunTheTellerExperiment() {
    DestroyProgramWindows();
    CreateProgramWindows(QStringLiteral(KALDO_EXAMPLES "/experiments/bank_random.ALF"));
    Main()->show();
    ExperimentDialog& d = OpenDialog();
    Fields f;
    f.replications = QStringLiteral("30");
    f.takts = QStringLiteral("1000");
    f.firstClock = QStringLiteral("0");
    f.values = QStringLiteral("0,1,2,3,4");
    f.jobs = std::max(2, QThread::idealThreadCount());
    Fill(d, f);
    ClickStart(d);
    WaitForTheEnd(d);
    return d;
  }

  QTemporaryDir home_;
};

QTEST_MAIN(ExperimentTest)
#include "tst_experiment.moc"
