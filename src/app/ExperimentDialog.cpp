#include "app/ExperimentDialog.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>
#include <variant>

#include "app/ExperimentChart.h"
#include "app/MeasureCaptions.h"
#include "app/OpenModel.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/FileRead.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "platform/MessageTitles.h"
#include "platform/ThreadWaker.h"
#include "simulation/ExperimentRunner.h"
#include "simulation/MeasuresFiles.h"

namespace kaldo {

namespace {

const QString kCaption = QStringLiteral("Эксперимент");
const QString kExportCaption = QStringLiteral("Экспорт CSV");
const QString kNoSweep = QStringLiteral("(без перебора)");
const QString kBuiltInSettings = QStringLiteral("встроенные (по умолчанию), не файл настроек программы");
const QString kSettingsFilter = QStringLiteral("Файлы настроек (*.ini);;Все файлы (*)");
// The times said while the runs go are brought up to date this often.
constexpr int kPollMilliseconds = 1000;
constexpr QSize kInitialSize{1500, 880};
constexpr int kMeasureColumnWidth = 250;  // longer captions are cut; the whole one is in the hint

QString Utf8(const std::string& text) { return QString::fromStdString(text); }
std::string Utf8Of(const QString& text) { return text.toStdString(); }
QString Count(std::size_t n) { return QString::number(static_cast<qulonglong>(n)); }

// The summary's columns after the point and the sweep keys.
struct SummaryColumn {
  const char* caption;
  const char* hint;
};
const SummaryColumn kSummaryColumns[] = {
    {"Измерение", "Что измерено (в файлах — имя столбца runs.csv)"},
    {"Прогонов", "Прогоны точки перебора"},
    {"До конца", "Прогоны, прошедшие все такты: сводка считается по ним"},
    {"Среднее", "Среднее по повторениям"},
    {"Стандартное\nотклонение", "Выборочное стандартное отклонение (по n − 1)"},
    {"95 % ДИ,\nот", "Нижний конец 95-процентного доверительного интервала среднего (по Стьюденту)"},
    {"95 % ДИ,\nдо", "Верхний конец 95-процентного доверительного интервала среднего (по Стьюденту)"},
    {"Наименьшее", "Наименьшее значение по повторениям"},
    {"Наибольшее", "Наибольшее значение по повторениям"},
};

std::string Text(const std::optional<double>& value) { return value ? FormatMeasure(*value) : std::string(); }

}  // namespace

// The summary as a table: a row per sweep point and measure, in the order of summary.csv, the
// cells the texts summary.csv has (the measure said in words, its column name in the hint).
class SummaryTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetSummary(const ExperimentSummary* summary) {
    beginResetModel();
    summary_ = summary;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid() || summary_ == nullptr) return 0;
    return static_cast<int>(summary_->points.size() * summary_->measures.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(Leading() + std::size(kSummaryColumns));
  }
  // The measure of a row, as an index into summary.measures.
  std::size_t MeasureOf(int row) const { return static_cast<std::size_t>(row) % summary_->measures.size(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || summary_ == nullptr) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const PointSummary& p = summary_->points[row / summary_->measures.size()];
    const MeasureSummary& m = p.measures[MeasureOf(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    const std::size_t leading = Leading();
    const std::size_t measureColumn = leading;
    switch (role) {
      case Qt::DisplayRole:
        if (column == measureColumn) return MeasureCaption(m.measure);
        return Utf8(CellText(p, m, column));
      case Qt::ToolTipRole:
        return column == measureColumn ? MeasureCaption(m.measure) + QStringLiteral("\n") + Utf8(m.measure) : QVariant();
      case Qt::UserRole:  // the text summary.csv has
        return Utf8(column == measureColumn ? m.measure : CellText(p, m, column));
      case Qt::TextAlignmentRole:
        return column == measureColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || summary_ == nullptr || section < 0) return {};
    const auto column = static_cast<std::size_t>(section);
    const std::size_t leading = Leading();
    if (column == 0) {
      if (role == Qt::DisplayRole) return QStringLiteral("Точка");
      if (role == Qt::ToolTipRole) return QStringLiteral("Номер точки перебора");
      return {};
    }
    if (column < leading) {
      if (role == Qt::DisplayRole) return Utf8(summary_->sweep[column - 1]);
      if (role == Qt::ToolTipRole) return QStringLiteral("Значение перебора");
      return {};
    }
    if (column - leading >= std::size(kSummaryColumns)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kSummaryColumns[column - leading].caption);
    if (role == Qt::ToolTipRole) return QString::fromUtf8(kSummaryColumns[column - leading].hint);
    return {};
  }

 private:
  std::size_t Leading() const { return 1 + (summary_ != nullptr ? summary_->sweep.size() : 0); }
  std::string CellText(const PointSummary& p, const MeasureSummary& m, std::size_t column) const {
    const std::size_t leading = Leading();
    if (column == 0) return std::to_string(p.point);
    if (column < leading) return p.values[column - 1];
    const bool any = m.n > 0;
    switch (column - leading) {
      case 1: return std::to_string(p.runs);
      case 2: return std::to_string(m.n);
      case 3: return any ? FormatMeasure(m.mean) : std::string();
      case 4: return Text(m.stddev);
      case 5: return Text(m.low);
      case 6: return Text(m.high);
      case 7: return any ? FormatMeasure(m.min) : std::string();
      case 8: return any ? FormatMeasure(m.max) : std::string();
      default: return m.measure;
    }
  }

  const ExperimentSummary* summary_ = nullptr;
};

ExperimentDialog::ExperimentDialog(const OpenModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("ExperimentDialog"));
  setWindowTitle(kCaption);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  QSize size = kInitialSize;
  if (const QScreen* where = screen()) size = size.boundedTo(where->availableGeometry().size() - QSize(40, 60));
  resize(size);

  // ---- what to run ----
  const auto field = [this](const char* name, const QString& text, const QString& hint) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    return edit;
  };
  ReplicationsEdit = field("ReplicationsEdit", QStringLiteral("10"),
                           QStringLiteral("Сколько раз повторить каждую точку перебора; у повторения k часы датчика "
                                          "случайных чисел начинаются с первого значения + k × (2³² / повторений)"));
  TaktsEdit = field("TaktsEdit", QStringLiteral("100"), QStringLiteral("Длина каждого прогона в тактах"));
  FirstClockEdit = field("FirstClockEdit", QStringLiteral("0"),
                         QStringLiteral("С какого значения часов (миллисекунд) начинает датчик случайных чисел "
                                        "первое повторение"));
  JobsBox = new QSpinBox(this);
  JobsBox->setObjectName(QStringLiteral("JobsBox"));
  JobsBox->setRange(1, kMaxExperimentJobs);
  JobsBox->setValue(std::min(AvailableCores(), kMaxExperimentJobs));
  JobsBox->setToolTip(QStringLiteral("Сколько прогонов идёт одновременно (по умолчанию — число ядер: %1)")
                          .arg(AvailableCores()));
  auto* runs = new QGroupBox(QStringLiteral("Прогоны"), this);
  auto* runsForm = new QFormLayout(runs);
  runsForm->addRow(QStringLiteral("Повторений:"), ReplicationsEdit);
  runsForm->addRow(QStringLiteral("Тактов в прогоне:"), TaktsEdit);
  runsForm->addRow(QStringLiteral("Первое значение часов:"), FirstClockEdit);
  runsForm->addRow(QStringLiteral("Одновременно прогонов:"), JobsBox);

