#include "model/DataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kaldo {

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string ConfigFolder() {
  std::string base = EnvOrEmpty("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = EnvOrEmpty("HOME");
    base = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return base + "/kaldo";
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return program.parent_path().string();
}

std::string DataFolder() {
  std::string folder = EnvOrEmpty("KALDO_HOME");
  if (folder.empty()) {
    const std::string program = ProgramFolder();
    if (!program.empty() && access(program.c_str(), W_OK) == 0) {
      folder = program;
    } else {
      folder = ConfigFolder();
    }
  }
  std::error_code ignored;  // a folder that cannot be made shows up when a file is written
  std::filesystem::create_directories(folder, ignored);
  return WithoutTrailingSlash(folder);
}

std::string DataFilePath(const std::string& fileName) { return DataFolder() + "/" + fileName; }

}  // namespace kaldo
