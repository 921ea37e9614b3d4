/*
 * Cuts paths at the last '/' and builds the names of a model's two files from the pieces. Opening
 * drops whatever extension the name has, while Save As drops only the two known ones. The unit
 * name depends on IsUtf8, which decides whether the bytes are converted or taken as they are.
 */
#include "model/FileNames.h"

#include "model/TextEncoding.h"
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
  // Only the file name part is searched, so the dot in "a.b/model" cuts nothing.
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
    // The first match returns, so "m.ald.ALF" loses one extension and becomes "m.ald". For
    // "dir/.ALF" the rest has no file name, and the choice stays whole.
    if (SameNameAnyCase(tail, extension) && !FileNamePart(rest).empty()) return rest;
  }
  return chosen;
}

}  // namespace

SaveAsNames NamesForSaveAs(std::string_view chosen) {
  const std::string n(WithoutModelExtension(chosen));
  return {n + std::string(kModelExtension), n + std::string(kUnitTextExtension), FileNamePart(n)};
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned long code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes past
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return false;
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: D0 96 gives 0x10, then 0x400 | 0x16 = 0x416.
      code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out longer overlong forms: E0 80 80 decodes to 0, below
    // 0x800.
    const unsigned long smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<std::string> UnitNameText(std::string_view fileName) {
  if (!IsUtf8(fileName)) return std::string(fileName);
  return TryUtf8ToCp1251(fileName);
}

}  // namespace kaldo
