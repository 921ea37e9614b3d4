#pragma once
#include <QMainWindow>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TGlavNa1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TGlavNa1(QWidget* parent = nullptr);
};

}  // namespace kaldo
