#pragma once
// The folder of the files kept "in the program's folder" ("tevan.ini", "$$ris.emf", statistics):
// $KALDO_HOME when set; otherwise the program's folder when writable and not installed;
// otherwise $XDG_CONFIG_HOME/kaldo (~/.config/kaldo when unset), created when needed.
#include <string>

namespace kaldo {

// The data folder, without a trailing slash. Read each time (tests set KALDO_HOME).
std::string DataFolder();
// The same rule for a program living in programFolder.
std::string DataFolderFor(const std::string& programFolder);
// The folder of the running program, from /proc/self/exe ("" when unknown).
std::string ProgramFolder();
// DataFolder() + "/" + fileName.
std::string DataFilePath(const std::string& fileName);
// True when folder is the bin folder of an installed program (share/kaldo beside it). Such a
// folder is never the data folder, not even for root, who may write there.
bool IsInstalledProgramFolder(const std::string& folder);
// Where the open and save dialogs first look: the program's folder when it is writable and not
// installed (a run from the build folder), otherwise the home folder. Without a trailing slash.
std::string FirstModelFolder();

// A base folder of the XDG rules: the variable's value when it is an absolute path (a relative one
// is to be ignored), otherwise $HOME/homeRelative. Without a trailing slash.
std::string XdgBaseFolder(const char* variable, const char* homeRelative);

inline constexpr const char* kSettingsFileName = "tevan.ini";

}  // namespace kaldo
