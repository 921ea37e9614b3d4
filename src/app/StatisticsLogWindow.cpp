/*
 * Shows a statistics log as a table that can be narrowed by element and by a range of takts.
 * OpenLog reads the file into table_ and refills the filter controls, and ApplyFilter turns their
 * state into shown_, the list of record numbers to display. StatLogModel holds no data of its own:
 * it looks at table_ and shown_ by reference, so each change to either must be followed by a model
 * reset before the view reads again.
 */
#include "app/StatisticsLogWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

#include "app/AppInfo.h"
#include "model/DataFolder.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

const QString kCaption = QStringLiteral("Журнал статистики");
const QString kAllElements = QStringLiteral("(все элементы)");
const QString kLogFilter = QStringLiteral("Журнал статистики (*stat.txt);;Все файлы (*)");
constexpr QSize kInitialSize{1100, 700};

// The captions of the settings' check boxes that switch each line on.
const char* const kColumnCaptions[kStatLineCount + 1] = {
    "Такт",
    "Имя фишки",
    "Значение атрибутов",
    "Размер фишки",
    "Имя компонента",
    "Индекс компонента",
    "Куда уходит фишка",
    "Откуда пришла фишка",
    "Параметр компонента",
    "Прошло фишек через компонент",
    "Адрес создания фишки",
    "Прочее",
};

// The log's texts and the reader's messages are in code page 1251 and go through UTF-8 on their
// way to QString.
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

}  // namespace

// A number outside the table, negative ones included, gives an empty string.
QString StatColumnCaption(int column) {
  return column >= 0 && column <= kStatOtherColumn ? QString::fromUtf8(kColumnCaptions[column]) : QString();
}

// The shown records of the table; values are read out of the file's bytes as they are painted.
class StatLogModel : public QAbstractTableModel {
 public:
  // Keeps references, not copies. The window owns both objects and must replace their contents in
  // place, never the objects themselves.
  StatLogModel(const StatLogTable& table, const std::vector<std::size_t>& shown, QObject* parent)
      : QAbstractTableModel(parent), table_(table), shown_(shown) {}
  // Called once shown_ has its new contents; the view then asks again for rows, columns and
  // values.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_.Columns().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // The view's column is a position in Columns(), not a log column number. If Columns() held 0
    // and 4, view column 1 would show log column 4.
    const int column = table_.Columns()[static_cast<std::size_t>(index.column())];
    return FromCp1251(table_.Value(shown_[static_cast<std::size_t>(index.row())], column));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Rows are labelled with the record's place in the whole log, counted from 1. With records 4
    // and 9 shown, the labels are 5 and 10, so filtering does not renumber them.
    if (orientation == Qt::Vertical) return static_cast<qulonglong>(shown_[static_cast<std::size_t>(section)] + 1);
    return StatColumnCaption(table_.Columns()[static_cast<std::size_t>(section)]);
  }

 private:
  const StatLogTable& table_;
  const std::vector<std::size_t>& shown_;
};

StatisticsLogWindow::StatisticsLogWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), table_(std::make_unique<StatLogTable>()) {
  setObjectName(QStringLiteral("StatisticsLogWindow"));
  setWindowTitle(kCaption);
  resize(kInitialSize);
  folder_ = QFile::decodeName(QByteArray::fromStdString(DataFolder()));

  OpenButton = new QPushButton(QStringLiteral("Открыть…"), this);
  OpenButton->setObjectName(QStringLiteral("OpenButton"));
  connect(OpenButton, &QPushButton::clicked, this, &StatisticsLogWindow::OpenWithDialog);
  ElementFilter = new QComboBox(this);
  ElementFilter->setObjectName(QStringLiteral("ElementFilter"));
  ElementFilter->setMinimumContentsLength(16);
  TaktFilter = new QCheckBox(QStringLiteral("Такты от"), this);
  TaktFilter->setObjectName(QStringLiteral("TaktFilter"));
  FromTakt = new QSpinBox(this);
  FromTakt->setObjectName(QStringLiteral("FromTakt"));
  ToTakt = new QSpinBox(this);
  ToTakt->setObjectName(QStringLiteral("ToTakt"));
  for (QSpinBox* box : {FromTakt, ToTakt}) {
    box->setRange(0, INT_MAX);
    // The bounds can be edited only while TaktFilter is ticked; its handler below switches them.
    box->setEnabled(false);
    connect(box, &QSpinBox::valueChanged, this, &StatisticsLogWindow::ApplyFilter);
  }
  connect(TaktFilter, &QCheckBox::toggled, this, [this](bool on) {
    FromTakt->setEnabled(on);
    ToTakt->setEnabled(on);
    ApplyFilter();
  });
  connect(ElementFilter, &QComboBox::currentIndexChanged, this, &StatisticsLogWindow::ApplyFilter);
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("Count"));

  // The filter signals are already connected at this point, and ApplyFilter uses both model_ and
  // Count. Code that changes a filter's value belongs after this line.
  model_ = new StatLogModel(*table_, shown_, this);
  View = new QTableView(this);
  View->setObjectName(QStringLiteral("View"));
  View->setModel(model_);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->setSelectionBehavior(QAbstractItemView::SelectRows);
  View->horizontalHeader()->setStretchLastSection(true);
  View->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  View->verticalHeader()->setDefaultSectionSize(View->fontMetrics().height() + 6);

  auto* filters = new QHBoxLayout;
  filters->addWidget(OpenButton);
  filters->addSpacing(12);
  filters->addWidget(new QLabel(QStringLiteral("Элемент:"), this));
  filters->addWidget(ElementFilter);
  filters->addSpacing(12);
  filters->addWidget(TaktFilter);
  filters->addWidget(FromTakt);
  filters->addWidget(new QLabel(QStringLiteral("до"), this));
  filters->addWidget(ToTakt);
  filters->addStretch();
  filters->addWidget(Count);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(View, 1);
  ApplyFilter();
}

