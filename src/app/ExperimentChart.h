#pragma once
// The experiment window's plot: one measure's mean at every sweep point, with its 95 %
// confidence interval drawn as an error bar, against the swept value (against the point's
// number when nothing is swept or a value is no number).
#include <QString>
#include <cstddef>

#include "simulation/ExperimentTables.h"

class QChart;

namespace kaldo {

// The legend's names of the two series.
inline const QString kMeanSeriesName = QStringLiteral("Среднее");
inline const QString kIntervalSeriesName = QStringLiteral("95 % доверительный интервал");

// The chart of measure `measure` (an index into summary.measures) titled `caption`; the mean
// series is named kMeanSeriesName, the error bars (one series per point that has an interval)
// kIntervalSeriesName, only the first of them in the legend. Points without a finished run
// have no mark; a chart with no mark at all has neither axes nor legend.
QChart* MeansChart(const ExperimentSummary& summary, std::size_t measure, const QString& caption);

}  // namespace kaldo
