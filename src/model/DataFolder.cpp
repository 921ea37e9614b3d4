/*
 * Works out from the environment and the program's location where user files are kept. Each call
 * asks the system afresh and nothing is cached, so a changed variable takes effect at once. An
 * empty variable counts as unset throughout.
 */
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

std::string ConfigFolder() { return XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/kaldo"; }

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A program folder that a run from the build folder writes its files into.
bool HoldsUserFiles(const std::string& programFolder) {
  // An empty name means that ProgramFolder could not find out where the program lives.
  return !programFolder.empty() && access(programFolder.c_str(), W_OK) == 0 &&
         !IsInstalledProgramFolder(programFolder);
}

}  // namespace

std::string XdgBaseFolder(const char* variable, const char* homeRelative) {
  const std::string base = EnvOrEmpty(variable);
  if (!base.empty() && base.front() == '/') return WithoutTrailingSlash(base);
  const std::string home = EnvOrEmpty("HOME");
  // Without HOME the result is relative to the current folder, such as "./.config".
  return (home.empty() ? std::string(".") : home) + "/" + homeRelative;
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return program.parent_path().string();
}

std::string DataFolder() { return DataFolderFor(ProgramFolder()); }

std::string DataFolderFor(const std::string& programFolder) {
  std::string folder = EnvOrEmpty("KALDO_HOME");
  if (folder.empty()) folder = HoldsUserFiles(programFolder) ? programFolder : ConfigFolder();
  std::error_code ignored;  // a folder that cannot be made shows up when a file is written
  std::filesystem::create_directories(folder, ignored);
  return WithoutTrailingSlash(folder);
}

std::string DataFilePath(const std::string& fileName) { return DataFolder() + "/" + fileName; }

// Looks beside the folder, not in it: "/usr/bin" leads to "/usr/share/kaldo". With a trailing
// slash parent_path would give "/usr/bin" itself, so pass the folder without one. An error counts
// as not installed.
bool IsInstalledProgramFolder(const std::string& folder) {
  std::error_code ignored;
  return std::filesystem::is_directory(std::filesystem::path(folder).parent_path() / "share" / "kaldo", ignored);
}

// Unlike DataFolderFor, this ignores KALDO_HOME and creates nothing. Without HOME it returns the
// program's folder even if that is not writable.
std::string FirstModelFolder() {
  const std::string program = ProgramFolder();
  if (HoldsUserFiles(program)) return program;
  const std::string home = EnvOrEmpty("HOME");
  return home.empty() ? program : WithoutTrailingSlash(home);
}

}  // namespace kaldo
