#pragma once
// "Журнал статистики": a statistics file shown as a table, one record per row and one column
// per kind of line the file holds, with filters by element and by takt range. Reading, the
// columns and the filters are the core's (StatisticsLogTable.h); this window shows them.
#include <QString>
#include <QWidget>
#include <memory>

#include "simulation/StatisticsLogTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kaldo {

class StatLogModel;

class StatisticsLogWindow : public QWidget {
  Q_OBJECT
 public:
  explicit StatisticsLogWindow(QWidget* parent = nullptr);
  ~StatisticsLogWindow() override;

  // Reads and shows the file; false (message shown) when it cannot be read.
  bool OpenLog(const QString& path);
  // Asks for a statistics file (in the data folder first), then opens it.
  void OpenWithDialog();

  const StatLogTable& Table() const { return *table_; }
  // The records shown, in file order.
  const std::vector<std::size_t>& ShownRecords() const { return shown_; }

  QTableView* View = nullptr;
  QComboBox* ElementFilter = nullptr;  // "(все элементы)" first, then the names
  QCheckBox* TaktFilter = nullptr;     // the takt range applies
  QSpinBox* FromTakt = nullptr;
  QSpinBox* ToTakt = nullptr;
  QLabel* Count = nullptr;
  QPushButton* OpenButton = nullptr;

 private:
  void ApplyFilter();

  std::unique_ptr<StatLogTable> table_;
  std::vector<std::size_t> shown_;
  StatLogModel* model_ = nullptr;
  QString folder_;
};

// Column captions of the viewer, by column (the line kinds, then "other").
QString StatColumnCaption(int column);

}  // namespace kaldo
