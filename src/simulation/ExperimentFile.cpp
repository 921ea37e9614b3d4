/*
 * Turns a loaded INI file into a checked experiment, or into a message about the first thing found
 * wrong. Names come before values: one pass over the sections rejects unknown sections and keys,
 * and only then are the run settings and the sweep axes parsed. Each axis takes two calls in a
 * fixed order, because the key decides which target the values are checked against. The finished
 * experiment passes the common limit checks before it replaces the caller's object, so a failed
 * read leaves that object as it was.
 */
#include "simulation/ExperimentFile.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>

#include "model/FileNames.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "model/TextHelpers.h"

namespace kaldo {

namespace {

constexpr std::string_view kModelKey = "Model";
constexpr std::string_view kTaktsKey = "Takts";
constexpr std::string_view kReplicationsKey = "Replications";
constexpr std::string_view kFirstClockKey = "FirstClock";
constexpr std::string_view kClockStepKey = "ClockStep";
constexpr std::string_view kSettingsKey = "Settings";
// Both the test for unknown keys and the list of keys in its message use this array, so a new key
// has to be added here to be accepted.
constexpr std::string_view kExperimentKeys[] = {kModelKey,      kTaktsKey,     kReplicationsKey,
                                                kFirstClockKey, kClockStepKey, kSettingsKey};
constexpr std::string_view kParametrField = "Parametr";
constexpr std::string_view kIndexMainField = "IndexMain";
// These names are compared with the left part of a sweep key before it is taken as an element's
// name.
constexpr const char* kSettingsSections[] = {kSectionFormParametr, kSectionStatistika, kSectionFormTexn};


std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// The names of the settings' keys in a section, as the settings file writes them.
bool IsSettingsKey(std::string_view section, std::string_view key) {
  // Built on the first call and kept. The accepted keys are those WriteValues puts out for the
  // defaults, so there is no second list to keep in step with the settings.
  static const std::unique_ptr<IniFile> written = [] {
    auto file = std::make_unique<IniFile>();
    WriteValues(*file, DefaultEditorValues(), DefaultSettings());
    return file;
  }();
  return written->HasKey(section, key);
}

std::string ListOf(const std::string_view* names, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i > 0 ? ", " : "") + std::string(names[i]);
  return list;
}

// An absolute path, or any path when the folder is empty, comes back unchanged; otherwise
// "bank.ALF" with folder "runs" becomes bank.ALF inside runs.
std::string ResolvedPath(const std::string& folder, const std::string& path) {
  const std::filesystem::path p(path);
  return p.is_absolute() || folder.empty() ? path : (std::filesystem::path(folder) / p).string();
}

std::string LoadNoteText(const IniLoadNote& note) {
  const std::string line = "строка " + std::to_string(note.line) + ": ";
  switch (note.kind) {
    case IniLoadNote::Kind::RepeatedKey:
      return line + "ключ " + note.key + " раздела [" + note.section + "] задан второй раз";
    case IniLoadNote::Kind::LongValue:
      return line + "значение ключа " + note.key + " длиннее " + std::to_string(kMaxIniValueLength) + " символов";
    // Leaves the switch for the general message after it, which needs only the line number.
    case IniLoadNote::Kind::UnreadableLine: break;
  }
  return line + "это не заголовок раздела и не строка «ключ=значение»";
}

// Fills everything except the sweep. Replications must be read before the clock step, whose
// default is derived from it.
std::string ReadExperimentKeys(const IniFile& file, const std::string& folder, Experiment& e) {
  const auto raw = [&](std::string_view key) { return file.ReadRaw(kExperimentSection, key); };
  const std::optional<std::string> model = raw(kModelKey);
  if (!model || model->empty()) return "в разделе [Experiment] не задан ключ Model (файл модели)";
  e.model = ResolvedPath(folder, *model);
  const auto positive = [&](std::string_view key, int& out) -> std::string {
    const std::optional<std::string> text = raw(key);
    if (!text) return "в разделе [Experiment] не задан ключ " + std::string(key);
    const std::optional<std::int64_t> value = ReadWholeNumber(*text);
    // The upper bound is the largest 32-bit int, so the cast below loses nothing.
    if (!value || *value <= 0 || *value > 2147483647)
      return std::string(key) + ": нужно целое число от 1 до 2147483647, а не " + Quoted(*text);
    out = static_cast<int>(*value);
    return "";
  };
  if (std::string error = positive(kTaktsKey, e.takts); !error.empty()) return error;
  if (std::string error = positive(kReplicationsKey, e.replications); !error.empty()) return error;
  e.firstClock = 0;
  // A missing key keeps 0. Any 64-bit value is accepted, negative ones included, so only the
  // number's form is checked.
  if (const std::optional<std::string> text = raw(kFirstClockKey)) {
    const std::optional<std::int64_t> value = ReadWholeNumber(*text);
    if (!value)
      return "FirstClock: нужно целое число от -9223372036854775808 до 9223372036854775807, а не " + Quoted(*text);
    e.firstClock = *value;
  }
  // With 16 replications the default is 268435456. A ClockStep key replaces it; its range is left
  // to CheckExperiment, which also compares it with the replications.
  e.clockStep = DefaultClockStep(e.replications);
  if (const std::optional<std::string> text = raw(kClockStepKey)) {
    const std::optional<std::int64_t> value = ReadWholeNumber(*text);
    if (!value) return "ClockStep: нужно целое число от 1 до 4294967296, а не " + Quoted(*text);
    e.clockStep = *value;
  }
  e.settings.clear();
  // An empty value counts as a missing key and leaves the path empty, so it isn't resolved into
  // the bare folder.
  if (const std::optional<std::string> text = raw(kSettingsKey); text && !text->empty())
    e.settings = ResolvedPath(folder, *text);
  return "";
}

}  // namespace

