#pragma once
// The experiment file: an INI file (the project's own dialect, IniFile.h) that names a model, the
// run length, the replications and their clocks, a settings file, and the values to sweep.
//
//   [Experiment]
//   Model=bank.ALF
//   Takts=1000
//   Replications=16
//   FirstClock=0
//   ClockStep=268435456
//   Settings=runs.ini
//   [Sweep]
//   PEREXOD1.Parametr=1,2,3
//   FormParametr.KolAtribFishki=0,2
//
// Model and Settings are relative to the experiment file's folder; without Settings every run
// has the built-in defaults (never the user's own settings file). Replication k (0 .. R - 1)
// starts its clock at FirstClock (default 0) + k * ClockStep (default 2^32 div R). A sweep key is
// an element's delay (ELEMENT.Parametr), its index (ELEMENT.IndexMain) or a key of the
// settings (SECTION.KEY), with a comma-separated list of values; several keys are crossed, the
// last one varying fastest.
//
// Messages are UTF-8 (they name paths).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/IniFile.h"

namespace kaldo {

inline constexpr std::string_view kExperimentSection = "Experiment";
inline constexpr std::string_view kSweepSection = "Sweep";

// The clock values a replication may read without reaching the next one's: a 32-bit seed takes
// the clock modulo 2^32, so R replications share 2^32 values.
inline constexpr std::int64_t kClockValues = std::int64_t{1} << 32;
// The most runs (sweep points times replications) one experiment may ask for.
inline constexpr std::int64_t kMaxExperimentRuns = 1'000'000;

// What a sweep key changes in every run of a sweep point.
enum class SweepTarget { Parametr, IndexMain, Setting };

struct SweepAxis {
  std::string key;  // as the file writes it: "PEREXOD1.Parametr", "FormParametr.KolAtribFishki"
  SweepTarget target = SweepTarget::Parametr;
  std::string element;  // Parametr, IndexMain: the element's name
  std::string section;  // Setting: the settings section and key
  std::string settingKey;
  std::vector<std::string> values;  // the texts of the list, blanks around them removed
};

struct Experiment {
  std::string model;     // the model file: resolved against the experiment file's folder
  int takts = 1;
  int replications = 1;
  std::int64_t firstClock = 0;
  std::int64_t clockStep = kClockValues;
  std::string settings;  // a settings file, resolved; "" for the built-in defaults
  std::vector<SweepAxis> sweep;
};

// 2^32 div R.
std::int64_t DefaultClockStep(int replications);

// A whole decimal number with an optional "+" or "-" that fits in 64 bits, nothing around it.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text);

// A sweep key read: "ELEMENT.Parametr", "ELEMENT.IndexMain" (the field named in any case of
// Latin letters) or "SECTION.KEY" of the settings' sections FormParametr, Statistika and
// FormTexn. "" or the reason it is none of them.
std::string ReadSweepKey(std::string_view key, SweepAxis& axis);
// The values of a sweep key: the comma-separated list, each value trimmed; Parametr and
// IndexMain take whole 32-bit numbers. "" or the reason.
std::string ReadSweepValues(std::string_view list, SweepAxis& axis);

// Checks what holds for any experiment, read from a file or put together in the program:
// takts and replications above 0, the clock step 1 .. 2^32, R × ClockStep within 2^32 (so no
// two replications start on the same seed), every sweep key with values, and at most
// kMaxExperimentRuns runs. "" or the reason.
std::string CheckExperiment(const Experiment& experiment);

// Reads the experiment from a loaded file; relative paths are taken from `folder`. "" or the
// message (naming the section, key or line); every key must be one of the file's own.
std::string ReadExperiment(const IniFile& file, const std::string& folder, Experiment& experiment);
// The same from a file on disk; the message names the file.
std::string ReadExperimentFile(const std::string& path, Experiment& experiment);

}  // namespace kaldo
