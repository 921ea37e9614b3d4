#include "app/ExperimentChart.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace kaldo {

namespace {

const QColor kMeanColour(0x1f, 0x5f, 0xa8);
const QColor kIntervalColour(0xc0, 0x50, 0x20);
constexpr double kCapShare = 0.015;  // an error bar's cap, as a share of the value axis' span

std::optional<double> NumberOf(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The x of every point: the swept value when there is one sweep key whose values are all
// numbers, the point's number otherwise.
std::vector<double> Positions(const ExperimentSummary& summary, bool& byValue) {
  std::vector<double> xs;
  byValue = summary.sweep.size() == 1;
  for (const PointSummary& p : summary.points) {
    const std::optional<double> x = byValue && !p.values.empty() ? NumberOf(p.values[0]) : std::nullopt;
    byValue = byValue && x.has_value();
    xs.push_back(x.value_or(0));
  }
  if (!byValue)
    for (std::size_t i = 0; i < summary.points.size(); ++i) xs[i] = static_cast<double>(summary.points[i].point);
  return xs;
}

// An error bar as one line: the low cap, up the bar, the high cap.
QLineSeries* ErrorBar(double x, double low, double high, double cap) {
  auto* bar = new QLineSeries;
  bar->append({{x - cap, low}, {x + cap, low}, {x, low}, {x, high}, {x - cap, high}, {x + cap, high}});
  bar->setPen(QPen(kIntervalColour, 2));
  bar->setName(kIntervalSeriesName);
  return bar;
}

QValueAxis* Axis(double from, double to, const QString& title) {
  auto* axis = new QValueAxis;
  if (from == to) {
    const double pad = from == 0 ? 1 : std::abs(from) * 0.1;
    from -= pad;
    to += pad;
  }
  axis->setRange(from, to);
  axis->applyNiceNumbers();
  axis->setLabelFormat(QStringLiteral("%g"));
  axis->setTitleText(title);
  return axis;
}

}  // namespace

QChart* MeansChart(const ExperimentSummary& summary, std::size_t measure, const QString& caption) {
  auto* chart = new QChart;
  chart->setTitle(caption);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->legend()->setAlignment(Qt::AlignBottom);

  bool byValue = false;
  const std::vector<double> xs = Positions(summary, byValue);
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  bool any = false;
  const auto take = [&](double x, double y) {
    xLow = any ? std::min(xLow, x) : x;
    xHigh = any ? std::max(xHigh, x) : x;
    yLow = any ? std::min(yLow, y) : y;
    yHigh = any ? std::max(yHigh, y) : y;
    any = true;
  };
  auto* means = new QLineSeries;
  means->setName(kMeanSeriesName);
  means->setPointsVisible(true);
  means->setPen(QPen(kMeanColour, 2));
  struct Bar {
    double x, low, high;
  };
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < summary.points.size(); ++i) {
    if (measure >= summary.points[i].measures.size()) continue;
    const MeasureSummary& m = summary.points[i].measures[measure];
    if (m.n == 0) continue;
    means->append(xs[i], m.mean);
    take(xs[i], m.mean);
    if (m.low && m.high) {
      bars.push_back({xs[i], *m.low, *m.high});
      take(xs[i], *m.low);
      take(xs[i], *m.high);
    }
  }
  chart->addSeries(means);
  if (!any) {  // nothing to mark: the title says why
    chart->legend()->setVisible(false);
    return chart;
  }
  const double cap = std::max(xHigh - xLow, 1.0) * kCapShare;
  for (const Bar& b : bars) chart->addSeries(ErrorBar(b.x, b.low, b.high, cap));

  const QString xTitle = byValue ? QString::fromStdString(summary.sweep[0]) : QStringLiteral("Точка перебора");
  // A little room beside the first and the last point, so that their bars are not cut.
  const double xPad = xHigh > xLow ? (xHigh - xLow) * 0.05 : 0;
  QValueAxis* x = Axis(xLow - xPad, xHigh + xPad, xTitle);
  if (!byValue) x->setLabelFormat(QStringLiteral("%d"));
  QValueAxis* y = Axis(yLow, yHigh, QStringLiteral("Среднее по повторениям"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
  // One legend entry for the bars.
  const QList<QLegendMarker*> markers = chart->legend()->markers();
  for (qsizetype i = 2; i < markers.size(); ++i) markers[i]->setVisible(false);
  chart->legend()->setVisible(true);
  return chart;
}

}  // namespace kaldo
