#include "model/IniFile.h"

// Our own small store rather than SimpleIni: SimpleIni keeps every replaced value until the
// file is reset (the model writer rewrites the SYSTEM counters once per object), its ordered
// maps make reading and writing O(n log n) with a large constant, and it writes LF line ends
// and two blank lines between sections. Hash tables over folded names keep everything linear.
#include <vector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>

#include "model/ColourTable.h"
#include "model/FileErrors.h"
#include "model/FoldedNameIndex.h"
#include "model/TextEncoding.h"
#include "model/TextHelpers.h"

namespace kaldo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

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

// Digits of one base; empty for no digits or a value outside 32 bits.
std::optional<long long> ParseDigits(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  long long value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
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
  struct Entry {
    std::string key;  // spelling of the first write or load
    std::string value;
  };
  // Object sections hold a handful of keys: they are searched in place; a section that grows
  // large gets a hash index.
  static constexpr std::size_t kIndexedFrom = 16;
  // Room for the keys of a model file's object section from the start: growing by doubling
  // would leave most of them with room for sixteen (a million-arc file holds a million sections).
  static constexpr std::size_t kObjectSectionKeys = 12;
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    FoldedNameIndex byKey;  // positions in `entries`, once large

    Entry* FindKey(std::string_view key) {
      if (entries.size() >= kIndexedFrom) {
        const std::size_t found =
            byKey.Find(key, [this](std::size_t at) -> const std::string& { return entries[at].key; });
        return found == FoldedNameIndex::kNone ? nullptr : &entries[found];
      }
      for (Entry& entry : entries) {
        if (SameNameAnyCase(entry.key, key)) return &entry;
      }
      return nullptr;
    }
    void AddKey(std::string_view key, std::string value) {
      entries.push_back(Entry{std::string(key), std::move(value)});
      if (entries.size() == kIndexedFrom) {
        for (std::size_t i = 0; i < entries.size(); ++i) byKey.Insert(entries[i].key, i);
      } else if (entries.size() > kIndexedFrom) {
        byKey.Insert(key, entries.size() - 1);
      }
    }
  };

  // Readers ask for the keys of one section after another, so the last section found is
  // tried first: one hash look-up per section instead of one per key.
  const Section* Find(std::string_view name) const {
    if (lastFound < sections.size() && SameNameAnyCase(sections[lastFound].name, name)) {
      return &sections[lastFound];
    }
    const std::size_t found = PositionOf(name);
    if (found == FoldedNameIndex::kNone) return nullptr;
    lastFound = found;
    return &sections[found];
  }
  Section& FindOrAdd(std::string_view name) {
    std::size_t at = PositionOf(name);
    if (at == FoldedNameIndex::kNone) {
      at = sections.size();
      sections.push_back(Section{std::string(name), {}, {}});
      sections.back().entries.reserve(kObjectSectionKeys);
      bySection.Insert(name, at);
    }
    return sections[at];
  }
  std::size_t PositionOf(std::string_view name) const {
    return bySection.Find(name, [this](std::size_t at) -> const std::string& { return sections[at].name; });
  }
  // A key met again keeps its place; `replace` says whether the new value wins (writing) or
  // the first one stays (a file holding the key twice).
  // Returns the value that was not kept: the new one of a repeated key read from a file, when
  // it differs from the first.
  static std::optional<std::string> Set(Section& section, std::string_view key, std::string value,
                                        bool replace) {
    if (Entry* entry = section.FindKey(key)) {
      if (replace) {
        entry->value = std::move(value);
      } else if (entry->value != value) {
        return value;
      }
    } else {
      section.AddKey(key, std::move(value));
    }
    return std::nullopt;
  }
  void Clear() {
    sections.clear();
    bySection.Clear();
    lastFound = kNoSection;
  }

  std::vector<Section> sections;  // in the order first met
  FoldedNameIndex bySection;  // positions in `sections`
  static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
  mutable std::size_t lastFound = kNoSection;
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

void IniFile::Clear() {
  impl_->Clear();
  longValueError_.clear();
  notes_.clear();
  notesLeftOut_ = 0;
}

void IniFile::Note(IniLoadNote note) {
  if (notes_.size() < kMaxIniLoadNotes) {
    if (note.value.size() > kNoteValueLength) note.value.resize(kNoteValueLength);
    notes_.push_back(std::move(note));
  } else {
    ++notesLeftOut_;
  }
}

std::string IniFile::LoadFile(const std::string& path, std::size_t limit, IniDamage damage) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes, limit); failure != 0) {
    Clear();
    return ReadFailure(path, failure, limit);
  }
  std::string error = LoadBytes(bytes, damage);
  if (!error.empty()) {
    return Utf8ToCp1251("Файл «") + PathForMessage(path) + Utf8ToCp1251("»: ") + error;
  }
  return "";
}

