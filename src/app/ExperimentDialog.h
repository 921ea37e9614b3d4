#pragma once
// "Старт" > "Эксперимент…": many runs of the open model (the net and the unit text as they are
// in the windows, saved or not), each replication with its own clock start, at most one element
// field swept over a list of values. The runs go on the core's worker threads (ExperimentRunner),
// which wake the dialog's thread at each finished run (ThreadWaker); "Прервать" keeps the runs carried to their end, and so
// does closing the dialog or the program. At the end it shows the summary of the core (mean,
// standard deviation, 95 % interval, minimum, maximum per sweep point and measure) as a table
// and, for the measure chosen, a plot of the means with their intervals against the swept
// value; "Экспорт CSV" writes the core's runs.csv, summary.csv and summary.json into a folder.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <memory>

#include "simulation/ExperimentForm.h"
#include "simulation/ExperimentTables.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kaldo {

class ExperimentRunner;
class ExperimentSetup;
class OpenModel;
class SummaryTableModel;
class ThreadWaker;

class ExperimentDialog : public QDialog {
  Q_OBJECT
 public:
  enum class State { Idle, Running, Cancelling, Ended };

  explicit ExperimentDialog(const OpenModel& model, QWidget* parent = nullptr);
  ~ExperimentDialog() override;  // an experiment under way is cancelled and waited for

  // Shows the dialog for the open model: its elements offered for the sweep, its name in the
  // caption. An experiment under way or ended stays as it is.
  void ShowForModel();

  // "Начать": reads the fields and starts the runs. False, with the message shown, when a field
  // is wrong or the model cannot be run; the message is kept for LastMessage.
  bool StartClick();
  // "Прервать": no further run is taken, those under way are stopped; the runs already carried
  // to their end make the summary.
  void CancelClick();
  // The runs' table and its summary of the last experiment; empty before one ended.
  const RunsTable& Runs() const { return runs_; }
  const ExperimentSummary& Summary() const { return summary_; }
  State CurrentState() const { return state_; }
  // The last message shown in a box (a refused start, a failed export).
  const QString& LastMessage() const { return lastMessage_; }

  // Writes runs.csv, summary.csv and summary.json of the last experiment into `folder` (made
  // when missing). "" or the message of the failure.
  QString ExportCsv(const QString& folder);
  // "Экспорт CSV": asks for the folder (and before files there are replaced), then exports; a
  // failure is shown.
  void ExportClick();
  // The settings file every run starts from; "" for the built-in defaults.
  void SetSettingsFile(const QString& path);
  const QString& SettingsFile() const { return settingsFile_; }

  QLineEdit* ReplicationsEdit = nullptr;
  QLineEdit* TaktsEdit = nullptr;
  QLineEdit* FirstClockEdit = nullptr;
  QSpinBox* JobsBox = nullptr;
  QComboBox* ElementBox = nullptr;  // first item: no sweep
  QComboBox* FieldBox = nullptr;    // Parametr, IndexMain
  QLineEdit* ValuesEdit = nullptr;
  QLabel* SettingsLabel = nullptr;
  QPushButton* SettingsButton = nullptr;
  QPushButton* DefaultSettingsButton = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* StateLabel = nullptr;
  QTableView* Table = nullptr;
  QComboBox* MeasureBox = nullptr;
  QChartView* Chart = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* CloseButton = nullptr;

 signals:
  // The runs have ended (all done, or cancelled and stopped) and the summary is shown.
  void experimentEnded();

 protected:
  // Closing the dialog while the runs go on cancels them; what was done is shown next time.
  void done(int result) override;

 private:
  void OfferElements();
  ExperimentForm Form() const;
  bool Refuse(const QString& message);
  void SetState(State state);
  // Brings the progress up to date; at the workers' end, shows what came of them.
  void Poll();
  void Finish();
  void ShowSummary();
  void PlotMeasure();
  void MarkMeasureRow();
  void ChooseSettingsClick();
  // The runs stopped and waited for; nothing of them is kept.
  void StopRunner();

  const OpenModel& model_;
  QString modelName_;
  QString settingsFile_;
  QString exportFolder_;
  QString lastMessage_;
  State state_ = State::Idle;
  // The setup outlives its runner (declared before it, destroyed after it).
  std::unique_ptr<ExperimentSetup> setup_;
  std::unique_ptr<ExperimentRunner> runner_;
  QTimer poll_;  // the elapsed and remaining times while no run finishes
  ThreadWaker* waker_ = nullptr;  // Poll, asked for by the workers
  QElapsedTimer elapsed_;
  RunsTable runs_;
  ExperimentSummary summary_;
  SummaryTableModel* rows_ = nullptr;
};

}  // namespace kaldo
