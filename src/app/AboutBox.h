#pragma once
// The about box: a borderless box centred on the screen with the program icon, the product name
// and the version; a click on it closes it.
#include <QDialog>

class QLabel;

namespace kaldo {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace kaldo