std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
  // from_chars reads a leading minus but not a plus, so one plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: ec reports no digits or a value outside 64 bits, while the end pointer
  // catches a tail, as in "12a".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The division rounds down, so replications times step stays within 2^32: 3 replications get
// 1431655765 each. The max keeps a zero or negative count from reaching the division.
std::int64_t DefaultClockStep(int replications) { return kClockValues / std::max(replications, 1); }

// Sets the axis's key, target and names, which ReadSweepValues relies on. The key is stored first,
// even when the call then fails.
std::string ReadSweepKey(std::string_view key, SweepAxis& axis) {
  axis.key = std::string(key);
  // Splitting at the last dot lets an element's name contain dots: "A.B.Parametr" gives "A.B" and
  // "Parametr".
  const std::size_t dot = key.rfind('.');
  const std::string_view left = dot == std::string_view::npos ? key : key.substr(0, dot);
  const std::string_view right = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
  if (dot == std::string_view::npos || left.empty() || right.empty())
    return "ключ " + Quoted(key) + " раздела [Sweep]: нужно ЭЛЕМЕНТ.Parametr, ЭЛЕМЕНТ.IndexMain или РАЗДЕЛ.КЛЮЧ настроек";
  // Sections win over elements: an element named like one of them can't be swept, as its key is
  // looked up among the settings.
  for (const char* section : kSettingsSections) {
    if (!SameNameAnyCase(left, section)) continue;
    if (!IsSettingsKey(section, right))
      return "ключ " + Quoted(key) + " раздела [Sweep]: в разделе [" + section + "] настроек нет ключа " +
             std::string(right);
    axis.target = SweepTarget::Setting;
    // Stores the section in the spelling of the constant, whatever case the file used; the key
    // keeps the file's spelling.
    axis.section = section;
    axis.settingKey = std::string(right);
    return "";
  }
  if (SameNameAnyCase(right, kParametrField))
    axis.target = SweepTarget::Parametr;
  else if (SameNameAnyCase(right, kIndexMainField))
    axis.target = SweepTarget::IndexMain;
  else
    return "ключ " + Quoted(key) + " раздела [Sweep]: у элемента меняются только Parametr и IndexMain, "
           "а раздела настроек " + std::string(left) + " нет (есть FormParametr, Statistika, FormTexn)";
  axis.element = std::string(left);
  return "";
}