  ElementBox = new QComboBox(this);
  ElementBox->setObjectName(QStringLiteral("ElementBox"));
  ElementBox->setToolTip(QStringLiteral("Элемент, у которого от точки к точке меняется поле"));
  FieldBox = new QComboBox(this);
  FieldBox->setObjectName(QStringLiteral("FieldBox"));
  FieldBox->addItem(QStringLiteral("Параметр (Parametr): задержка"), static_cast<int>(SweepTarget::Parametr));
  FieldBox->addItem(QStringLiteral("Индекс (IndexMain)"), static_cast<int>(SweepTarget::IndexMain));
  ValuesEdit = field("ValuesEdit", QStringLiteral("1, 2, 3"),
                     QStringLiteral("Значения поля через запятую: по точке перебора на значение"));
  auto* sweep = new QGroupBox(QStringLiteral("Перебор"), this);
  auto* sweepForm = new QFormLayout(sweep);
  sweepForm->addRow(QStringLiteral("Элемент:"), ElementBox);
  sweepForm->addRow(QStringLiteral("Поле:"), FieldBox);
  sweepForm->addRow(QStringLiteral("Значения:"), ValuesEdit);
  connect(ElementBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    FieldBox->setEnabled(index > 0 && state_ != State::Running && state_ != State::Cancelling);
    ValuesEdit->setEnabled(FieldBox->isEnabled());
  });

  SettingsLabel = new QLabel(this);
  SettingsLabel->setObjectName(QStringLiteral("SettingsLabel"));
  SettingsLabel->setWordWrap(true);
  SettingsButton = new QPushButton(QStringLiteral("Файл настроек…"), this);
  SettingsButton->setObjectName(QStringLiteral("SettingsButton"));
  connect(SettingsButton, &QPushButton::clicked, this, &ExperimentDialog::ChooseSettingsClick);
  DefaultSettingsButton = new QPushButton(QStringLiteral("Встроенные"), this);
  DefaultSettingsButton->setObjectName(QStringLiteral("DefaultSettingsButton"));
  connect(DefaultSettingsButton, &QPushButton::clicked, this, [this] { SetSettingsFile(QString()); });
  auto* settingsRow = new QHBoxLayout;
  settingsRow->addWidget(new QLabel(QStringLiteral("Настройки прогонов:"), this));
  settingsRow->addWidget(SettingsLabel, 1);
  settingsRow->addWidget(SettingsButton);
  settingsRow->addWidget(DefaultSettingsButton);
  SetSettingsFile(QString());

  // ---- the run of it ----
  StartButton = new QPushButton(QStringLiteral("Начать"), this);
  StartButton->setObjectName(QStringLiteral("StartButton"));
  StartButton->setDefault(true);
  connect(StartButton, &QPushButton::clicked, this, &ExperimentDialog::StartClick);
  CancelButton = new QPushButton(QStringLiteral("Прервать"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(CancelButton, &QPushButton::clicked, this, &ExperimentDialog::CancelClick);
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setFormat(QStringLiteral("%v из %m"));
  Progress->setRange(0, 1);
  Progress->setValue(0);
  StateLabel = new QLabel(this);
  StateLabel->setObjectName(QStringLiteral("StateLabel"));
  StateLabel->setWordWrap(true);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(StartButton);
  runRow->addWidget(CancelButton);
  runRow->addWidget(Progress, 1);

  // ---- what came of it ----
  rows_ = new SummaryTableModel(this);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("Table"));
  rows_->SetSummary(&summary_);
  Table->setModel(rows_);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->hide();
  Table->setWordWrap(false);
  Table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  // A row's measure is the one plotted.
  connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    if (current.isValid()) MeasureBox->setCurrentIndex(static_cast<int>(rows_->MeasureOf(current.row())));
  });
  MeasureBox = new QComboBox(this);
  MeasureBox->setObjectName(QStringLiteral("MeasureBox"));
  MeasureBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(MeasureBox, &QComboBox::currentIndexChanged, this, [this] {
    PlotMeasure();
    MarkMeasureRow();
  });
  Chart = new QChartView(this);
  Chart->setObjectName(QStringLiteral("Chart"));
  Chart->setRenderHint(QPainter::Antialiasing);
  Chart->setMinimumSize(360, 300);
  auto* plot = new QWidget(this);
  auto* plotColumn = new QVBoxLayout(plot);
  plotColumn->setContentsMargins(0, 0, 0, 0);
  auto* measureRow = new QHBoxLayout;
  measureRow->addWidget(new QLabel(QStringLiteral("На графике:"), this));
  measureRow->addWidget(MeasureBox, 1);
  plotColumn->addLayout(measureRow);
  plotColumn->addWidget(Chart, 1);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(Table);
  splitter->addWidget(plot);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({size.width() * 3 / 5, size.width() * 2 / 5});

  ExportButton = new QPushButton(kExportCaption, this);
  ExportButton->setObjectName(QStringLiteral("ExportButton"));
  connect(ExportButton, &QPushButton::clicked, this, &ExperimentDialog::ExportClick);
  CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(ExportButton);
  bottomRow->addStretch(1);
  bottomRow->addWidget(CloseButton);

  auto* top = new QHBoxLayout;
  top->addWidget(runs, 1);
  top->addWidget(sweep, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(settingsRow);
  layout->addLayout(runRow);
  layout->addWidget(StateLabel);
  layout->addWidget(splitter, 1);
  layout->addLayout(bottomRow);

  waker_ = new ThreadWaker([this] { Poll(); }, this);
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &ExperimentDialog::Poll);
  exportFolder_ = QFile::decodeName(QByteArray::fromStdString(DataFolder()));
  SetState(State::Idle);
  PlotMeasure();
}

