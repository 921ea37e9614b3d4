#pragma once
// The captions of the program's message boxes that are not the application title.
#include <QString>

namespace kaldo {

inline const QString kWarningTitle = QStringLiteral("Предупреждение");
inline const QString kErrorTitle = QStringLiteral("Ошибка");

}  // namespace kaldo
