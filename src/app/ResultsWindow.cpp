/*
 * Shows the measures of one run as a summary text, a sortable table and three charts, and exports
 * them as CSV. ShowResults copies the results into results_, and the table model, the summary, the
 * plots and the export all read from that copy. The table goes through a sorting proxy that
 * compares a separate role, so numbers sort as numbers and not as their displayed text. Each plot
 * builds a new chart, adds its series, then the axes, and swaps it for the one in its view.
 */
#include "app/ResultsWindow.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppInfo.h"
#include "app/MeasureCaptions.h"
#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "simulation/MeasuresFiles.h"

namespace kaldo {

namespace {

const QString kCaption = QStringLiteral("Результаты прогона");
const QString kExportCaption = QStringLiteral("Экспорт CSV");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
constexpr QSize kInitialSize{1580, 900};

// The kind as the palette names it, short.
QString KindCaption(char kind) {
  // A kind outside the palette gives an empty text, which is also what the table then shows and
  // sorts by.
  switch (kind) {
    case kKindCircle: return QStringLiteral("простая");
    case kKindKvad: return QStringLiteral("разрешающая");
    case kKindOval: return QStringLiteral("очередь");
    case kKindMark: return QStringLiteral("маркировка");
    case kKindPerexod: return QStringLiteral("переход");
    default: return QString();
  }
}

QString EndCaption(const RunResults& r) {
  switch (r.end) {
    case RunEnd::Completed: return QStringLiteral("прогон завершён");
    case RunEnd::Stopped: return QStringLiteral("прогон остановлен");
    case RunEnd::NoMarks: return QStringLiteral("в модели нет маркировок: прогон не начат");
    // An error end is not worded here; the second switch names it by the kind of failure.
    case RunEnd::ExpressionError: break;
  }
  switch (r.failure) {
    case RunFailureKind::Limit: return QStringLiteral("прогон достиг предела");
    case RunFailureKind::Memory: return QStringLiteral("прогону не хватило памяти");
    case RunFailureKind::Other: return QStringLiteral("прогон прерван");
    // Both cases lead to the last text, so an error end with no failure kind set is shown as an
    // expression error.
    case RunFailureKind::None:
    case RunFailureKind::Expression: break;
  }
  return QStringLiteral("ошибка в выражении процедуры");
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The chart has no owner until a view takes it through setChart.
QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  return chart;
}

// Axes below and left, the value axis starting at 0.
void AddAxes(QChart* chart, QAbstractAxis* x, const QString& xTitle, double yLargest, const QString& yTitle) {
  x->setTitleText(xTitle);
  chart->addAxis(x, Qt::AlignBottom);
  auto* y = new QValueAxis;
  // The range reaches at least 1, so a series that is empty or all zeros still gets a usable axis:
  // a largest value of 0 gives 0 to 1.
  y->setRange(0, std::max(1.0, yLargest));
  y->applyNiceNumbers();
  y->setTitleText(yTitle);
  y->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(y, Qt::AlignLeft);
  // Just the series already in the chart are attached, so callers add theirs before AddAxes; one
  // added later would not be scaled to these axes.
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

// A series over takt ends as a line; its largest mean.
double AddSeries(QChart* chart, const TaktSeries& series, const QString& name) {
  auto* line = new QLineSeries;
  line->setName(name);
  double largest = 0;
  for (std::size_t i = 0; i < series.mean.size(); ++i) {
    // Point i stands at i times the step: with 4 takts per point the values lie at 0, 4, 8 and so
    // on.
    line->append(static_cast<double>(i) * series.taktsPerPoint, series.mean[i]);
    largest = std::max(largest, series.mean[i]);
  }
  // From here on the chart owns the line.
  chart->addSeries(line);
  return largest;
}

// Takts 0 .. the last, in round steps.
QValueAxis* TaktAxis(int lastTakt) {
  auto* x = new QValueAxis;
  // A run that completed no takt still gets the range 0 to 1.
  x->setRange(0, std::max(1, lastTakt));
  x->applyNiceNumbers();
  x->setLabelFormat(QStringLiteral("%d"));
  return x;
}

QString TaktAxisTitle(int taktsPerPoint) {
  // When a point covers several takts, the title says that it is a mean and over how many.
  return taktsPerPoint == 1 ? QStringLiteral("Такт")
                            : QStringLiteral("Такт (точка — среднее по %1 тактам)").arg(taktsPerPoint);
}

}  // namespace

// The per-element measures, one row per element; sorting by a column sorts by its number.
class ElementMeasuresModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Keeps the pointer and copies nothing: the vector must outlive its use here, and after its
  // contents change this must be called again so that the proxy and the view drop their old
  // indexes.
  void SetRows(const std::vector<ElementMeasures>* rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() || rows_ == nullptr ? 0 : static_cast<int>(rows_->size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(ElementColumns().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || rows_ == nullptr) return {};
    const ElementMeasures& e = (*rows_)[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // Tells whether this measure has a meaning for the element; sorting needs it below.
    const bool applies = ColumnApplies(e, ElementColumns()[column]);
    switch (role) {
      case Qt::DisplayRole:
        if (column == 1) return KindCaption(e.kind);
        return Text(ElementValueText(e, column));
      case Qt::UserRole:  // what sorting compares
        // Names and kinds are compared as text, the other columns as numbers, so 10 comes after 9.
        if (column == 0) return Text(ElementValueText(e, column));
        if (column == 1) return KindCaption(e.kind);
        // A measure that does not apply sorts as -1, which puts it before a real 0 in ascending
        // order.
        return applies ? QVariant(ElementValue(e, column)) : QVariant(-1.0);
      case Qt::TextAlignmentRole:
        return column < 2 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0) return {};
    // ElementColumnText gives empty texts past its last entry, so no upper bound is checked here.
    if (role == Qt::DisplayRole) return ElementColumnText(static_cast<std::size_t>(section)).caption;
    if (role == Qt::ToolTipRole) return ElementColumnText(static_cast<std::size_t>(section)).hint;
    return {};
  }

 private:
  const std::vector<ElementMeasures>* rows_ = nullptr;
};

ResultsWindow::ResultsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ResultsWindow"));
  setWindowTitle(kCaption);
  // Wide enough for every column where the screen allows it.
  QSize size = kInitialSize;
  // Leaves a margin of 40 by 60 pixels: an available area of 1366 by 768 gives a window of 1326 by
  // 708, while 1920 by 1080 leaves the initial size as it is.
  if (const QScreen* where = screen()) size = size.boundedTo(where->availableGeometry().size() - QSize(40, 60));
  resize(size);

  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextFormat(Qt::RichText);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ExportButton = new QPushButton(kExportCaption, this);
  ExportButton->setObjectName(QStringLiteral("ExportButton"));
  connect(ExportButton, &QPushButton::clicked, this, &ResultsWindow::ExportClick);

  rows_ = new ElementMeasuresModel(this);
  SortedRows = new QSortFilterProxyModel(this);
  SortedRows->setSourceModel(rows_);
  // Without this role the proxy would compare the displayed strings.
  SortedRows->setSortRole(Qt::UserRole);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setModel(SortedRows);
  Table->setSortingEnabled(true);
  Table->sortByColumn(-1, Qt::AscendingOrder);  // the net's order until a header is clicked
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->hide();
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  const auto chartView = [this](const char* name) {
    auto* view = new QChartView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(260);
    return view;
  };
  QueueChart = chartView("QueueChart");
  InNetChart = chartView("InNetChart");
  SojournChart = chartView("SojournChart");

  auto* top = new QHBoxLayout;
  top->addWidget(Summary, 1);
  top->addWidget(ExportButton, 0, Qt::AlignTop);
  auto* charts = new QWidget(this);
  auto* chartRow = new QHBoxLayout(charts);
  chartRow->setContentsMargins(0, 0, 0, 0);
  chartRow->addWidget(QueueChart);
  chartRow->addWidget(InNetChart);
  chartRow->addWidget(SojournChart);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(Table);
  splitter->addWidget(charts);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  // The folder comes in the file system's bytes. It is where the first export dialog opens; later
  // ones start from the folder chosen last.
  exportFolder_ = QFile::decodeName(QByteArray::fromStdString(DataFolder()));
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::ShowResults(const RunResults& results, const QString& modelName) {
  // Must come first: the model is given a pointer into results_.elements, and the summary and
  // plots read results_ too.
  results_ = results;
  rows_->SetRows(&results_.elements);
  // Each new run is shown in the net's order again, whatever column the previous one was sorted
  // by.
  Table->sortByColumn(-1, Qt::AscendingOrder);
  ShowSummary(modelName);
  PlotQueues();
  PlotInNet();
  PlotSojourn();
}

void ResultsWindow::ShowSummary(const QString& modelName) {
  const RunResults& r = results_;
  const auto value = [&](std::string_view key) {
    const auto& columns = RunColumns();
    // The keys used below must occur in RunColumns(); a misspelt one would yield the index past
    // its end.
    const auto it = std::find(columns.begin(), columns.end(), key);
    return Text(RunValueText(r, static_cast<std::size_t>(it - columns.begin())));
  };
  setWindowTitle(modelName.isEmpty() ? kCaption : kCaption + QStringLiteral(" — ") + modelName);
  // The name is escaped because the label shows rich text. All the values go into one arg call,
  // which fills the places in a single pass, so a "%2" inside a model name stays as it is.
  QString text = QStringLiteral("<b>%1</b>: %2 из %3 тактов, %4.<br>")
                     .arg(modelName.toHtmlEscaped(), value("takts"), value("run_length"), EndCaption(r));
  // Added when an error cut the run short, say after 37 of 100 takts, to tell which takts the
  // numbers cover.
  if (r.end == RunEnd::ExpressionError && r.takts < r.runLength)
    text += QStringLiteral("Измерения до конца последнего завершённого такта (%1).<br>").arg(r.takts);
  text += QStringLiteral("Фишек создано: %1, удалено: %2, в сети в конце: %3; в сети в среднем: %4, наибольшее: %5.<br>")
              .arg(value("created"), value("removed"), value("alive"), value("in_net_mean"), value("in_net_max"));
  // The sojourn figures come from tokens that left the net; with none there is nothing to average,
  // and a sentence says so.
  if (r.sojourn.count > 0) {
    text += QStringLiteral("Время пребывания фишки в сети (тактов, по %1 удалённым): среднее %2, стандартное "
                           "отклонение %3, наименьшее %4, наибольшее %5.")
                .arg(value("sojourn_count"), value("sojourn_mean"), value("sojourn_stddev"), value("sojourn_min"),
                     value("sojourn_max"));
  } else {
    text += QStringLiteral("Ни одна фишка не покинула сеть.");
  }
  Summary->setText(text);
}

// Draws one line per queue. The vector holds pointers into results_.queues, so sorting and cutting
// it leaves the results in their own order.
void ResultsWindow::PlotQueues() {
  std::vector<const QueueSeries*> queues;
  std::vector<double> means;
  for (const QueueSeries& q : results_.queues) queues.push_back(&q);
  // The longest queues on average, when there are more than a plot can tell apart.
  const auto meanOf = [&](const QueueSeries* q) {
    // Series and measures are matched by element name; a queue without a matching element counts
    // as 0 and sorts towards the end.
    for (const ElementMeasures& e : results_.elements)
      if (e.name == q->name) return e.meanQueue;
    return 0.0;
  };
  // Runs even when all queues fit, so the legend lists them from the longest mean down; queues
  // with equal means keep their order.
  std::stable_sort(queues.begin(), queues.end(), [&](auto* a, auto* b) { return meanOf(a) > meanOf(b); });
  QString title = QStringLiteral("Длина очередей");
  if (queues.size() > static_cast<std::size_t>(kLargestPlottedQueues)) {
    // Built before the resize below, because it quotes the full number of queues.
    title += QStringLiteral(" (%1 самых длинных из %2)").arg(kLargestPlottedQueues).arg(queues.size());
    queues.resize(static_cast<std::size_t>(kLargestPlottedQueues));
  }
  if (queues.empty()) title = QStringLiteral("Очередей в сети нет");
  QChart* chart = NewChart(title);
  double largest = 0;
  // Stays 1 when there are no queues, which gives the plain axis title.
  int taktsPerPoint = 1;
  for (const QueueSeries* q : queues) {
    // The value axis has to fit the highest point among all plotted queues.
    largest = std::max(largest, AddSeries(chart, q->length, QString::fromStdString(Cp1251ToUtf8(q->name))));
    taktsPerPoint = q->length.taktsPerPoint;
  }
  chart->legend()->setVisible(!queues.empty());
  chart->legend()->setAlignment(Qt::AlignBottom);
  AddAxes(chart, TaktAxis(results_.takts), TaktAxisTitle(taktsPerPoint), largest, QStringLiteral("Фишек в очереди"));
  // setChart hands the previous chart back to the caller, so it is deleted here, and after the
  // swap, so that the view does not hold a deleted chart.
  QChart* old = QueueChart->chart();
  QueueChart->setChart(chart);
  delete old;
}

void ResultsWindow::PlotInNet() {
  QChart* chart = NewChart(QStringLiteral("Фишек в сети"));
  const double largest = AddSeries(chart, results_.inNet, QStringLiteral("Фишек в сети"));
  chart->legend()->setVisible(false);
  // Takes the step of its own series; the axis still runs to the last completed takt.
  AddAxes(chart, TaktAxis(results_.takts), TaktAxisTitle(results_.inNet.taktsPerPoint), largest, QStringLiteral("Фишек"));
  QChart* old = InNetChart->chart();
  InNetChart->setChart(chart);
  delete old;
}

void ResultsWindow::PlotSojourn() {
  // No bins means that no token left the net; the chart is then drawn empty under a title that
  // says so.
  const std::vector<HistogramBin> bins = SojournHistogram(results_.sojourn);
  QChart* chart = NewChart(bins.empty() ? QStringLiteral("Ни одна фишка не покинула сеть")
                                        : QStringLiteral("Время пребывания фишек в сети"));
  auto* set = new QBarSet(QStringLiteral("Фишек"));
  QStringList categories;
  double largest = 0;
  for (const HistogramBin& bin : bins) {
    *set << static_cast<double>(bin.count);
    largest = std::max(largest, static_cast<double>(bin.count));
    // A bin of a single value is labelled "5", a wider one "5–9". Bars and labels are matched by
    // position, so both are appended in the same pass.
    categories << (bin.from == bin.to ? QString::number(bin.from)
                                      : QStringLiteral("%1–%2").arg(bin.from).arg(bin.to));
  }
  auto* series = new QBarSeries;
  series->append(set);
  // The chart takes the series, and the series already owns the bar set.
  chart->addSeries(series);
  chart->legend()->setVisible(false);
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  AddAxes(chart, x, QStringLiteral("Тактов от создания до удаления"), largest, QStringLiteral("Фишек"));
  QChart* old = SojournChart->chart();
  SojournChart->setChart(chart);
  delete old;
}

// Returns an empty string on success, otherwise the message to show. It stops at the first file
// that fails, so the element table may already be written when the run's table is not.
QString ResultsWindow::ExportCsv(const QString& chosen) {
  QString path = chosen;
  // "run" becomes "run.csv", while "run.CSV" is kept as typed.
  if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) path += QStringLiteral(".csv");
  // Converted to the file system's bytes, from which the path of the second file is derived as
  // well.
  const std::string table = QFile::encodeName(path).toStdString();
  // Both CSV texts are complete before the first file is written, since the list is built before
  // the loop starts.
  for (const auto& [target, bytes] : {std::pair{table, ElementMeasuresCsv(results_)},
                                      std::pair{RunCsvPathBeside(table), RunMeasuresCsv(results_)}}) {
    if (const int failure = WriteFileWhole(target, bytes); failure != 0)
      return Text(Cp1251ToUtf8(FileFailure("записать", target, failure)));
  }
  return {};
}

void ResultsWindow::ExportClick() {
  QFileDialog dialog(this, kExportCaption, exportFolder_, kCsvFilter);
  dialog.setObjectName(QStringLiteral("ExportDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets it inside the dialog, so the question about overwriting
  // concerns the name with the suffix.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  // Remembered before the export, so the next dialog opens there even when the writing fails.
  exportFolder_ = QFileInfo(path).absolutePath();
  const QString error = ExportCsv(path);
  if (error.isEmpty()) return;
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, error, QMessageBox::Ok, this);
  box.exec();
}

}  // namespace kaldo