// Needs the target already set. The list "1, 2,3" gives the texts "1", "2" and "3"; the values
// stay texts even where they are checked as numbers.
std::string ReadSweepValues(std::string_view list, SweepAxis& axis) {
  axis.values.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = TrimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
    // Rejects an empty list, a doubled comma and a trailing comma. After a trailing comma start
    // equals the list's length, which substr still accepts and answers with an empty piece.
    if (item.empty()) return axis.key + ": пустое значение в списке " + Quoted(list);
    // Values for a settings key are not checked here beyond being non-empty.
    if (axis.target != SweepTarget::Setting) {
      const std::optional<std::int64_t> value = ReadWholeNumber(item);
      if (!value || *value < -2147483648LL || *value > 2147483647)
        return axis.key + ": значение " + Quoted(item) + " — не целое число от -2147483648 до 2147483647";
    }
    axis.values.emplace_back(item);
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

std::string CheckExperiment(const Experiment& e) {
  if (e.takts <= 0) return "число тактов должно быть больше 0";
  if (e.replications <= 0) return "число повторений должно быть больше 0";
  if (e.clockStep < 1 || e.clockStep > kClockValues)
    return "ClockStep: нужно целое число от 1 до 4294967296, а не " + std::to_string(e.clockStep);
  // Replications are known to be positive by now, so the division is valid. Rounding down loses
  // nothing: with 16 replications the limit is 268435456, and a step one larger is refused.
  if (e.clockStep > kClockValues / e.replications)
    return "Replications × ClockStep = " + std::to_string(e.replications) + " × " + std::to_string(e.clockStep) +
           " больше 4294967296: часы повторений пошли бы по кругу, и разные повторения начинались бы с "
           "одного и того же значения датчика случайных чисел";
  // Counts the runs as replications times the number of values on each axis: 16 replications with
  // axes of 3 and 2 values make 96.
  std::int64_t runs = e.replications;
  for (std::size_t i = 0; i < e.sweep.size(); ++i) {
    const SweepAxis& axis = e.sweep[i];
    // Must come before the run count below, which divides by the number of values.
    if (axis.values.empty()) return axis.key + ": не задано ни одного значения";
    for (std::size_t j = 0; j < i; ++j)
      if (SameNameAnyCase(e.sweep[j].key, axis.key)) return "ключ " + axis.key + " раздела [Sweep] задан дважды";
    // Compares by division before multiplying, so the product can't overflow. Once past the limit,
    // runs stays at the limit plus one, and the remaining axes are still checked for empty lists
    // and repeated keys. For 1000 replications and 1001 values, 1000000 / 1001 is 999, below 1000,
    // so the limit is exceeded.
    if (runs > kMaxExperimentRuns / static_cast<std::int64_t>(axis.values.size())) runs = kMaxExperimentRuns + 1;
    else runs *= static_cast<std::int64_t>(axis.values.size());
  }
  if (runs > kMaxExperimentRuns)
    return "слишком много прогонов: точек перебора × повторений больше " + std::to_string(kMaxExperimentRuns);
  return "";
}

std::string ReadExperiment(const IniFile& file, const std::string& folder, Experiment& experiment) {
  // One load note is enough to refuse the file, so a repeated key or an overlong value never
  // reaches the parsing.
  if (!file.LoadNotes().empty()) return LoadNoteText(file.LoadNotes().front());
  for (std::size_t s = 0; s < file.SectionCount(); ++s) {
    const std::string_view section = file.SectionNameAt(s);
    if (SameNameAnyCase(section, kExperimentSection)) {
      for (std::size_t k = 0; k < file.KeyCountAt(s); ++k) {
        const std::string_view key = file.KeyAt(s, k);
        bool known = false;
        for (std::string_view name : kExperimentKeys) known = known || SameNameAnyCase(key, name);
        // Without this a misspelt optional key such as "FirstClok" would go unnoticed and the
        // default would be used.
        if (!known)
          return "неизвестный ключ " + std::string(key) + " в разделе [Experiment] (ключи: " +
                 ListOf(kExperimentKeys, std::size(kExperimentKeys)) + ")";
      }
    } else if (!SameNameAnyCase(section, kSweepSection)) {
      return "неизвестный раздел [" + std::string(section) + "] (разделы: [Experiment], [Sweep])";
    }
  }
  if (!file.HasSection(kExperimentSection)) return "нет раздела [Experiment]";
  // Filled locally and moved out at the end, so no error return leaves the caller with a half-read
  // experiment.
  Experiment e;
  if (std::string error = ReadExperimentKeys(file, folder, e); !error.empty()) return error;
  for (std::size_t s = 0; s < file.SectionCount(); ++s) {
    if (!SameNameAnyCase(file.SectionNameAt(s), kSweepSection)) continue;
    for (std::size_t k = 0; k < file.KeyCountAt(s); ++k) {
      SweepAxis axis;
      if (std::string error = ReadSweepKey(file.KeyAt(s, k), axis); !error.empty()) return error;
      if (std::string error = ReadSweepValues(file.ValueAt(s, k), axis); !error.empty()) return error;
      // Axes keep the order of the file, which decides how the sweep points are nested.
      e.sweep.push_back(std::move(axis));
    }
  }
  if (std::string error = CheckExperiment(e); !error.empty()) return error;
  experiment = std::move(e);
  return "";
}

std::string ReadExperimentFile(const std::string& path, Experiment& experiment) {
  IniFile file;
  // The loader's text is converted to UTF-8 and returned without the prefix that errors in the
  // contents get below.
  if (std::string error = file.LoadFile(path); !error.empty()) return Cp1251ToUtf8(error);
  std::string error = ReadExperiment(file, FolderPart(path), experiment);
  return error.empty() ? error : "Файл эксперимента «" + path + "»: " + error;
}

}  // namespace kaldo
