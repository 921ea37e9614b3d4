#pragma once
#include <QWidget>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TRedactor : public QWidget {
  Q_OBJECT
 public:
  explicit TRedactor(QWidget* parent = nullptr);
};

}  // namespace kaldo
