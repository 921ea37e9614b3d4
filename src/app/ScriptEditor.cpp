#include "app/ScriptEditor.h"

namespace kaldo {

TRedactor::TRedactor(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Текстовый редактор")); }

}  // namespace kaldo
