#pragma once
// The unit text: the model's procedures as an ordered list of Windows-1251 lines, its template,
// and the ".ald" file that stores it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/LanguageWords.h"

namespace kaldo {

// Windows-1251 lines without line-break characters; index 0 is the first line.
using UnitText = std::vector<std::string>;

// The words that open the unit's two sections, found in a line without regard to case.
inline constexpr std::string_view kInterfaceWord = NameOf(Word::Interface);
inline constexpr std::string_view kImplementationWord = NameOf(Word::Implementation);

// The text a new unit starts with: 28 lines.
UnitText UnitTemplate();

// Splits bytes at CR LF, CR or LF. A final line break does not start an extra line: "" gives no
// lines, "a\n" gives one line "a".
UnitText SplitUnitLines(std::string_view bytes);

// Every line followed by CR LF.
std::string JoinUnitLines(const UnitText& lines);

// Reads an ".ald" file. On failure returns nothing and, when `error` is given, stores a Russian
// message (Windows-1251) naming the file.
std::optional<UnitText> ReadUnitText(const std::filesystem::path& path, std::string* error = nullptr);

// Writes an ".ald" file (CR LF after every line). On failure returns false and stores a message
// as ReadUnitText does.
bool WriteUnitText(const std::filesystem::path& path, const UnitText& lines,
                   std::string* error = nullptr);

// How a run reads the editor's unit text: each call gives a consistent copy of the current lines.
class UnitSource {
 public:
  virtual ~UnitSource() = default;
  virtual UnitText CurrentLines() const = 0;
};

// A unit source over fixed lines (headless runs, tests).
class FixedUnitSource final : public UnitSource {
 public:
  explicit FixedUnitSource(UnitText lines) : lines_(std::move(lines)) {}
  UnitText CurrentLines() const override { return lines_; }

 private:
  UnitText lines_;
};

}  // namespace kaldo
