/*
 * Holds the fixed Russian title and the window caption as inline constants shared by includers.
 */
#pragma once
#include <QString>

namespace kaldo {

inline const QString kApplicationTitle = QStringLiteral("KALDO - Система моделирования на основе E-сетей");
inline const QString kMainWindowCaption = QStringLiteral("KALDO 1.0.0.0");

}  // namespace kaldo
