#include "editor/WorkArea.h"

namespace kaldo {

TRabForm::TRabForm(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Рабочая область")); }

}  // namespace kaldo
