#include "app/MainWindow.h"

namespace kaldo {

TGlavNa1::TGlavNa1(QWidget* parent) : QMainWindow(parent) { setWindowTitle(QStringLiteral("KALDO 1.0.0.0")); }

}  // namespace kaldo
