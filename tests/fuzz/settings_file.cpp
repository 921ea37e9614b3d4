// Any bytes as "tevan.ini" on disk, through the program's reader and writer of the settings
// file: what the lenient reader keeps is exactly what the strict INI rules read once the lines
// holding control bytes are gone; the values read are written and read back the same; a damaged
// file is kept byte for byte as "tevan.ini.bad" before it is written over, and a clean one is not;
// the file written reads back clean.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/IniFile.h"
#include "model/Settings.h"
#include "model/SettingsStore.h"

namespace {

using namespace kaldo;
namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "kaldo_fuzz_settings_XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HoldsControlBytes(std::string_view line) {
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\f' && c != '\v') return true;
  }
  return false;
}

// The bytes without their lines that hold control bytes, split at CR LF, CR and LF as the
// reader splits them.
std::string WithoutDamagedLines(std::string_view bytes) {
  std::string kept;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++next;
    if (!HoldsControlBytes(line)) {
      kept += line;
      kept += "\r\n";
    }
    bytes.remove_prefix(next);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path ini = Folder() / "tevan.ini";
  const fs::path bad = Folder() / "tevan.ini.bad";
  fs::remove(bad);
  std::ofstream(ini, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));

  IniFile lenient;
  const SettingsFileRead read = ReadSettingsFile(ini.string(), lenient);
  fuzz::Check(read.damaged == !read.message.empty(), "damage is told, and only damage");
  IniFile strict;
  fuzz::Check(strict.LoadBytes(WithoutDamagedLines(bytes)).empty(), "the undamaged lines read strictly");
  fuzz::Check(strict.SaveBytes() == lenient.SaveBytes(), "the lenient reader keeps what the INI rules read",
              lenient.SaveBytes());

  // The program's closing: the values read, written into the store, the store written.
  TSettings settings = DefaultSettings();
  PlainEditorValues editor = DefaultEditorValues();
  ReadValues(lenient, editor, settings);
  WriteValues(lenient, editor, settings);
  const std::string error = WriteSettingsFile(ini.string(), lenient);
  fuzz::Check(error.empty(), "a settings file in a writable folder is written", error);
  fuzz::Check(fs::exists(bad) == read.damaged, "a damaged file, and only that, is kept as .bad");
  if (read.damaged) fuzz::Check(ReadBytes(bad) == bytes, "the kept file is the damaged one, byte for byte");

  IniFile written;
  const SettingsFileRead again = ReadSettingsFile(ini.string(), written);
  fuzz::Check(!again.damaged, "the file written reads back clean", again.message);
  TSettings reread = DefaultSettings();
  PlainEditorValues rereadEditor = DefaultEditorValues();
  ReadValues(written, rereadEditor, reread);
  fuzz::Check(reread == settings, "the settings survive the closing and the next start");
  return 0;
}
