#pragma once
// "Результаты прогона": the measures of the last run as the core gives them (RunMeasures.h):
// the run's own measures above, a sortable table with a row per element, plots over takts of
// the queue lengths and of the tokens in the net, and a histogram of the tokens' sojourn. The
// numbers' texts are those of the core's writers, the same kaldo-cli --summary writes;
// "Экспорт CSV" writes the table and the run's row through those writers.
#include <QString>
#include <QWidget>

#include "simulation/RunMeasures.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QChartView;

namespace kaldo {

class ElementMeasuresModel;

// Queues plotted at most; the others are named in the plot's title.
inline constexpr int kLargestPlottedQueues = 8;

class ResultsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ResultsWindow(QWidget* parent = nullptr);
  ~ResultsWindow() override;

  // Shows the measures of a run of the model named (the working area's caption).
  void ShowResults(const RunResults& results, const QString& modelName);
  const RunResults& Results() const { return results_; }

  // Writes the per-element table to `path` (".csv" appended when it has no extension ".csv")
  // and the run's measures beside it (FILE.run.csv). Returns "" or the message of the failure.
  QString ExportCsv(const QString& path);
  // "Экспорт CSV": asks where, then exports; a failure is shown.
  void ExportClick();

  QLabel* Summary = nullptr;
  QTableView* Table = nullptr;
  QChartView* QueueChart = nullptr;
  QChartView* InNetChart = nullptr;
  QChartView* SojournChart = nullptr;
  QPushButton* ExportButton = nullptr;
  QSortFilterProxyModel* SortedRows = nullptr;

 private:
  void ShowSummary(const QString& modelName);
  void PlotQueues();
  void PlotInNet();
  void PlotSojourn();

  RunResults results_;
  ElementMeasuresModel* rows_ = nullptr;
  QString exportFolder_;
};

}  // namespace kaldo
