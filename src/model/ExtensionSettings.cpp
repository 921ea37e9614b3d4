/*
 * Moves the settings and the recent file list between memory and their two INI sections. Checking
 * happens on reading: an integer outside its range or a path that does not fit is passed over
 * there, while the writers store what they are given. WithRecentFile only computes a new list and
 * touches no file, so its result has to go through WriteRecentFiles to last.
 */
#include "model/ExtensionSettings.h"

#include <algorithm>

#include "model/IniFile.h"

namespace kaldo {

namespace {

int ReadInRange(const IniFile& file, const char* key, int fallback, IntRange range) {
  const int value = file.ReadInteger(kSectionExtensions, key, fallback);
  // Out of range means the fallback, not the nearest bound: a Zoom of 500 reads as 100, not 400.
  return value < range.low || value > range.high ? fallback : value;
}

std::string RecentKey(int place) { return "File" + std::to_string(place); }

// A path that one INI value cannot hold whole is not remembered rather than kept cut or split.
bool FitsOneValue(const std::string& path) {
  return !path.empty() && path.size() <= kMaxIniValueLength && path.find_first_of("\r\n") == std::string::npos &&
         path.front() != ' ' && path.back() != ' ';
}

}  // namespace

ExtensionSettings ReadExtensions(const IniFile& file) {
  // A default-constructed object supplies the fallbacks, so the defaults are stated only in the
  // struct.
  const ExtensionSettings d;
  ExtensionSettings e;
  e.AutosaveSeconds = ReadInRange(file, "AutosaveSeconds", d.AutosaveSeconds, kAutosaveSecondsRange);
  e.Zoom = ReadInRange(file, "Zoom", d.Zoom, kZoomRange);
  e.GridStep = ReadInRange(file, "GridStep", d.GridStep, kGridStepRange);
  e.GridShow = file.ReadBool(kSectionExtensions, "GridShow", d.GridShow);
  e.GridSnap = file.ReadBool(kSectionExtensions, "GridSnap", d.GridSnap);
  e.ShowNames = file.ReadBool(kSectionExtensions, "ShowNames", d.ShowNames);
  e.ResultsAtEnd = file.ReadBool(kSectionExtensions, "ResultsAtEnd", d.ResultsAtEnd);
  e.RunSpeed = ReadInRange(file, "RunSpeed", d.RunSpeed, kRunSpeedRange);
  e.HistoryTakts = ReadInRange(file, "HistoryTakts", d.HistoryTakts, kHistoryTaktsRange);
  e.KeepViewOpen = file.ReadBool(kSectionExtensions, "KeepViewOpen", d.KeepViewOpen);
  return e;
}

void WriteExtensions(IniFile& file, const ExtensionSettings& e) {
  file.WriteInteger(kSectionExtensions, "AutosaveSeconds", e.AutosaveSeconds);
  file.WriteInteger(kSectionExtensions, "Zoom", e.Zoom);
  file.WriteInteger(kSectionExtensions, "GridStep", e.GridStep);
  file.WriteBool(kSectionExtensions, "GridShow", e.GridShow);
  file.WriteBool(kSectionExtensions, "GridSnap", e.GridSnap);
  file.WriteBool(kSectionExtensions, "ShowNames", e.ShowNames);
  file.WriteBool(kSectionExtensions, "ResultsAtEnd", e.ResultsAtEnd);
  file.WriteInteger(kSectionExtensions, "RunSpeed", e.RunSpeed);
  file.WriteInteger(kSectionExtensions, "HistoryTakts", e.HistoryTakts);
  file.WriteBool(kSectionExtensions, "KeepViewOpen", e.KeepViewOpen);
}

std::vector<std::string> ReadRecentFiles(const IniFile& file) {
  std::vector<std::string> paths;
  for (int place = 1; place <= kMaxRecentFiles; ++place) {
    std::string path = file.ReadString(kSectionRecentFiles, RecentKey(place), "");
    // Skipped places leave no gap: with File1 = a, File2 empty, File3 = a and File4 = b the result
    // is {a, b}.
    if (!FitsOneValue(path) || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
    paths.push_back(std::move(path));
  }
  return paths;
}

void WriteRecentFiles(IniFile& file, const std::vector<std::string>& paths) {
  for (int place = 1; place <= kMaxRecentFiles; ++place) {
    // Places count from 1, the vector from 0. With two paths, File3 to File8 are written empty.
    const std::size_t index = static_cast<std::size_t>(place - 1);
    file.WriteString(kSectionRecentFiles, RecentKey(place), index < paths.size() ? paths[index] : "");
  }
}

std::vector<std::string> WithRecentFile(std::vector<std::string> paths, const std::string& path) {
  if (!FitsOneValue(path)) return paths;
  // Removing before inserting moves a known path instead of doubling it: {a, b, c} with c becomes
  // {c, a, b}.
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  paths.insert(paths.begin(), path);
  // A new path in a full list makes nine, and the last one, the oldest, drops off.
  if (paths.size() > static_cast<std::size_t>(kMaxRecentFiles)) paths.resize(kMaxRecentFiles);
  return paths;
}

}  // namespace kaldo
