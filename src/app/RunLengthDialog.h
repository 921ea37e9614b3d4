#pragma once
#include <QDialog>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TOKBottomDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg(QWidget* parent = nullptr);
};

}  // namespace kaldo
