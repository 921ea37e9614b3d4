#include "app/SetupForm.h"

namespace kaldo {

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Настройка")); }

}  // namespace kaldo
