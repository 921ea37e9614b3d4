#pragma once
#include <QWidget>

namespace kaldo {

// Placeholder window; its owner replaces it.
class TInspector : public QWidget {
  Q_OBJECT
 public:
  explicit TInspector(QWidget* parent = nullptr);
};

}  // namespace kaldo
