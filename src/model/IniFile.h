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
#include <vector>

#include "model/Colour.h"
#include "model/FileRead.h"

namespace kaldo {

// Longest value the dialect reads back; longer values are cut when read.
inline constexpr std::size_t kMaxIniValueLength = 2047;

// A byte that cannot stand inside a value: a line break would end the line, and any other
// control byte but a tab or a form or vertical feed would make the file read as binary data and
// be refused. Writers put a blank in its place.
inline bool IniBlankedInValue(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\f' && c != '\v';
}

// Whether a value written as it stands (line breaks already blanks) is too long to be read
// back whole, and what LongValueError() says of it.
bool IniValueTooLong(std::string_view value);
std::string IniLongValueError(std::string_view section, std::string_view key);

// Integer rule of the dialect; empty for any other text (out of 32-bit range included).
std::optional<int> ParseIniInteger(std::string_view text);

// What loading could not keep (blank lines and ";" comments aside, which hold no values).
struct IniLoadNote {
  enum class Kind {
    UnreadableLine,  // neither a section header nor key=value, or (skipped) holding control bytes
    RepeatedKey,     // a key met again in its section with another value: the first one stays
    LongValue,       // a value longer than kMaxIniValueLength, read cut
  };
  Kind kind = Kind::UnreadableLine;
  std::size_t line = 0;  // 1-based
  std::string section;
  std::string key;
  std::string value;  // RepeatedKey: the value not kept, at most kNoteValueLength bytes
  bool controlBytes = false;  // UnreadableLine: the line held bytes no text holds
};
inline constexpr std::size_t kNoteValueLength = 60;
// Notes kept per load; more are only counted.
inline constexpr std::size_t kMaxIniLoadNotes = 1000;

// What loading does with bytes that no text file holds (NUL and other control characters):
// refuse the whole file ("not a text file"), or skip the lines that hold them.
enum class IniDamage { Refused, LineSkipped };

class IniFile {
 public:
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the content. A missing file is an error here; callers that treat it as empty check
  // first. Bytes that no text file holds (NUL and other control characters) are refused.
  // A file longer than `limit` is refused.
  std::string LoadFile(const std::string& path, std::size_t limit = kLargestFileRead,
                       IniDamage damage = IniDamage::Refused);
  std::string LoadBytes(std::string_view bytes, IniDamage damage = IniDamage::Refused);
  // The same, keeping the bytes themselves instead of a copy (the store refers into them).
  std::string LoadOwnedBytes(std::string&& bytes, IniDamage damage = IniDamage::Refused);
  // What the last load could not keep, in file order; and how many more notes were left out.
  const std::vector<IniLoadNote>& LoadNotes() const { return notes_; }
  std::size_t LoadNotesLeftOut() const { return notesLeftOut_; }
  // The whole file as it would be written.
  std::string SaveBytes() const;
  // Writes the bytes to `path`, replacing the old file only when the whole write succeeded.
  std::string SaveFile(const std::string& path) const;
  void Clear();

  bool HasSection(std::string_view section) const;
  std::size_t SectionCount() const;
  // The sections in file order with their keys and raw values, for checking what a reader used.
  std::string_view SectionNameAt(std::size_t section) const;
  std::size_t KeyCountAt(std::size_t section) const;
  std::string_view KeyAt(std::size_t section, std::size_t key) const;
  std::string_view ValueAt(std::size_t section, std::size_t key) const;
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

  // "" or a message naming the first key whose written value is too long to be read back (or
  // saying that the written values outgrew what one store holds, 2 GiB).
  const std::string& LongValueError() const { return longValueError_; }

 private:
  struct Impl;
  void Note(IniLoadNote note);

  std::unique_ptr<Impl> impl_;
  std::string longValueError_;
  std::vector<IniLoadNote> notes_;
  std::size_t notesLeftOut_ = 0;
};

}  // namespace kaldo
