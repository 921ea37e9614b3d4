#pragma once
// What every run of an experiment shares, fixed before the first one starts and only read while
// they last: the model as model file bytes (each run reads them into a net of its own), the
// unit text, the settings of each sweep point, and the columns of the runs' table. One run is
// carried out by Run, on any thread, with a clock and a random generator of its own and the
// measures of its summary as the row of the runs' table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/Net.h"
#include "model/Settings.h"
#include "script/UnitText.h"
#include "simulation/ExperimentFile.h"
#include "simulation/ExperimentPlan.h"

namespace kaldo {

class TRunHeard;

// The columns of the runs' table before the sweep keys, between them and the measures, and
// after the measures.
inline constexpr std::string_view kRunColumn = "run";
inline constexpr std::string_view kPointColumn = "point";
inline constexpr std::string_view kReplicationColumn = "replication";
inline constexpr std::string_view kClockStartColumn = "clock_start";
inline constexpr std::string_view kClockReadingsColumn = "clock_readings";
inline constexpr std::string_view kClockOverlapColumn = "clock_overlap";
inline constexpr std::string_view kErrorColumn = "error";

// One run's row of the runs' table (UTF-8 texts, one per column), and what the runner needs to
// know of it.
struct RunRecord {
  std::size_t number = 0;
  std::vector<std::string> fields;
  bool completed = false;  // it ran every takt
  bool cancelled = false;  // stopped by a cancel of the experiment: not a finished run
  bool overlap = false;    // it read the clock more often than ClockStep
};

// Lets another thread stop the run under way on a worker.
class RunStopper {
 public:
  void Attach(TRunHeard& run);
  void Detach();
  // Stops the run under way, and every later one at its start.
  void Stop();
  bool Stopped() const;

 private:
  mutable std::mutex mutex_;
  TRunHeard* run_ = nullptr;
  bool stopped_ = false;
};

class ExperimentSetup {
 public:
  // Checks the experiment against the model and makes the setup. `net` is the model as read
  // (or as the working area holds it); `settingsBytes` the settings file every run starts from
  // ("" for the built-in defaults); `modelName` names the model in messages and the runs. ""
  // or the reason (UTF-8): an element of the sweep that the model does not hold, a model that
  // cannot be written out whole.
  std::string Make(const Experiment& experiment, const Net& net, const UnitText& unit,
                   const std::string& settingsBytes, const std::string& modelName);

  const Experiment& Spec() const { return experiment_; }
  const ExperimentPlan& Plan() const { return *plan_; }
  // The runs' table's columns: run, point, the sweep keys, replication, clock_start,
  // clock_readings, clock_overlap, the run measures (RunColumns), ELEMENT.measure for every
  // element and measure that applies to its kind, error.
  const std::vector<std::string>& Columns() const { return columns_; }
  // 16 hexadecimal digits that differ when the model, the unit text, the settings or the
  // experiment differ: the shards of one experiment carry the same.
  const std::string& Fingerprint() const { return fingerprint_; }

  // Carries out run `number` (1 .. RunCount) to its end on the calling thread. The statistics
  // log is never kept in an experiment's runs. `stopper`, when given, may stop it.
  RunRecord Run(std::size_t number, RunStopper* stopper = nullptr) const;

  // The settings and the net of a sweep point's runs.
  TSettings PointSettings(std::size_t point) const;
  // Reads the model into `net` (which should be new) with the point's element values.
  void MakeNet(std::size_t point, Net& net) const;

 private:
  struct ElementColumn {
    std::size_t element;  // in the run's measures
    std::size_t column;   // of ElementColumns()
  };

  Experiment experiment_;
  std::unique_ptr<ExperimentPlan> plan_;
  std::string modelBytes_;
  std::string modelName_;  // Windows-1251, as a run's caption
  UnitText unit_;
  std::string settingsBytes_;
  TSettings settings_;  // of the settings file, for a point that sweeps none of its keys
  bool settingsSwept_ = false;
  std::vector<std::string> columns_;
  std::vector<ElementColumn> elementColumns_;
  std::string fingerprint_;
};

}  // namespace kaldo