ExperimentDialog::~ExperimentDialog() { StopRunner(); }

void ExperimentDialog::ShowForModel() {
  if (state_ != State::Running && state_ != State::Cancelling) OfferElements();
  if (const TRabForm* area = model_.WorkArea()) modelName_ = area->windowTitle();
  setWindowTitle(modelName_.isEmpty() ? kCaption : kCaption + QStringLiteral(" — ") + modelName_);
  show();
  raise();
  activateWindow();
}

// The model's visible elements; the one chosen before stays chosen while the model has it, and
// the first transition is chosen for a model seen for the first time.
void ExperimentDialog::OfferElements() {
  const QString chosen = ElementBox->currentIndex() > 0 ? ElementBox->currentText() : QString();
  const bool first = ElementBox->count() == 0;
  ElementBox->clear();
  ElementBox->addItem(kNoSweep);
  int transition = -1;
  if (TRabForm* area = model_.WorkArea()) {
    for (const NetObject& object : area->Model().NetList()) {
      const auto* element = std::get_if<TimageS*>(&object);
      if (element == nullptr || !(*element)->Visible) continue;
      ElementBox->addItem(Utf8(Cp1251ToUtf8((*element)->Name)));
      if (transition < 0 && KindLetter((*element)->Name) == kKindPerexod) transition = ElementBox->count() - 1;
    }
  }
  const int again = chosen.isEmpty() ? -1 : ElementBox->findText(chosen);
  ElementBox->setCurrentIndex(again >= 0 ? again : (first || !chosen.isEmpty()) && transition > 0 ? transition : 0);
}

