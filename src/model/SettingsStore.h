#pragma once
// "tevan.ini" read and written so that a damaged file loses nothing: what is readable of it is
// read (a stray control byte costs its line, not the whole file), and the file as it was is kept
// beside it as "tevan.ini.bad" before the first write over it.
#include <cstddef>
#include <string>
#include <string_view>

#include "model/IniFile.h"

namespace kaldo {

// Largest settings file that is read.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;  // 16 MiB
inline constexpr std::string_view kDamagedSettingsSuffix = ".bad";

struct SettingsFileRead {
  // Part of the file could not be read: lines the INI rules cannot read (control bytes among
  // them) or a repeated key, which the next write would lose; or the whole file.
  bool damaged = false;
  // What to tell the user once ("" when nothing): Windows-1251.
  std::string message;
};

// Reads what is readable of the file into `file`. A missing file gives an empty store and
// nothing to say; one that cannot be read at all gives an empty store and the reason.
SettingsFileRead ReadSettingsFile(const std::string& path, IniFile& file);

// Writes the store to `path` under the target rule of FileWrite.h. A file there that does not
// read cleanly is first kept as path + ".bad" (replacing an older one); when it cannot be kept,
// nothing is written. Returns "" or the message (Windows-1251).
std::string WriteSettingsFile(const std::string& path, const IniFile& file);

}  // namespace kaldo
