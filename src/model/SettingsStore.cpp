#include "model/SettingsStore.h"

#include <algorithm>
#include <cerrno>

#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string DamagedPath(const std::string& path) { return path + std::string(kDamagedSettingsSuffix); }

// What loading skipped loses something at the next write. A value longer than the dialect reads
// is no loss here: the store keeps it whole and writes it back as it was.
bool Damaged(const IniFile& file) {
  return file.LoadNotesLeftOut() > 0 ||
         std::any_of(file.LoadNotes().begin(), file.LoadNotes().end(),
                     [](const IniLoadNote& note) { return note.kind != IniLoadNote::Kind::LongValue; });
}

// The line numbers of what loading skipped, for the message: the first few.
std::string SkippedLines(const IniFile& file) {
  constexpr std::size_t kShown = 5;
  std::string lines;
  std::size_t shown = 0;
  std::size_t more = file.LoadNotesLeftOut();
  for (const IniLoadNote& note : file.LoadNotes()) {
    if (note.kind == IniLoadNote::Kind::LongValue) continue;
    if (shown == kShown) {
      ++more;
      continue;
    }
    if (!lines.empty()) lines += ", ";
    lines += std::to_string(note.line);
    ++shown;
  }
  if (more > 0) lines += Cp(" и ещё ") + std::to_string(more);
  return lines;
}

}  // namespace

SettingsFileRead ReadSettingsFile(const std::string& path, IniFile& file) {
  SettingsFileRead read;
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes, kMaxSettingsFileBytes); failure != 0) {
    file.Clear();
    if (failure == ENOENT) return read;
    read.damaged = true;
    read.message = ReadFailure(path, failure, kMaxSettingsFileBytes) +
                   Cp(". Настройки взяты по умолчанию.");
    return read;
  }
  file.LoadBytes(bytes, IniDamage::LineSkipped);
  if (!Damaged(file)) return read;
  read.damaged = true;
  read.message = Cp("Файл настроек «") + PathForMessage(path) +
                 Cp("» повреждён: прочитано всё, что удалось; пропущены строки ") + SkippedLines(file) +
                 Cp(". Перед записью настроек файл будет сохранён как «") + PathForMessage(DamagedPath(path)) +
                 Cp("».");
  return read;
}

std::string WriteSettingsFile(const std::string& path, const IniFile& file) {
  std::string old;
  const int unread = ReadFileBytes(path, old, kLargestFileRead);
  if (unread == 0) {
    IniFile probe;
    if (!probe.LoadBytes(old).empty() || Damaged(probe)) {
      if (const int failure = WriteFileWhole(DamagedPath(path), old); failure != 0) {
        return FileFailure("записать", DamagedPath(path), failure) +
               Cp(": настройки не записаны, чтобы не потерять повреждённый файл «") + PathForMessage(path) + Cp("»");
      }
    }
  } else if (unread != ENOENT && CheckWriteTarget(path, Devices::Refused).problem == 0) {
    // A file that may be replaced but not read: it would be lost without a copy.
    return ReadFailure(path, unread, kLargestFileRead) + Cp(": настройки не записаны, чтобы не потерять его");
  }
  if (const int failure = WriteFileWhole(path, file.SaveBytes()); failure != 0) {
    return FileFailure("записать", path, failure);
  }
  return "";
}

}  // namespace kaldo
