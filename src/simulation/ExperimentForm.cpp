/*
 * Builds an experiment from the texts typed into a form, and words the elapsed and remaining time
 * of a series of runs. Fields are checked one after another and the first bad one ends the reading
 * with its message. Number parsing, sweep values, the default clock step and the final check are
 * those of the experiment file, so both routes obey the same limits. The caller's experiment is
 * replaced only on success.
 */
#include "simulation/ExperimentForm.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "model/TextHelpers.h"
#include "simulation/ExperimentFile.h"

namespace kaldo {

namespace {

// The dot is included because these are appended to the element's name, giving the key the same
// shape as in the file.
constexpr std::string_view kParametrKey = ".Parametr";
constexpr std::string_view kIndexMainKey = ".IndexMain";
constexpr std::int64_t kLargestCount = std::numeric_limits<std::int32_t>::max();

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// ReadWholeNumber with blanks around it allowed.
std::optional<std::int64_t> ReadWhole(std::string_view text) { return ReadWholeNumber(TrimBlanks(text)); }

// A count field (replications, takts): 1 .. 2^31 - 1. `what` names it: "повторений".
std::string ReadCount(std::string_view text, std::string_view what, int& out) {
  const std::string range = "от 1 до " + std::to_string(kLargestCount);
  const std::string named = "Число " + std::string(what);
  // A blank field gets its own message, as there is no typed text to quote.
  if (TrimBlanks(text).empty()) return "Не задано число " + std::string(what) + ": впишите целое число " + range + ".";
  const std::optional<std::int64_t> value = ReadWhole(text);
  if (!value) return named + ": " + Quoted(TrimBlanks(text)) + " — не целое число; нужно " + range + ".";
  if (*value < 1 || *value > kLargestCount)
    return named + " должно быть " + range + ", а не " + std::to_string(*value) + ".";
  out = static_cast<int>(*value);
  return "";
}

}  // namespace

std::string ReadExperimentForm(const ExperimentForm& form, int kolMark, Experiment& experiment) {
  Experiment e;
  if (std::string error = ReadCount(form.replications, "повторений", e.replications); !error.empty()) return error;
  if (std::string error = ReadCount(form.takts, "тактов", e.takts); !error.empty()) return error;
  // A blank field keeps the default clock of 0.
  if (!TrimBlanks(form.firstClock).empty()) {
    const std::optional<std::int64_t> clock = ReadWhole(form.firstClock);
    if (!clock)
      return "Первое значение часов: " + Quoted(TrimBlanks(form.firstClock)) +
             " — не целое число (нужно от -9223372036854775808 до 9223372036854775807).";
    e.firstClock = *clock;
  }
  // The step is derived, not typed, so the clock check in CheckExperiment holds for any count
  // accepted above.
  e.clockStep = DefaultClockStep(e.replications);
  // Only the range is checked here; the number of jobs is not part of the experiment.
  if (form.jobs < 1 || form.jobs > kMaxExperimentJobs)
    return "Одновременных прогонов должно быть от 1 до " + std::to_string(kMaxExperimentJobs) + ".";

  // No element means no sweep, and the typed values are then ignored.
  if (!form.element.empty()) {
    SweepAxis axis;
    // Anything but IndexMain becomes Parametr, so a settings key can't be swept from here.
    axis.target = form.field == SweepTarget::IndexMain ? SweepTarget::IndexMain : SweepTarget::Parametr;
    axis.element = form.element;
    axis.key = form.element + std::string(axis.target == SweepTarget::IndexMain ? kIndexMainKey : kParametrKey);
    if (TrimBlanks(form.values).empty())
      return "Не заданы значения перебора " + axis.key + ": впишите их через запятую, например «1, 2, 3».";
    if (std::string error = ReadSweepValues(form.values, axis); !error.empty()) return "Значения перебора: " + error + ".";
    e.sweep.push_back(std::move(axis));
  }
  if (kolMark <= 0) return "В модели нет ни одной маркировки: прогонам нечего запускать.";
  // Can still fail on the total: 1000 replications with 1001 values exceed the run limit.
  if (std::string error = CheckExperiment(e); !error.empty()) return "Эксперимент не начат: " + error + ".";
  experiment = std::move(e);
  return "";
}

std::string DurationText(double seconds) {
  // Rounds to the nearest second, so 59.5 shows as 1:00 and 3725 as 1:02:05; zero, negative and
  // NaN input give 0:00.
  const long long s = seconds > 0 ? static_cast<long long>(seconds + 0.5) : 0;
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

std::string ExperimentTimeText(std::size_t done, std::size_t total, double elapsedSeconds) {
  std::string text = "прошло " + DurationText(elapsedSeconds);
  // The estimate is the mean time per finished run times the runs left: 4 of 10 done in 40 seconds
  // leaves about 1:00. The condition prevents a division by zero and keeps the unsigned
  // subtraction from wrapping.
  if (done > 0 && done < total)
    text += ", осталось около " +
            DurationText(elapsedSeconds / static_cast<double>(done) * static_cast<double>(total - done));
  return text;
}

}  // namespace kaldo
