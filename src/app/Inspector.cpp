#include "app/Inspector.h"

namespace kaldo {

TInspector::TInspector(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Инспектор объектов")); }

}  // namespace kaldo
