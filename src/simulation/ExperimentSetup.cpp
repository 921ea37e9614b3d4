/*
 * Prepares an experiment once and then carries out its runs one by one from that fixed state. Make
 * must have succeeded first: it keeps the model as bytes, the settings, the plan and the table's
 * columns. Run then only reads them, building a net, clock and settings of its own for the run's
 * sweep point and turning the measures into a row whose cells follow the column order laid down by
 * Make. A RunStopper is the one object here that two threads meet on, under its mutex, while a run
 * is attached to it.
 */
#include "simulation/ExperimentSetup.h"

#include <new>
#include <stdexcept>

#include "model/FileWrite.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "simulation/MeasuresFiles.h"
#include "simulation/RunHeard.h"

namespace kaldo {

namespace {

// The view of an experiment's run: nobody watches; a pause (Stop_ped) is resumed at once, as
// kaldo-cli run does, and the texts are dropped.
class ExperimentRunView final : public NullRunView {
 public:
  void Paused(int) override { run->Resume(); }
  // Only the error text is kept; Run puts it, converted to UTF-8, into the row's last cell.
  void RunFinished(RunEnd, int, const std::string& text) override { errorText = text; }

  TRunHeard* run = nullptr;
  std::string errorText;  // Windows-1251
};

std::string Integer(long long value) { return std::to_string(value); }

bool SweepsSettings(const Experiment& experiment) {
  for (const SweepAxis& axis : experiment.sweep)
    if (axis.target == SweepTarget::Setting) return true;
  return false;
}

TSettings SettingsOf(const IniFile& file) {
  TSettings settings = DefaultSettings();
  PlainEditorValues editor = DefaultEditorValues();
  ReadValues(file, editor, settings);
  // Set after the file is read, so that no value in the settings file or in a sweep can turn the
  // statistics log on.
  settings.Start_Stat = false;
  return settings;
}

}  // namespace

void RunStopper::Attach(TRunHeard& run) {
  std::lock_guard lock(mutex_);
  run_ = &run;
  // A Stop that came before the run was attached is delivered here. As both sides hold the mutex,
  // either Stop finds the run or Attach finds the flag, and no cancel is lost in between.
  if (stopped_) run.Stop();
}

void RunStopper::Detach() {
  // Waits for a Stop in progress on another thread; after this, Stop no longer reaches the run,
  // which may then be destroyed.
  std::lock_guard lock(mutex_);
  run_ = nullptr;
}

bool RunStopper::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void RunStopper::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (run_ != nullptr) run_->Stop();
}

std::string ExperimentSetup::Make(const Experiment& experiment, const Net& net, const UnitText& unit,
                                  const std::string& settingsBytes, const std::string& modelName) {
  // Everything below relies on the checked experiment, so this comes before any member is changed.
  // A later failure leaves the setup half filled, and it must not be used for runs.
  if (std::string error = CheckExperiment(experiment); !error.empty()) return error;
  experiment_ = experiment;
  plan_ = std::make_unique<ExperimentPlan>(experiment_);
  unit_ = unit;
  modelName_ = TryUtf8ToCp1251(modelName).value_or(modelName);
  NoProgress progress;
  std::string valueError;
  modelBytes_ = ModelFileBytes(net, {}, progress, &valueError);
  if (std::string error = ModelBytesError(modelBytes_, valueError); !error.empty()) return Cp1251ToUtf8(error);

  IniFile settingsFile;
  if (std::string error = settingsFile.LoadBytes(settingsBytes); !error.empty()) return Cp1251ToUtf8(error);
  settingsBytes_ = settingsBytes;
  settings_ = SettingsOf(settingsFile);
  settingsSwept_ = SweepsSettings(experiment_);

  // The runs read the bytes, not `net`: the elements and columns are those of the bytes.
  Net probe;
  const LoadResult loaded = LoadModelBytes(modelBytes_, modelName_, probe, progress);
  if (!loaded.Ok()) return Cp1251ToUtf8(loaded.error);
  for (const SweepAxis& axis : experiment_.sweep) {
    if (axis.target == SweepTarget::Setting) continue;
    const TimageS* element = FindElement(probe, TryUtf8ToCp1251(axis.element).value_or(axis.element));
    // Finding each swept element here lets MakeNet use the result of the same search, over the
    // same bytes, without a null test.
    if (element == nullptr) return axis.key + ": в модели нет элемента " + axis.element;
  }

  columns_ = {std::string(kRunColumn), std::string(kPointColumn)};
  for (const SweepAxis& axis : experiment_.sweep) columns_.push_back(axis.key);
  for (std::string_view c : {kReplicationColumn, kClockStartColumn, kClockReadingsColumn, kClockOverlapColumn})
    columns_.emplace_back(c);
  for (std::string_view c : RunColumns()) columns_.emplace_back(c);
  // Measures of a net that has not run serve only as the list of elements with their names and
  // kinds, so the columns are settled before the first run.
  const RunResults shape = RunMeasures(probe).Results();
  const std::vector<MeasureColumn>& elementColumns = ElementColumns();
  elementColumns_.clear();
  for (std::size_t e = 0; e < shape.elements.size(); ++e) {
    // The name and the kind are the column's own name; the measures follow.
    for (std::size_t c = 2; c < elementColumns.size(); ++c) {
      if (!ColumnApplies(shape.elements[e], elementColumns[c])) continue;
      columns_.push_back(Cp1251ToUtf8(shape.elements[e].name) + "." + std::string(elementColumns[c].key));
      // Remembers which element and measure the column just added stands for; Run walks this list
      // to fill the cells in the same order.
      elementColumns_.push_back({e, c});
    }
  }
  columns_.emplace_back(kErrorColumn);

  // The identity strings together all that shapes the results. The zero bytes mark where one part
  // ends: without them the sweep values "1", "23" and "12", "3" would give the same text. The
  // model's name is left out, so renaming alone does not change the fingerprint.
  std::string identity = modelBytes_;
  identity += '\0';
  for (const std::string& line : unit_) identity += line + "\n";
  identity += '\0' + settingsBytes_ + '\0';
  identity += Integer(experiment_.takts) + " " + Integer(experiment_.replications) + " " +
              Integer(experiment_.firstClock) + " " + Integer(experiment_.clockStep);
  for (const SweepAxis& axis : experiment_.sweep) {
    identity += '\0' + axis.key;
    for (const std::string& value : axis.values) identity += '\0' + value;
  }
  fingerprint_ = TextHash(identity);
  return "";
}

