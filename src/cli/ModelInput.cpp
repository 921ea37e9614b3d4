/*
 * Gives the subcommands their input: settings, a model with its unit text, and the path of the
 * .ald file derived from the model's path. The loaders print their own error message and return
 * false or nothing, so a caller only has to choose an exit status. Settings is shared program
 * state, so it has to be loaded before the work that reads it.
 */
#include "cli/ModelInput.h"

#include <charconv>
#include <iostream>

#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/IniFile.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/ModelOpening.h"

namespace kaldo::cli {

std::string ModelName(const std::string& modelPath) { return BaseName(modelPath); }

std::optional<UnitText> LoadModelAndUnit(const std::string& modelPath, Net& net) {
  NoProgress progress;
  OpenedModel opened = OpenModelFiles(modelPath, net, progress);
  if (!opened.modelRead) {
    std::cerr << opened.modelError << "\n";
    return std::nullopt;
  }
  if (!opened.unitTextMessage.empty()) std::cerr << opened.unitTextMessage << "\n";
  // A headless run goes on with the template when there is no unit text, but not over one it
  // could not read.
  if (opened.unitTextFound == UnitTextFound::Unreadable) return std::nullopt;
  return std::move(opened.unit);
}

bool LoadSettingsFile(const std::string& path) {
  // Resetting first means that keys missing from the file have their default values, and that a
  // failed read leaves plain defaults behind.
  Settings = DefaultSettings();
  if (path.empty()) return true;
  IniFile file;
  const std::string error = file.LoadFile(path);
  if (!error.empty()) {
    std::cerr << Cp1251ToUtf8(error) << "\n";
    return false;
  }
  // ReadValues fills editor values along with Settings; this command-line path needs only the
  // latter and lets the editor values go.
  PlainEditorValues editor = DefaultEditorValues();
  ReadValues(file, editor, Settings);
  Settings.Extensions = ReadExtensions(file);  // the names on a picture of the net
  return true;
}

std::filesystem::path UnitPathOf(const std::string& modelPath) {
  return std::filesystem::path(modelPath).parent_path() / (ModelName(modelPath) + ".ald");
}

std::optional<std::string> LoadUnitBytes(const std::string& modelPath) {
  const std::filesystem::path unitPath = UnitPathOf(modelPath);
  std::error_code ec;
  if (!std::filesystem::exists(unitPath, ec)) {
    std::cerr << "Не найден файл: " << unitPath.string() << "\n\rзаменяется стандартным решением\n";
    return JoinUnitLines(UnitTemplate());
  }
  std::string bytes;
  if (const int failure = ReadFileBytes(unitPath.string(), bytes); failure != 0) {
    std::cerr << Cp1251ToUtf8(FileFailure("прочитать", unitPath.string(), failure)) << "\n";
    return std::nullopt;
  }
  return bytes;
}

// The end check refuses trailing text: "12" gives 12, but "12x" stops after two characters and
// gives nothing. "0", negative numbers, an empty string and values too large for int give nothing
// as well.
std::optional<int> ParseTaktCount(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0)
    return std::nullopt;
  return value;
}

}  // namespace kaldo::cli