ExperimentForm ExperimentDialog::Form() const {
  ExperimentForm form;
  form.replications = Utf8Of(ReplicationsEdit->text());
  form.takts = Utf8Of(TaktsEdit->text());
  form.firstClock = Utf8Of(FirstClockEdit->text());
  if (ElementBox->currentIndex() > 0) form.element = Utf8Of(ElementBox->currentText());
  form.field = static_cast<SweepTarget>(FieldBox->currentData().toInt());
  form.values = Utf8Of(ValuesEdit->text());
  form.jobs = JobsBox->value();
  return form;
}

bool ExperimentDialog::Refuse(const QString& message) {
  lastMessage_ = message;
  QMessageBox box(QMessageBox::Warning, kWarningTitle, message, QMessageBox::Ok, this);
  box.exec();
  return false;
}

bool ExperimentDialog::StartClick() {
  if (state_ == State::Running || state_ == State::Cancelling) return false;
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (area == nullptr || editor == nullptr) return Refuse(QStringLiteral("Модель не открыта: нечего запускать."));
  const ExperimentForm form = Form();
  Experiment experiment;
  if (const std::string error = ReadExperimentForm(form, area->Model().KolMark, experiment); !error.empty())
    return Refuse(Utf8(error));

  std::string settingsBytes;
  if (!settingsFile_.isEmpty()) {
    const std::string path = QFile::encodeName(settingsFile_).toStdString();
    if (const int failure = ReadFileBytes(path, settingsBytes); failure != 0)
      return Refuse(Utf8(Cp1251ToUtf8(FileFailure("прочитать", path, failure))));
  }
  // The model as the windows hold it now; later edits do not reach the runs.
  auto setup = std::make_unique<ExperimentSetup>();
  if (const std::string error = setup->Make(experiment, area->Model(), editor->CurrentLines(), settingsBytes,
                                            Utf8Of(area->windowTitle()));
      !error.empty())
    return Refuse(QStringLiteral("Эксперимент не начат: %1").arg(Utf8(error)));

  StopRunner();
  setup_ = std::move(setup);
  runs_ = RunsTable();
  summary_ = ExperimentSummary();
  ShowSummary();
  const std::size_t total = setup_->Plan().RunCount();
  runner_ = std::make_unique<ExperimentRunner>(*setup_, RunRange{1, total}, form.jobs);
  // The workers tell of every finished run and of their end by waking the dialog's thread, which
  // then looks at the runner once for as many runs as finished. No worker tells anything once
  // the runner has been destroyed, which the dialog does before it goes.
  runner_->SetProgress([this](std::size_t, std::size_t) { waker_->Wake(); });
  runner_->SetEnded([this] { waker_->Wake(); });
  if (const std::string error = runner_->Start(); !error.empty()) {
    runner_.reset();
    SetState(State::Idle);
    return Refuse(Utf8(error));
  }
  Progress->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
  Progress->setValue(0);
  elapsed_.start();
  SetState(State::Running);
  poll_.start();
  Poll();
  return true;
}