TSettings ExperimentSetup::PointSettings(std::size_t point) const {
  // Without a swept setting all points share the settings read in Make, and the file need not be
  // parsed again for every run.
  if (!settingsSwept_) return settings_;
  IniFile file;
  file.LoadBytes(settingsBytes_);
  const std::vector<std::string> values = plan_->PointValues(point);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SweepAxis& axis = experiment_.sweep[i];
    // The point's values are written over the file's own before it is read, so a swept key goes
    // through the same reading as one typed in the file. Element axes are left to MakeNet.
    if (axis.target == SweepTarget::Setting) file.WriteString(axis.section, axis.settingKey, values[i]);
  }
  return SettingsOf(file);
}

void ExperimentSetup::MakeNet(std::size_t point, Net& net) const {
  NoProgress progress;
  const LoadResult loaded = LoadModelBytes(modelBytes_, modelName_, net, progress);
  if (!loaded.Ok()) throw std::runtime_error(loaded.error);  // the bytes read once in Make
  const std::vector<std::string> values = plan_->PointValues(point);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SweepAxis& axis = experiment_.sweep[i];
    // The values list has one entry per axis, settings included, so i must keep counting over the
    // axes skipped here.
    if (axis.target == SweepTarget::Setting) continue;
    TimageS* element = FindElement(net, TryUtf8ToCp1251(axis.element).value_or(axis.element));
    const int value = std::stoi(values[i]);  // checked by ReadSweepValues
    if (axis.target == SweepTarget::Parametr) element->Parametr = value;
    else element->IndexMain = value;
  }
}

RunRecord ExperimentSetup::Run(std::size_t number, RunStopper* stopper) const {
  const PlannedRun planned = plan_->Run(number);
  // Made outside the try block and held by a shared pointer, as the readings are still needed for
  // the row after the run object is gone.
  auto clock = std::make_shared<FixedClock>(planned.clockStart);
  RunResults results;
  std::string errorText;
  try {
    Net net;
    MakeNet(planned.point, net);
    FixedUnitSource source(unit_);
    ExperimentRunView view;
    RunRequest request;
    request.RunLength = experiment_.takts;
    request.modelName = modelName_;
    request.continuousAtStart = true;
    request.clock = clock;
    request.settings = PointSettings(planned.point);
    TRunHeard run(net, source, view, std::move(request));
    view.run = &run;
    if (stopper != nullptr) stopper->Attach(run);
    run.Execute();
    // Must come before the end of this block, where the run is destroyed; otherwise a later Stop
    // would call into a dead object.
    if (stopper != nullptr) stopper->Detach();
    results = run.Results();
    errorText = view.errorText;
  } catch (const std::bad_alloc&) {
    // Reading the net or making the run: nothing of it ran.
    if (stopper != nullptr) stopper->Detach();
    // Starts from empty results, so nothing half made gets into the row; the run still yields a
    // full row, with the memory failure as its end.
    results = RunResults();
    results.runLength = experiment_.takts;
    results.end = RunEnd::ExpressionError;
    results.failure = RunFailureKind::Memory;
    errorText = OutOfMemoryText(0);
  }

  RunRecord record;
  record.number = number;
  record.completed = results.end == RunEnd::Completed;
  // Only a cancel stops an experiment's run (nobody presses a key in it).
  record.cancelled = results.end == RunEnd::Stopped && stopper != nullptr && stopper->Stopped();
  // With a ClockStep of 100, 100 readings are no overlap and 101 are.
  record.overlap = clock->Readings() > experiment_.clockStep;
  // The cells must be pushed in exactly the order in which Make built columns_; a column added in
  // one place has to be added in the other.
  std::vector<std::string>& f = record.fields;
  f.reserve(columns_.size());
  f.push_back(Integer(static_cast<long long>(number)));
  // Points count from 0 in the plan but from 1 in the table.
  f.push_back(Integer(static_cast<long long>(planned.point + 1)));
  for (std::string& value : plan_->PointValues(planned.point)) f.push_back(std::move(value));
  f.push_back(Integer(planned.replication));
  f.push_back(Integer(planned.clockStart));
  f.push_back(Integer(clock->Readings()));
  f.push_back(record.overlap ? "1" : "0");
  for (std::size_t c = 0; c < RunColumns().size(); ++c) f.push_back(RunValueText(results, c));
  // After a memory failure the results hold no elements; the cells are then left empty, so that
  // the row keeps one cell per column.
  for (const ElementColumn& column : elementColumns_)
    f.push_back(column.element < results.elements.size()
                    ? ElementValueText(results.elements[column.element], column.column)
                    : std::string());
  f.push_back(Cp1251ToUtf8(errorText));
  return record;
}

}  // namespace kaldo
