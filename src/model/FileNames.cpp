#include "model/FileNames.h"

#include "model/TextHelpers.h"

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

namespace {

// The chosen path without a trailing model or unit text extension of any letter case.
std::string_view WithoutModelExtension(std::string_view chosen) {
  for (std::string_view extension : {kModelExtension, kUnitTextExtension}) {
    if (chosen.size() < extension.size()) continue;
    const std::string_view tail = chosen.substr(chosen.size() - extension.size());
    const std::string_view rest = chosen.substr(0, chosen.size() - extension.size());
    if (SameNameAnyCase(tail, extension) && !FileNamePart(rest).empty()) return rest;
  }
  return chosen;
}

}  // namespace

SaveAsNames NamesForSaveAs(std::string_view chosen) {
  const std::string n(WithoutModelExtension(chosen));
  return {n + std::string(kModelExtension), n + std::string(kUnitTextExtension), FileNamePart(n)};
}

}  // namespace kaldo