void ExperimentDialog::CancelClick() {
  if (state_ != State::Running || !runner_) return;
  runner_->Cancel();
  SetState(State::Cancelling);
}

void ExperimentDialog::Poll() {
  if (!runner_) return;
  const std::size_t done = runner_->Done();
  const std::size_t total = runner_->Total();
  Progress->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
  const QString time = Utf8(ExperimentTimeText(done, total, static_cast<double>(elapsed_.elapsed()) / 1000));
  StateLabel->setText(state_ == State::Cancelling
                          ? QStringLiteral("Эксперимент прерывается: идущие прогоны останавливаются…")
                          : QStringLiteral("Прогоны: %1 из %2, %3.").arg(Count(done), Count(total), time));
  if (runner_->Ended()) Finish();
}

void ExperimentDialog::Finish() {
  poll_.stop();
  runner_->Join();
  const std::vector<RunRecord> records = runner_->Records();
  const bool cancelled = runner_->Cancelled();
  const std::size_t total = runner_->Total();
  const std::size_t overlaps = runner_->Overlaps();
  runner_.reset();
  runs_ = MakeRunsTable(*setup_, records);
  if (const std::string error = Summarise(runs_, summary_); !error.empty()) summary_ = ExperimentSummary();
  std::size_t early = 0;
  for (const RunRecord& record : records) early += record.completed ? 0 : 1;

  const QString time = Utf8(DurationText(static_cast<double>(elapsed_.elapsed()) / 1000));
  QString text = cancelled ? QStringLiteral("Эксперимент прерван через %3: закончено прогонов %1 из %2, сводка — по ним.")
                                 .arg(Count(records.size()), Count(total), time)
                           : QStringLiteral("Эксперимент закончен за %2: прогонов %1.").arg(Count(records.size()), time);
  if (early > 0)
    text += QStringLiteral(" Прогонов, закончившихся раньше последнего такта: %1 (в сводку не вошли; причина — в "
                           "столбцах end и error файла runs.csv).")
                .arg(Count(early));
  if (overlaps > 0)
    text += QStringLiteral(" Прогонов, прочитавших часы больше раз, чем шаг часов повторений (%1): %2 — их случайные "
                           "числа заходят на значения часов следующих повторений.")
                .arg(QString::number(setup_->Spec().clockStep), Count(overlaps));
  StateLabel->setText(text);
  SetState(State::Ended);
  ShowSummary();
  emit experimentEnded();
}

void ExperimentDialog::ShowSummary() {
  rows_->SetSummary(&summary_);
  const int measureColumn = 1 + static_cast<int>(summary_.sweep.size());
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->horizontalHeader()->setSectionResizeMode(measureColumn, QHeaderView::Interactive);
  Table->horizontalHeader()->resizeSection(measureColumn, kMeasureColumnWidth);
  const QSignalBlocker quiet(MeasureBox);
  const int chosen = MeasureBox->currentIndex();
  MeasureBox->clear();
  for (const std::string& measure : summary_.measures)
    MeasureBox->addItem(MeasureCaption(measure), Utf8(measure));
  // The queue of the model is what a sweep usually asks about: its mean length is shown first.
  int first = chosen >= 0 && chosen < MeasureBox->count() ? chosen : -1;
  for (int i = 0; first < 0 && i < MeasureBox->count(); ++i)
    if (MeasureBox->itemData(i).toString().endsWith(QStringLiteral(".queue_mean"))) first = i;
  MeasureBox->setCurrentIndex(first >= 0 ? first : 0);
  PlotMeasure();
  MarkMeasureRow();
}

// The table's current row is one of the plotted measure (of the point it was on), so that the
// table taking the focus keeps the measure.
void ExperimentDialog::MarkMeasureRow() {
  const int measure = MeasureBox->currentIndex();
  const int measures = static_cast<int>(summary_.measures.size());
  if (measure < 0 || measures == 0 || summary_.points.empty()) return;
  const QModelIndex current = Table->currentIndex();
  if (current.isValid() && static_cast<int>(rows_->MeasureOf(current.row())) == measure) return;
  const int point = current.isValid() ? current.row() / measures : 0;
  const QModelIndex row = rows_->index(point * measures + measure, std::max(current.column(), 0));
  Table->setCurrentIndex(row);
  Table->scrollTo(row);
}

