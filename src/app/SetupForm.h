#pragma once
#include <QDialog>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TSetupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetupForm(QWidget* parent = nullptr);
};

}  // namespace kaldo