StatisticsLogWindow::~StatisticsLogWindow() = default;

// Reads a log and resets all filters to show the whole of it. On failure the filters and the table
// are refreshed as well, and the message comes last, over a window that is already up to date.
bool StatisticsLogWindow::OpenLog(const QString& path) {
  const std::string error = table_->Read(QFile::encodeName(path).toStdString());
  // Remembered even when reading fails, so the next open dialog starts in the same folder.
  folder_ = QFileInfo(path).absolutePath();
  setWindowTitle(error.empty() ? kCaption + QStringLiteral(" — ") + QFileInfo(path).fileName() : kCaption);
  {
    // Filling the filters must not filter once per name.
    const QSignalBlocker elements(ElementFilter), taktOn(TaktFilter), from(FromTakt), to(ToTakt);
    ElementFilter->clear();
    ElementFilter->addItem(kAllElements);
    // Names follow the "all elements" entry, so name i sits at index i + 1; ApplyFilter subtracts
    // the 1 again.
    for (const std::string& name : table_->ElementNames()) ElementFilter->addItem(FromCp1251(name));
    const std::optional<std::pair<int, int>> range = table_->TaktRange();
    TaktFilter->setChecked(false);
    TaktFilter->setEnabled(range.has_value());
    // With signals blocked, the handler that follows TaktFilter does not run, so the boxes are
    // disabled by hand.
    FromTakt->setEnabled(false);
    ToTakt->setEnabled(false);
    // For a log with takts 3 to 40, both boxes are limited to 3 to 40 and start at 3 and 40.
    // Without any takts, everything is 0 and the filter cannot be ticked.
    FromTakt->setRange(range ? range->first : 0, range ? range->second : 0);
    ToTakt->setRange(range ? range->first : 0, range ? range->second : 0);
    FromTakt->setValue(range ? range->first : 0);
    ToTakt->setValue(range ? range->second : 0);
  }
  // Until this runs, shown_ still holds record numbers of the previous log, so it must come before
  // anything that reads the model.
  ApplyFilter();
  View->resizeColumnsToContents();
  if (!error.empty()) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, FromCp1251(error), QMessageBox::Ok, this);
    box.exec();
    return false;
  }
  return true;
}

void StatisticsLogWindow::OpenWithDialog() {
  QFileDialog dialog(this, QStringLiteral("Открыть журнал статистики"), folder_, kLogFilter);
  dialog.setObjectName(QStringLiteral("OpenLogDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The window is brought up before reading, so an error message has a visible parent.
  show();
  raise();
  activateWindow();
  OpenLog(dialog.selectedFiles().first());
}

void StatisticsLogWindow::ApplyFilter() {
  StatLogFilter filter;
  // Index 0 is the "all elements" entry and -1 an empty list; both leave the element filter unset.
  if (const int index = ElementFilter->currentIndex(); index > 0)
    filter.element = table_->ElementNames()[static_cast<std::size_t>(index - 1)];
  // Unticked, the bounds stay unset and the values in the disabled boxes are ignored.
  if (TaktFilter->isChecked()) {
    filter.fromTakt = FromTakt->value();
    filter.toTakt = ToTakt->value();
  }
  shown_ = table_->Filter(filter);
  model_->Reset();
  Count->setText(QStringLiteral("Записей: %1 из %2").arg(shown_.size()).arg(table_->RecordCount()));
}

}  // namespace kaldo
