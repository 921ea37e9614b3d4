#include "cli/ModelInput.h"

#include <charconv>
#include <filesystem>
#include <iostream>

#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo::cli {

std::string ModelName(const std::string& modelPath) {
  // The extension runs from the last dot of the file name to its end, so ".ALF" has the base
  // name "" (std::filesystem's stem would keep the whole name).
  const std::string fileName = std::filesystem::path(modelPath).filename().string();
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::optional<UnitText> LoadModelAndUnit(const std::string& modelPath, Net& net) {
  NoProgress progress;
  const LoadResult result = LoadModelFile(modelPath, net, progress);
  if (!result.Ok()) {
    std::cerr << Cp1251ToUtf8(result.error) << "\n";
    return std::nullopt;
  }
  const std::filesystem::path unitPath = UnitPathOf(modelPath);
  std::error_code ec;
  if (!std::filesystem::exists(unitPath, ec)) {
    std::cerr << "Не найден файл: " << unitPath.string() << "\n\rзаменяется стандартным решением\n";
    return UnitTemplate();
  }
  std::string error;
  std::optional<UnitText> unit = ReadUnitText(unitPath, &error);
  if (!unit) std::cerr << Cp1251ToUtf8(error) << "\n";
  return unit;
}

bool LoadSettingsFile(const std::string& path) {
  Settings = DefaultSettings();
  if (path.empty()) return true;
  IniFile file;
  const std::string error = file.LoadFile(path);
  if (!error.empty()) {
    std::cerr << Cp1251ToUtf8(error) << "\n";
    return false;
  }
  PlainEditorValues editor = DefaultEditorValues();
  ReadValues(file, editor, Settings);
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

bool LoadProgramSettings(const std::string& namedFile) {
  const std::string path = namedFile.empty() ? DataFilePath(kSettingsFileName) : namedFile;
  IniFile file;
  std::error_code ignored;
  if (!namedFile.empty() || std::filesystem::exists(path, ignored)) {
    if (std::string error = file.LoadFile(path); !error.empty()) {
      std::cerr << Cp1251ToUtf8(error) << "\n";
      return false;
    }
  }
  PlainEditorValues editor;
  ReadValues(file, editor);
  return true;
}

std::optional<int> ParseTaktCount(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0)
    return std::nullopt;
  return value;
}

}  // namespace kaldo::cli
