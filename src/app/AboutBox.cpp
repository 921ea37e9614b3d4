#include "app/AboutBox.h"

namespace kaldo {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("О программе")); }

}  // namespace kaldo
