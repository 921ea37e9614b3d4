/*
 * Reads the model file first and the unit text only once that has succeeded, gathering results and
 * failures in one OpenedModel. Exceptions from the readers end as messages there, beside the
 * errors they return.
 */
#include "script/ModelOpening.h"

#include <filesystem>

#include "model/FileNames.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kMissingUnitTextStart = "Не найден файл: ";
constexpr std::string_view kMissingUnitTextEnd = "\n\rзаменяется стандартным решением";
constexpr std::string_view kFileUnreadable = "Не удалось прочитать файл: ";

void ReadModelFile(const std::string& path, Net& net, Progress& progress, OpenedModel& opened) {
  try {
    LoadResult loaded = LoadModelFile(path, net, progress);
    opened.modelRead = loaded.Ok();
    opened.scroll = loaded.scroll;
    if (!loaded.Ok()) opened.modelError = Cp1251ToUtf8(loaded.error);
    opened.warnings = std::move(loaded.warnings);
    opened.warningsLeftOut = loaded.warningsLeftOut;
  } catch (const std::exception&) {
    opened.modelRead = false;
    opened.modelError = std::string(kFileUnreadable) + path;
  }
}

void ReadUnitTextFile(OpenedModel& opened) {
  // The template goes in first, so both failure paths below leave it in place.
  opened.unit = UnitTemplate();
  std::error_code ignored;
  // With the error_code overload a failed check yields false instead of throwing, and is reported
  // as Missing.
  if (!std::filesystem::exists(opened.unitTextPath, ignored)) {
    opened.unitTextFound = UnitTextFound::Missing;
    opened.unitTextMessage =
        std::string(kMissingUnitTextStart) + opened.unitTextPath + std::string(kMissingUnitTextEnd);
    return;
  }
  std::string error;
  std::optional<UnitText> lines;
  try {
    lines = ReadUnitText(opened.unitTextPath, &error);
  } catch (const std::exception&) {
    // An emptied text selects the general "unreadable" message below.
    error.clear();
  }
  if (lines) {
    opened.unitTextFound = UnitTextFound::Read;
    opened.unit = std::move(*lines);
    return;
  }
  opened.unitTextFound = UnitTextFound::Unreadable;
  opened.unitTextMessage =
      error.empty() ? std::string(kFileUnreadable) + opened.unitTextPath : Cp1251ToUtf8(error);
}

}  // namespace

OpenedModel OpenModelFiles(const std::string& path, Net& net, Progress& progress) {
  OpenedModel opened;
  opened.unitTextPath = UnitTextPathForOpen(path);
  ReadModelFile(path, net, progress, opened);
  // After a failed model read the unit stays empty, without even the template, and unitTextFound
  // keeps its default Missing.
  if (opened.modelRead) ReadUnitTextFile(opened);
  return opened;
}

}  // namespace kaldo
