#pragma once
#include <QWidget>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TRunForm : public QWidget {
  Q_OBJECT
 public:
  explicit TRunForm(QWidget* parent = nullptr);
};

}  // namespace kaldo
