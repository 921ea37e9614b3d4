/*
 * Supplies the starting text of a unit and converts unit texts between lines in memory and bytes
 * on disk. Reading fetches the bytes under a size limit and splits them; writing joins the lines,
 * checks the same limit and only then touches the file. Both report failure through the return
 * value and fill the error text only when the caller passed a pointer.
 */
#include "script/UnitText.h"

#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

std::string Tabs(std::size_t count) { return Repeat('\t', count); }

// Russian literals of the source are UTF-8; the unit text holds Windows-1251.
std::string Win(std::string_view utf8) { return Utf8ToCp1251(utf8); }

}  // namespace

// Main stands twice: FindDeclarations reads the interface copy, while LocateProcedure searches
// from the implementation line on, so the braces must follow the second copy.
UnitText UnitTemplate() {
  return {
      "//" + Repeat(' ', 37) + Repeat('_', 27) + Repeat(' ', 2),
      "//" + Tabs(6),
      "//" + Repeat(' ', 43) + Win("Орлинта") + Tabs(1),
      "//" + Repeat(' ', 38) + Repeat('_', 27) + Repeat(' ', 1),
      "//" + Tabs(6),
      "//" + Repeat(' ', 54) + Win("Версия 2.0.0.0.") + Tabs(1),
      "",
      "Unit Noname;" + Tabs(6),
      Tabs(13),
      Win("interface  //Описываются все констатны и глобальные переменные"),
      Tabs(14),
      "",
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);" + Tabs(9),
      Tabs(6),
      Tabs(15),
      "implementation" + Tabs(1) + Win("//Реализация работы") + Tabs(8),
      Tabs(11),
      Tabs(13),
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
      "{",
      "",
      "",
      Tabs(1) + "};" + Tabs(1),
      "",
      "",
      "end.",
      "",
      Tabs(5),
  };
}

UnitText SplitUnitLines(std::string_view bytes) {
  UnitText lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      // CR LF is consumed as one break, otherwise it would add an empty line; "a\r\n\nb" gives
      // "a", "" and "b".
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

// Ending the last line too lets a trailing empty line survive SplitUnitLines; mixed line breaks
// from a file come out as CR LF.
std::string JoinUnitLines(const UnitText& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  return bytes;
}

std::optional<UnitText> ReadUnitText(const std::filesystem::path& path, std::string* error) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path.string(), bytes, kMaxUnitTextBytes); failure != 0) {
    if (error) *error = ReadFailure(path.string(), failure, kMaxUnitTextBytes);
    return std::nullopt;
  }
  // Empty content gives a present but empty list, distinct from the nullopt of a failed read.
  return SplitUnitLines(bytes);
}

bool WriteUnitText(const std::filesystem::path& path, const UnitText& lines, std::string* error) {
  // Written beside the target and renamed over it, so that a failed write keeps the old file.
  const std::string bytes = JoinUnitLines(lines);
  // The size counts the two bytes added per line, and the check precedes the write, so a refused
  // text leaves the existing file as it was.
  if (bytes.size() > kMaxUnitTextBytes) {
    if (error) {
      *error = Win("Текст модели не сохранён в файл «") + PathForMessage(path.string()) + Win("»: он больше ") +
               std::to_string(kMaxUnitTextBytes) + Win(" байт и не открылся бы снова");
    }
    return false;
  }
  if (const int failure = WriteFileWhole(path.string(), bytes); failure != 0) {
    if (error) *error = FileFailure("записать", path.string(), failure);
    return false;
  }
  return true;
}

}  // namespace kaldo
