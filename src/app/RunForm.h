#pragma once
#include <QWidget>

#include "script/UnitText.h"

namespace kaldo {

// Placeholder window; its owner replaces it.
class TRunForm : public QWidget {
  Q_OBJECT
 public:
  explicit TRunForm(QWidget* parent = nullptr);

  // Called by the script editor's StartRun: creates the run on the working area's net and this
  // view, reading procedures from `unit`, and starts its thread.
  void StartRun(const UnitSource& unit);
};

}  // namespace kaldo
