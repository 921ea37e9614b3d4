#pragma once
// How the file commands derive names from a chosen path: the base name and folder of a model
// that is opened, and the two files and the unit name of a model saved under a path.
// Paths are in the file system's own encoding.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kaldo {

inline constexpr std::string_view kModelExtension = ".ALF";
inline constexpr std::string_view kUnitTextExtension = ".ald";

// Largest unit text file that is read, and written (so that every saved unit text opens again).
inline constexpr std::size_t kMaxUnitTextBytes = std::size_t{64} << 20;  // 64 MiB

// The part after the last '/' (the whole path when there is none).
std::string FileNamePart(std::string_view path);

// The part up to and including the last '/'; "" when there is none.
std::string FolderPart(std::string_view path);

// The file name part without its extension: the text from the last dot of the file name part on
// ("a.b.ALF" gives "a.b"; a name without a dot has no extension).
std::string BaseName(std::string_view path);

// Where opening path looks for its unit text: its folder + base name + ".ald".
std::string UnitTextPathForOpen(std::string_view path);

// Save As takes the chosen path without one trailing ".ALF" or ".ald" (any letter case) as the
// model's name N, so that picking the existing model.ALF names the model "model" again rather
// than "model.ALF"; any other extension typed stays part of N. Both files are N + ".ALF" and
// N + ".ald"; the unit and the captions take N's file name part. A name that would be left
// empty (".ALF" alone) is kept as it is.
struct SaveAsNames {
  std::string modelPath;     // N + ".ALF"
  std::string unitTextPath;  // N + ".ald"
  std::string unitName;      // file name part of N
};
SaveAsNames NamesForSaveAs(std::string_view chosen);

// The unit line's name (Windows-1251) for a model saved under that file name part: a UTF-8 name
// converted; a name that is no UTF-8, which on old shares means Windows-1251 bytes already, as
// it is; none for a UTF-8 name holding a character Windows-1251 has not.
std::optional<std::string> UnitNameText(std::string_view fileName);

// Whether the bytes are UTF-8 (no broken, overlong or surrogate sequences).
bool IsUtf8(std::string_view bytes);

}  // namespace kaldo
