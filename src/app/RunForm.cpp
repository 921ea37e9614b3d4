#include "app/RunForm.h"

namespace kaldo {

TRunForm::TRunForm(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("RunForm")); }

}  // namespace kaldo
