#pragma once
// The warnings list under the script editor's text: what the procedure check finds in the unit
// text and the net's bindings, one row each. It checks again once typing pauses, when a run
// starts and when its window comes to the front (a binding may have changed in the inspector);
// a double click or Enter on a row that names a line asks for the caret there. Hidden while
// there is nothing to say, so that the text has the whole window.
#include <QListWidget>
#include <functional>
#include <vector>

#include "model/Net.h"
#include "script/UnitText.h"
#include "simulation/ProcedureCheck.h"

class QTimer;

namespace kaldo {

class ScriptWarnings : public QListWidget {
  Q_OBJECT
 public:
  using LinesSource = std::function<UnitText()>;
  // The open model's net; null while there is none (nothing is checked then).
  using NetSource = std::function<const Net*()>;

  // `window` is watched for coming to the front.
  ScriptWarnings(LinesSource lines, QWidget* window, QWidget* parent = nullptr);

  void SetNetSource(NetSource net);
  // Checks again once typing has paused.
  void Schedule();
  // Checks now.
  void CheckNow();

  // Room for a few rows at first; the splitter above lets the user give it more.
  QSize sizeHint() const override;

  // What the last check found, in the order of the rows.
  const std::vector<ProcedureWarning>& Warnings() const { return warnings_; }

 signals:
  // A row naming a line of the unit text (from 0) was chosen.
  void lineChosen(int line);
  // The warnings were checked again and differ from before.
  void warningsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(std::vector<ProcedureWarning> warnings);

  LinesSource lines_;
  NetSource net_;
  QWidget* window_ = nullptr;
  QTimer* timer_ = nullptr;
  std::vector<ProcedureWarning> warnings_;
};

}  // namespace kaldo
