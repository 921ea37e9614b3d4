#pragma once
// The folder of the files kept "in the program's folder" ("tevan.ini", "$$ris.emf", statistics):
// $KALDO_HOME when set; otherwise the program's folder when writable; otherwise
// $XDG_CONFIG_HOME/kaldo (~/.config/kaldo when unset), created when needed.
#include <string>

namespace kaldo {

// The data folder, without a trailing slash. Read each time (tests set KALDO_HOME).
std::string DataFolder();
// The folder of the running program, from /proc/self/exe ("" when unknown).
std::string ProgramFolder();
// DataFolder() + "/" + fileName.
std::string DataFilePath(const std::string& fileName);

inline constexpr const char* kSettingsFileName = "tevan.ini";

}  // namespace kaldo
