#pragma once
#include <QDialog>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace kaldo
