#pragma once
// Settings of the program's later features, kept in sections of "tevan.ini" that the classic
// readers never look at: "[Extensions]" (one key per value) and "[RecentFiles]" (File1 … File8).
// A file without them, or with a value out of range, reads the defaults below.
#include <string>
#include <vector>

namespace kaldo {

class IniFile;

inline constexpr const char* kSectionExtensions = "Extensions";
inline constexpr const char* kSectionRecentFiles = "RecentFiles";
inline constexpr int kMaxRecentFiles = 8;

struct IntRange {
  int low;
  int high;
};

inline constexpr IntRange kAutosaveSecondsRange{0, 86400};
inline constexpr IntRange kZoomRange{25, 400};
inline constexpr IntRange kGridStepRange{2, 200};
inline constexpr IntRange kRunSpeedRange{0, 1000};
inline constexpr IntRange kHistoryTaktsRange{0, 1000000};

struct ExtensionSettings {
  int AutosaveSeconds = 60;  // 0: no autosave
  int Zoom = 100;            // working area zoom in percent
  int GridStep = 16;         // pixels, model coordinates
  bool GridShow = false;
  bool GridSnap = false;
  bool ShowNames = true;     // element names drawn beside the elements
  bool ResultsAtEnd = true;  // results window when the animation view closes
  int RunSpeed = 0;          // takts per second in continuous running; 0: as fast as possible
  int HistoryTakts = 1000;   // earlier takts kept for looking back in the animation view
  bool KeepViewOpen = false; // the animation view stays open after the last takt

  bool operator==(const ExtensionSettings&) const = default;
};

// Reads "[Extensions]"; a missing key or a value outside its range gives the default.
ExtensionSettings ReadExtensions(const IniFile& file);
void WriteExtensions(IniFile& file, const ExtensionSettings& extensions);

// "[RecentFiles]": the paths in the order File1, File2, …; empty values and repeats are skipped,
// at most kMaxRecentFiles are taken.
std::vector<std::string> ReadRecentFiles(const IniFile& file);
// Writes File1 … File8 (empty keys for the unused places, so an older longer list is replaced).
void WriteRecentFiles(IniFile& file, const std::vector<std::string>& paths);
// The list after `path` was opened or saved: it comes first, an earlier place of it goes, and the
// list is cut to kMaxRecentFiles. A path one settings value cannot hold (line breaks, blanks at
// its ends, longer than a value may be) is not added.
std::vector<std::string> WithRecentFile(std::vector<std::string> paths, const std::string& path);

}  // namespace kaldo
