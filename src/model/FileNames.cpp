#include "model/FileNames.h"

namespace kaldo {

std::string FileNamePart(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string BaseName(std::string_view path) {
  std::string name = FileNamePart(path);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string UnitTextPathForOpen(std::string_view path) {
  return FolderPart(path) + BaseName(path) + std::string(kUnitTextExtension);
}

SaveAsNames NamesForSaveAs(std::string_view chosen) {
  const std::string n(chosen);
  return {n + std::string(kModelExtension), n + std::string(kUnitTextExtension), FileNamePart(chosen)};
}

}  // namespace kaldo
