#pragma once
// The INI dialect of model files and "tevan.ini":
//  - sections and keys matched without regard to (Latin) letter case;
//  - a new section is appended at the end of the file, a new key at the end of its section,
//    a written key is replaced in place;
//  - values read without surrounding blanks and at most 2047 characters long;
//  - written as "key=value" lines with CR LF line ends; reading accepts CR LF, CR and LF;
//  - integers decimal, or hexadecimal after "$" or (value longer than two characters) after
//    "0x"/"0X"; Booleans as integers (written 1/0); colours as colour identifiers.
// Bytes are kept as they are (Windows-1251). Nothing throws: loading and saving give an error
// text (Windows-1251, naming the file) or "".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/Colour.h"

namespace kaldo {

// Longest value the dialect reads back; longer values are cut when read.
inline constexpr std::size_t kMaxIniValueLength = 2047;

// Integer rule of the dialect; empty for any other text (out of 32-bit range included).
std::optional<int> ParseIniInteger(std::string_view text);

class IniFile {
 public:
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the content. A missing file is an error here; callers that treat it as empty check
  // first. Bytes that no text file holds (NUL and other control characters) are refused.
  std::string LoadFile(const std::string& path);
  std::string LoadBytes(std::string_view bytes);
  // The whole file as it would be written.
  std::string SaveBytes() const;
  // Writes the bytes to `path`, replacing the old file only when the whole write succeeded.
  std::string SaveFile(const std::string& path) const;
  void Clear();

  bool HasSection(std::string_view section) const;
  std::size_t SectionCount() const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Raw value: trimmed, cut at 2047 characters; empty optional when the key is missing.
  std::optional<std::string> ReadRaw(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // Missing key: the colour of `defaultIdent`; a text that is no identifier: `fallback`.
  Colour ReadColour(std::string_view section, std::string_view key,
                    std::string_view defaultIdent, Colour fallback) const;

  // A value longer than 2047 characters could not be read back whole: it is written anyway and
  // remembered in LongValueError() so that a save can refuse to replace a good file with it.
  // Line breaks inside a value are written as blanks (they would end the line).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // The identifier of the exact colour, or `fallbackIdent` when it has none.
  void WriteColour(std::string_view section, std::string_view key, Colour value,
                   std::string_view fallbackIdent);

  // "" or a message naming the first key whose written value is too long to be read back.
  const std::string& LongValueError() const { return longValueError_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string longValueError_;
};

}  // namespace kaldo
