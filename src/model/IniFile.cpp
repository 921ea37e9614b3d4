#include "model/IniFile.h"

// Bytes are Windows-1251: no UTF-8 conversion or validation.
#define SI_NO_CONVERSION
// The Debian header keeps the template bodies behind this; we instantiate them here.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>

#include "model/ColourTable.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Control bytes that no text file holds (NUL among them): the file is not an INI file.
bool LooksBinary(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v';
  });
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits of one base; empty for no digits or a value outside 32 bits.
std::optional<long long> ParseDigits(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  long long value = 0;
  for (char c : digits) {
    const int digit = DigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  return value;
}

}  // namespace

// Decimal with an optional sign; hexadecimal after "$", or after "0x"/"0X" when the text is
// longer than two characters. Hexadecimal may fill all 32 bits ($FFFFFFFF is -1), decimal must
// fit a signed 32-bit integer.
std::optional<int> ParseIniInteger(std::string_view text) {
  bool negative = false;
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::optional<long long> magnitude;
  bool hex = false;
  if (!rest.empty() && rest.front() == '$') {
    hex = true;
    magnitude = ParseDigits(rest.substr(1), 16);
  } else if (text.size() > 2 && rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hex = true;
    magnitude = ParseDigits(rest.substr(2), 16);
  } else {
    magnitude = ParseDigits(rest, 10);
  }
  if (!magnitude) return std::nullopt;
  long long value = *magnitude;
  if (hex) {
    value = static_cast<int>(static_cast<unsigned int>(value));
  } else if (value > static_cast<long long>(INT_MAX) + (negative ? 1 : 0)) {
    return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

struct IniFile::Impl {
  Impl() { Configure(); }
  void Configure() {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    ini.SetQuotes(false);
  }
  CSimpleIniA ini;  // case-insensitive sections and keys
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

void IniFile::Clear() {
  impl_->ini.Reset();
  longValueError_.clear();
}

std::string IniFile::LoadFile(const std::string& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileFailure("прочитать", path, errno != 0 ? errno : ENOENT);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return FileFailure("прочитать", path, errno != 0 ? errno : EIO);
  std::string error = LoadBytes(bytes);
  if (!error.empty()) {
    return Utf8ToCp1251("Файл «") + PathForMessage(path) + Utf8ToCp1251("»: ") + error;
  }
  return "";
}

std::string IniFile::LoadBytes(std::string_view bytes) {
  Clear();
  if (LooksBinary(bytes)) return Utf8ToCp1251("это не текстовый файл INI (двоичные данные)");
  if (impl_->ini.LoadData(bytes.data(), bytes.size()) < 0) {
    Clear();
    return Utf8ToCp1251("не удалось разобрать файл INI");
  }
  return "";
}

// Sections in the order they were first loaded or written, each with its keys in that order,
// one blank line between sections.
std::string IniFile::SaveBytes() const {
  const CSimpleIniA& ini = impl_->ini;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  sections.sort(CSimpleIniA::Entry::LoadOrder());
  std::string bytes;
  bool first = true;
  for (const auto& section : sections) {
    if (!first) bytes += kLineEnd;
    first = false;
    if (*section.pItem != '\0') {
      bytes += '[';
      bytes += section.pItem;
      bytes += ']';
      bytes += kLineEnd;
    }
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.pItem, keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& key : keys) {
      bytes += key.pItem;
      bytes += '=';
      bytes += ini.GetValue(section.pItem, key.pItem, "");
      bytes += kLineEnd;
    }
  }
  return bytes;
}

std::string IniFile::SaveFile(const std::string& path) const {
  const std::string bytes = SaveBytes();
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return FileFailure("записать", path, errno != 0 ? errno : EACCES);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return FileFailure("записать", path, errno != 0 ? errno : EIO);
  return "";
}

bool IniFile::HasSection(std::string_view section) const {
  return impl_->ini.GetSection(std::string(section).c_str()) != nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return ReadRaw(section, key).has_value();
}

std::optional<std::string> IniFile::ReadRaw(std::string_view section, std::string_view key) const {
  const char* value =
      impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  if (value == nullptr) return std::nullopt;
  std::string_view trimmed = Trim(value);
  if (trimmed.size() > kMaxIniValueLength) trimmed = trimmed.substr(0, kMaxIniValueLength);
  return std::string(trimmed);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  auto value = ReadRaw(section, key);
  return value ? *value : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  auto value = ReadRaw(section, key);
  if (!value) return defaultValue;
  return ParseIniInteger(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

Colour IniFile::ReadColour(std::string_view section, std::string_view key,
                           std::string_view defaultIdent, Colour fallback) const {
  auto value = ReadRaw(section, key);
  return ColourOrFallback(value ? std::string_view(*value) : defaultIdent, fallback);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line(value);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  if (Trim(line).size() > kMaxIniValueLength && longValueError_.empty()) {
    longValueError_ = Utf8ToCp1251("значение ключа ") + std::string(key) +
                      Utf8ToCp1251(" в разделе [") + std::string(section) +
                      Utf8ToCp1251("] длиннее 2047 символов и не прочитается обратно целиком");
  }
  impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), line.c_str());
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteColour(std::string_view section, std::string_view key, Colour value,
                          std::string_view fallbackIdent) {
  WriteString(section, key, IdentOrFallback(value, fallbackIdent));
}

}  // namespace kaldo
