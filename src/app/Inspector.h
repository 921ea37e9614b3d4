#pragma once
// The object inspector: shows the object last selected in the working area (an element, an arc
// or the working area itself) in a two-column grid, writes edited values back to the open
// model's working area, and binds an element's "OnChange" event to a procedure of its script
// editor's unit text.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "model/InspectorRules.h"
#include "model/Net.h"

class QComboBox;
class QStatusBar;
class QTabWidget;
class QTableWidget;

namespace kaldo {

class OpenModel;

class TInspector : public QWidget {
  Q_OBJECT
 public:
  explicit TInspector(const OpenModel& model, QWidget* parent = nullptr);

  void ShowElement(TimageS* element);
  void ShowArc(TLinia* arc);
  void ShowWorkArea();

  // The name cell: the name of the object shown (Windows-1251), read as the selection.
  std::string NameCell() const;
  // The Events grid's first cell: "OnChange" while an element is shown.
  std::string EventNameCell() const;

  // Writes the editable values of the grids back to the object shown.
  void ApplyEdits();

  QTabWidget* EventsTab = nullptr;
  QWidget* PropertyTab = nullptr;
  QWidget* Events = nullptr;
  QTableWidget* ObjInspec = nullptr;
  QTableWidget* Events1 = nullptr;
  QComboBox* ComboBox1 = nullptr;       // procedure chooser
  QComboBox* ColorComboBox1 = nullptr;  // kept hidden: colours are chosen in their cells
  QStatusBar* StatusBar1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(QTableWidget* grid, const TArrayGrid& rows);
  void FitColumns(QTableWidget* grid);
  void ShowEventsGrid(bool shown);
  void EventsCellSelected(int row, int column);
  void ProcedureChosen(int index);
  void CellChanged();
  std::vector<std::string> PropertyValues() const;
  std::optional<std::string> EventValue() const;
  void Carry(const ApplyOutcome& outcome);

  const OpenModel& model_;
  bool filling_ = false;
};

}  // namespace kaldo