void ExperimentDialog::PlotMeasure() {
  const int measure = MeasureBox->currentIndex();
  QChart* chart = summary_.points.empty() || measure < 0
                      ? MeansChart(ExperimentSummary(), 0,
                                   state_ == State::Ended ? QStringLiteral("Ни один прогон не закончен")
                                                          : QStringLiteral("Сводки ещё нет"))
                      : MeansChart(summary_, static_cast<std::size_t>(measure), MeasureBox->currentText());
  QChart* old = Chart->chart();
  Chart->setChart(chart);
  delete old;
}

void ExperimentDialog::SetState(State state) {
  state_ = state;
  const bool busy = state == State::Running || state == State::Cancelling;
  for (QWidget* input : std::initializer_list<QWidget*>{ReplicationsEdit, TaktsEdit, FirstClockEdit, JobsBox,
                                                        ElementBox, SettingsButton})
    input->setEnabled(!busy);
  DefaultSettingsButton->setEnabled(!busy && !settingsFile_.isEmpty());
  FieldBox->setEnabled(!busy && ElementBox->currentIndex() > 0);
  ValuesEdit->setEnabled(FieldBox->isEnabled());
  StartButton->setEnabled(!busy);
  CancelButton->setEnabled(state == State::Running);
  Progress->setTextVisible(state != State::Idle);
  ExportButton->setEnabled(state == State::Ended);
  if (state == State::Idle) StateLabel->setText(QStringLiteral("Задайте прогоны и перебор и нажмите «Начать»."));
}

void ExperimentDialog::StopRunner() {
  poll_.stop();
  runner_.reset();  // cancels the runs under way and waits for the workers
}

void ExperimentDialog::done(int result) {
  // What was finished is kept and shown when the dialog opens again.
  if (state_ == State::Running || state_ == State::Cancelling) {
    runner_->Cancel();
    runner_->Join();
    Finish();
  }
  QDialog::done(result);
}

// ---- settings ----

void ExperimentDialog::SetSettingsFile(const QString& path) {
  settingsFile_ = path;
  SettingsLabel->setText(path.isEmpty() ? kBuiltInSettings : QDir::toNativeSeparators(path));
  DefaultSettingsButton->setEnabled(!path.isEmpty() && state_ != State::Running && state_ != State::Cancelling);
}

void ExperimentDialog::ChooseSettingsClick() {
  QFileDialog dialog(this, QStringLiteral("Настройки прогонов"),
                     settingsFile_.isEmpty() ? exportFolder_ : QFileInfo(settingsFile_).absolutePath(), kSettingsFilter);
  dialog.setObjectName(QStringLiteral("SettingsDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SetSettingsFile(dialog.selectedFiles().first());
}

// ---- export ----

QString ExperimentDialog::ExportCsv(const QString& folder) {
  if (state_ != State::Ended) return QStringLiteral("Эксперимент ещё не закончен: выгружать нечего.");
  return Utf8(WriteExperimentFiles(QFile::encodeName(folder).toStdString(), runs_));
}

void ExperimentDialog::ExportClick() {
  QFileDialog dialog(this, kExportCaption + QStringLiteral(": папка для runs.csv, summary.csv и summary.json"),
                     exportFolder_);
  dialog.setObjectName(QStringLiteral("ExportDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString folder = dialog.selectedFiles().first();
  exportFolder_ = folder;
  QStringList present;
  for (std::string_view name : {kRunsFileName, kSummaryCsvName, kSummaryJsonName}) {
    const QString file = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (QFileInfo::exists(QDir(folder).filePath(file))) present << file;
  }
  if (!present.isEmpty()) {
    QMessageBox ask(QMessageBox::Question, kExportCaption,
                    QStringLiteral("В папке «%1» уже есть %2. Заменить?")
                        .arg(QDir::toNativeSeparators(folder), present.join(QStringLiteral(", "))),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("Заменить"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
    if (ask.exec() != QMessageBox::Yes) return;
  }
  const QString error = ExportCsv(folder);
  if (error.isEmpty()) {
    StateLabel->setText(StateLabel->text() + QStringLiteral(" Выгружено в «%1».").arg(QDir::toNativeSeparators(folder)));
    return;
  }
  lastMessage_ = error;
  QMessageBox box(QMessageBox::Critical, kErrorTitle, error, QMessageBox::Ok, this);
  box.exec();
}

}  // namespace kaldo
