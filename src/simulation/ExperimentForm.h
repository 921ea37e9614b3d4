#pragma once
// The experiment the program's dialog puts together from its fields: the replications, the
// takts, the first clock value, at most one sweep (an element's Parametr or IndexMain over a
// comma-separated list of values) and how many runs go at a time. The texts are read here, so
// that the dialog only shows the message; messages are Russian (UTF-8) and name the field.
#include <cstddef>
#include <string>

#include "simulation/ExperimentFile.h"

namespace kaldo {

// The most runs at a time the dialog offers.
inline constexpr int kMaxExperimentJobs = 256;

struct ExperimentForm {
  std::string replications;  // the fields' texts, as typed
  std::string takts;
  std::string firstClock;
  std::string element;  // the element swept (UTF-8); "" for no sweep
  SweepTarget field = SweepTarget::Parametr;  // Parametr or IndexMain
  std::string values;                        // the sweep's values, comma-separated
  int jobs = 1;
};

// Reads the form into an experiment with the default clock step (2^32 div R) and the built-in
// settings; `kolMark` is the model's counter of marking names (no marking ever placed: nothing
// for a run to do). "" or the message.
std::string ReadExperimentForm(const ExperimentForm& form, int kolMark, Experiment& experiment);

// "0:07", "1:02:03": a time in whole seconds, as the progress line says it.
std::string DurationText(double seconds);
// "прошло 0:03, осталось около 0:13": the time since the start and, once a run is done and
// some are left, the time the rest should take at the pace so far.
std::string ExperimentTimeText(std::size_t done, std::size_t total, double elapsedSeconds);

}  // namespace kaldo