// "[name]" opens a section; "key=value" is an entry; lines starting with ";" and lines without
// "=" are skipped. Entries before the first section are kept under the section "".
std::string IniFile::LoadBytes(std::string_view bytes, IniDamage damage) {
  Clear();
  if (damage == IniDamage::Refused && LooksBinary(bytes)) {
    return Utf8ToCp1251("это не текстовый файл INI (двоичные данные)");
  }
  // Sized once for every header the text may hold: a model file is mostly small sections, and
  // growing the tables step by step costs more than the reading itself on large models.
  const auto headers = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '['));
  impl_->sections.reserve(headers + 1);
  impl_->bySection.Reserve(headers + 1);
  Impl::Section* section = nullptr;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find_first_of("\r\n");
    std::string_view line = Trim(bytes.substr(0, end));
    // A text editor may put a UTF-8 byte order mark in front of the file (or of a part pasted
    // into it): it would hide a section header. Dropped wherever a line starts with one, so that
    // no stored name begins with it and a saved store reads back the same.
    while (line.starts_with(kUtf8ByteOrderMark)) line = Trim(line.substr(kUtf8ByteOrderMark.size()));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end);
    if (bytes.starts_with("\r\n")) {
      bytes.remove_prefix(2);
    } else if (!bytes.empty()) {
      bytes.remove_prefix(1);
    }
    if (line.empty()) continue;
    auto sectionName = [&section] { return section != nullptr ? section->name : std::string(); };
    // A damaged line is noted even when it reads as a comment: it is damage all the same.
    if (damage == IniDamage::LineSkipped && LooksBinary(line)) {
      Note({IniLoadNote::Kind::UnreadableLine, lineNumber, sectionName(), "", "", true});
      continue;
    }
    if (line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      section = &impl_->FindOrAdd(Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Note({IniLoadNote::Kind::UnreadableLine, lineNumber, sectionName(), "", std::string(line.substr(0, kNoteValueLength)), false});
      continue;
    }
    if (section == nullptr) section = &impl_->FindOrAdd("");
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() > kMaxIniValueLength) {
      Note({IniLoadNote::Kind::LongValue, lineNumber, section->name, std::string(key), "", false});
    }
    if (auto dropped = Impl::Set(*section, key, std::string(value), false)) {
      Note({IniLoadNote::Kind::RepeatedKey, lineNumber, section->name, std::string(key), std::move(*dropped), false});
    }
  }
  return "";
}

// Sections in the order they were first loaded or written, each with its keys in that order,
// one blank line between sections.
std::string IniFile::SaveBytes() const {
  std::size_t size = 0;
  for (const auto& section : impl_->sections) {
    size += section.name.size() + 2 + 2 * kLineEnd.size();
    for (const auto& entry : section.entries) size += entry.key.size() + entry.value.size() + 1 + kLineEnd.size();
  }
  std::string bytes;
  bytes.reserve(size);
  bool first = true;
  for (const auto& section : impl_->sections) {
    // Only entries before the first section go without a header; a "[]" section met later
    // keeps its header, or its keys would join the section before it when read back.
    const bool headerless = first && section.name.empty() && !section.entries.empty();
    if (!first) bytes += kLineEnd;
    first = false;
    if (!headerless) {
      bytes += '[';
      bytes += section.name;
      bytes += ']';
      bytes += kLineEnd;
    }
    for (const auto& entry : section.entries) {
      bytes += entry.key;
      bytes += '=';
      bytes += entry.value;
      bytes += kLineEnd;
    }
  }
  return bytes;
}

std::string IniFile::SaveFile(const std::string& path) const {
  // A failed write keeps the old file (the settings are not lost with it).
  if (const int failure = WriteFileWhole(path, SaveBytes()); failure != 0) {
    return FileFailure("записать", path, failure);
  }
  return "";
}

std::size_t IniFile::SectionCount() const { return impl_->sections.size(); }

std::string_view IniFile::SectionNameAt(std::size_t section) const { return impl_->sections[section].name; }

std::size_t IniFile::KeyCountAt(std::size_t section) const { return impl_->sections[section].entries.size(); }

std::string_view IniFile::KeyAt(std::size_t section, std::size_t key) const {
  return impl_->sections[section].entries[key].key;
}

std::string_view IniFile::ValueAt(std::size_t section, std::size_t key) const {
  return impl_->sections[section].entries[key].value;
}

bool IniFile::HasSection(std::string_view section) const {
  return impl_->Find(section) != nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return ReadRaw(section, key).has_value();
}

std::optional<std::string> IniFile::ReadRaw(std::string_view section, std::string_view key) const {
  const Impl::Section* found = impl_->Find(section);
  if (found == nullptr) return std::nullopt;
  const Impl::Entry* entry = const_cast<Impl::Section*>(found)->FindKey(key);
  if (entry == nullptr) return std::nullopt;
  std::string_view trimmed = Trim(entry->value);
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
  Impl::Set(impl_->FindOrAdd(section), key, std::move(line), true);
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
