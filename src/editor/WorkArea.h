#pragma once
#include <QWidget>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TRabForm : public QWidget {
  Q_OBJECT
 public:
  explicit TRabForm(QWidget* parent = nullptr);
};

}  // namespace kaldo
