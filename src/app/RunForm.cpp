#include "app/RunForm.h"

namespace kaldo {

TRunForm::TRunForm(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("RunForm")); }

void TRunForm::StartRun(const UnitSource&) {}

}  // namespace kaldo
