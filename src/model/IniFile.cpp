#include "model/IniFile.h"

// Our own small store rather than SimpleIni: SimpleIni keeps every replaced value until the
// file is reset (the model writer rewrites the SYSTEM counters once per object), its ordered
// maps make reading and writing O(n log n) with a large constant, and it writes LF line ends
// and two blank lines between sections. Hash tables over folded names keep everything linear.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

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

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimRight(text);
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

bool IniValueTooLong(std::string_view value) { return Trim(value).size() > kMaxIniValueLength; }

std::string IniLongValueError(std::string_view section, std::string_view key) {
  return Utf8ToCp1251("значение ключа ") + std::string(key) + Utf8ToCp1251(" в разделе [") +
         std::string(section) + Utf8ToCp1251("] длиннее 2047 символов и не прочитается обратно целиком");
}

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

// The store keeps no string per key or value. A loaded file's text stays in one piece and its
// entries are the offsets where their lines start; what is written goes to a second text as
// records. Each section's entries lie side by side in one array, so a model file of a million
// sections costs little more than its text: a four-byte reference per entry, sixteen bytes and
// a hash slot per section.
struct IniFile::Impl {
  // An offset into `loaded`, or (kWritten set) into `written`.
  using Ref = std::uint32_t;
  static constexpr Ref kWritten = 0x80000000u;
  static constexpr Ref kNoRoom = 0xFFFFFFFFu;  // no record: a write that did not fit
  // Largest text either part may hold, so that every offset fits beside the flag.
  static constexpr std::size_t kMaxText = kWritten;

  // Entries of a section are entries[first .. first + count); room up to first + capacity.
  struct Section {
    Ref name;  // loaded: just after its "["; written: a name record
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t capacity;
  };
  // Object sections hold a handful of keys: they are searched in place; a section that grows
  // large gets a hash index.
  static constexpr std::uint32_t kIndexedFrom = 16;

  std::string loaded;   // the text of the last load; a loaded entry starts at its key
  std::string written;  // records: a name as [length][bytes], an entry as below
  std::vector<Ref> entries;
  std::vector<Section> sections;  // in the order first met
  FoldedNameIndex bySection;      // positions in `sections`
  std::unordered_map<std::uint32_t, FoldedNameIndex> byKey;  // per large section: positions in it
  static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
  // Readers ask for the keys of one section after another, so the last section found is
  // tried first: one hash look-up per section instead of one per key.
  mutable std::size_t lastFound = kNoSection;
  bool full = false;  // a write did not fit (kMaxText)

  // An entry record: key length, value length, room for the value, then the key and the value.
  struct EntryHead {
    std::uint32_t keyLength;
    std::uint32_t valueLength;
    std::uint32_t valueRoom;
  };
  EntryHead HeadAt(Ref ref) const {
    EntryHead head;
    std::memcpy(&head, written.data() + (ref & ~kWritten), sizeof head);
    return head;
  }
  std::uint32_t LengthAt(std::size_t at) const {
    std::uint32_t length;
    std::memcpy(&length, written.data() + at, sizeof length);
    return length;
  }

  // End of the loaded line holding `at`.
  std::size_t LineEnd(std::size_t at) const {
    while (at < loaded.size() && loaded[at] != '\r' && loaded[at] != '\n') ++at;
    return at;
  }
  // The "=" of the loaded entry at `ref`: its line holds one before its end.
  std::size_t EqualsOf(Ref ref) const {
    std::size_t at = ref;
    while (loaded[at] != '=') ++at;
    return at;
  }
  std::string_view KeyOf(Ref ref) const {
    if ((ref & kWritten) != 0) {
      return std::string_view(written).substr((ref & ~kWritten) + sizeof(EntryHead), HeadAt(ref).keyLength);
    }
    return TrimRight(std::string_view(loaded).substr(ref, EqualsOf(ref) - ref));
  }
  // KeyOf(ref) equals `key` without regard to case.
  bool KeyIs(Ref ref, std::string_view key) const {
    if ((ref & kWritten) != 0) return SameNameAnyCase(KeyOf(ref), key);
    // A loaded key is the text up to its "=", blanks before it left out.
    std::size_t at = ref;
    for (const char c : key) {
      if (at == loaded.size() || FoldLatin(loaded[at]) != FoldLatin(c) || c == '=' || c == '\r' || c == '\n') {
        return false;
      }
      ++at;
    }
    while (at < loaded.size() && IsBlank(loaded[at])) ++at;
    return at < loaded.size() && loaded[at] == '=' && (key.empty() || !IsBlank(key.back()));
  }
  std::string_view ValueOf(Ref ref) const {
    if ((ref & kWritten) != 0) {
      const EntryHead head = HeadAt(ref);
      return std::string_view(written).substr((ref & ~kWritten) + sizeof(EntryHead) + head.keyLength,
                                              head.valueLength);
    }
    const std::size_t from = EqualsOf(ref) + 1;
    return Trim(std::string_view(loaded).substr(from, LineEnd(from) - from));
  }
  std::string_view NameOf(const Section& section) const {
    const Ref ref = section.name;
    if ((ref & kWritten) != 0) {
      const std::size_t at = ref & ~kWritten;
      return std::string_view(written).substr(at + sizeof(std::uint32_t), LengthAt(at));
    }
    std::size_t end = ref;
    while (end < loaded.size() && loaded[end] != ']' && loaded[end] != '\r' && loaded[end] != '\n') ++end;
    return Trim(std::string_view(loaded).substr(ref, end - ref));
  }

  // A record appended to `written`, or kNoRoom (then `full` is set).
  Ref AppendName(std::string_view name) {
    if (written.size() + sizeof(std::uint32_t) + name.size() >= kMaxText) return NoRoom();
    const Ref ref = static_cast<Ref>(written.size()) | kWritten;
    const auto length = static_cast<std::uint32_t>(name.size());
    written.append(reinterpret_cast<const char*>(&length), sizeof length);
    written.append(name);
    return ref;
  }
  Ref AppendEntry(std::string_view key, std::string_view value) {
    if (written.size() + sizeof(EntryHead) + key.size() + value.size() >= kMaxText) return NoRoom();
    const Ref ref = static_cast<Ref>(written.size()) | kWritten;
    const EntryHead head{static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(value.size()),
                         static_cast<std::uint32_t>(value.size())};
    written.append(reinterpret_cast<const char*>(&head), sizeof head);
    written.append(key);
    written.append(value);
    return ref;
  }
  Ref NoRoom() {
    full = true;
    return kNoRoom;
  }

  std::size_t KeyPosition(std::size_t at, std::string_view key) const {
    const Section& section = sections[at];
    if (section.count >= kIndexedFrom) {
      return byKey.at(static_cast<std::uint32_t>(at)).Find(key, [&](std::size_t i) {
        return KeyOf(entries[section.first + i]);
      });
    }
    for (std::uint32_t i = 0; i < section.count; ++i) {
      if (KeyIs(entries[section.first + i], key)) return i;
    }
    return FoldedNameIndex::kNone;
  }
  void AddEntry(std::size_t at, Ref ref) {
    Section& section = sections[at];
    if (section.count == section.capacity) {
      if (section.first + section.capacity == entries.size()) {
        entries.push_back(ref);  // the last block grows in place
        ++section.capacity;
        ++section.count;
        IndexKey(at);
        return;
      }
      // Moved to the end with room to spare, so that a section growing among others is moved
      // only a logarithmic number of times.
      const std::uint32_t room = std::max<std::uint32_t>(4, 2 * section.count);
      const std::size_t first = entries.size();
      entries.resize(first + room, 0);
      std::copy_n(entries.begin() + section.first, section.count, entries.begin() + first);
      section.first = static_cast<std::uint32_t>(first);
      section.capacity = room;
    }
    entries[section.first + section.count] = ref;
    ++section.count;
    IndexKey(at);
  }
  void IndexKey(std::size_t at) {
    const Section& section = sections[at];
    if (section.count < kIndexedFrom) return;
    FoldedNameIndex& index = byKey[static_cast<std::uint32_t>(at)];
    const std::uint32_t from = section.count == kIndexedFrom ? 0 : section.count - 1;
    for (std::uint32_t i = from; i < section.count; ++i) index.Insert(KeyOf(entries[section.first + i]), i);
  }

  const Section* Find(std::string_view name) const {
    if (lastFound < sections.size() && SameNameAnyCase(NameOf(sections[lastFound]), name)) {
      return &sections[lastFound];
    }
    const std::size_t found = PositionOf(name);
    if (found == FoldedNameIndex::kNone) return nullptr;
    lastFound = found;
    return &sections[found];
  }
  std::size_t PositionOf(std::string_view name) const {
    return bySection.Find(name, [this](std::size_t at) { return NameOf(sections[at]); });
  }
  // `ref`: where the name lies when it is loaded; otherwise it is written.
  std::size_t FindOrAdd(std::string_view name, std::optional<Ref> ref = std::nullopt) {
    std::size_t at = PositionOf(name);
    if (at == FoldedNameIndex::kNone) {
      const Ref where = ref ? *ref : AppendName(name);
      if (where == kNoRoom) return kNoSection;
      at = sections.size();
      sections.push_back(Section{where, static_cast<std::uint32_t>(entries.size()), 0, 0});
      bySection.Insert(name, at);
    }
    return at;
  }

  // A written key replaces the value in place and keeps the spelling of the key first met.
  void Write(std::size_t at, std::string_view key, std::string_view value) {
    const std::size_t position = KeyPosition(at, key);
    if (position == FoldedNameIndex::kNone) {
      const Ref ref = AppendEntry(key, value);
      if (ref != kNoRoom) AddEntry(at, ref);
      return;
    }
    Ref& ref = entries[sections[at].first + position];
    if ((ref & kWritten) != 0) {
      EntryHead head = HeadAt(ref);
      if (value.size() <= head.valueRoom) {
        const std::size_t record = ref & ~kWritten;
        head.valueLength = static_cast<std::uint32_t>(value.size());
        std::memcpy(written.data() + record, &head, sizeof head);
        std::memcpy(written.data() + record + sizeof head + head.keyLength, value.data(), value.size());
        return;
      }
    }
    const std::string spelling(KeyOf(ref));
    const Ref replaced = AppendEntry(spelling, value);
    if (replaced != kNoRoom) entries[sections[at].first + position] = replaced;
  }

  void Clear() {
    loaded.clear();
    loaded.shrink_to_fit();
    written.clear();
    written.shrink_to_fit();
    entries.clear();
    entries.shrink_to_fit();
    sections.clear();
    sections.shrink_to_fit();
    bySection.Clear();
    byKey.clear();
    lastFound = kNoSection;
    full = false;
  }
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
  std::string error = LoadOwnedBytes(std::move(bytes), damage);
  if (!error.empty()) {
    return Utf8ToCp1251("Файл «") + PathForMessage(path) + Utf8ToCp1251("»: ") + error;
  }
  return "";
}

std::string IniFile::LoadBytes(std::string_view bytes, IniDamage damage) {
  return LoadOwnedBytes(std::string(bytes), damage);
}

// "[name]" opens a section; "key=value" is an entry; lines starting with ";" and lines without
// "=" are skipped. Entries before the first section are kept under the section "".
std::string IniFile::LoadOwnedBytes(std::string&& bytes, IniDamage damage) {
  Clear();
  if (damage == IniDamage::Refused && LooksBinary(bytes)) {
    return Utf8ToCp1251("это не текстовый файл INI (двоичные данные)");
  }
  if (bytes.size() >= Impl::kMaxText) {
    return Utf8ToCp1251("файл больше ") + std::to_string(Impl::kMaxText - 1) + Utf8ToCp1251(" байт");
  }
  Impl& store = *impl_;
  store.loaded = std::move(bytes);
  const std::string_view text = store.loaded;
  // Sized once for every header and entry the text may hold: a model file is mostly small
  // sections, and growing the tables step by step costs more than the reading itself.
  const auto headers = static_cast<std::size_t>(std::count(text.begin(), text.end(), '['));
  store.sections.reserve(headers + 1);
  store.bySection.Reserve(headers + 1);
  store.entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '=')));
  std::size_t section = Impl::kNoSection;
  auto sectionName = [&] { return section != Impl::kNoSection ? std::string(store.NameOf(store.sections[section])) : std::string(); };
  std::size_t lineNumber = 0;
  std::size_t next = 0;
  while (next < text.size()) {
    ++lineNumber;
    const std::size_t end = store.LineEnd(next);
    std::string_view line = Trim(text.substr(next, end - next));
    // A text editor may put a UTF-8 byte order mark in front of the file (or of a part pasted
    // into it): it would hide a section header. Dropped wherever a line starts with one, so that
    // no stored name begins with it and a saved store reads back the same.
    while (line.starts_with(kUtf8ByteOrderMark)) line = Trim(line.substr(kUtf8ByteOrderMark.size()));
    next = end;
    if (text.substr(next).starts_with("\r\n")) {
      next += 2;
    } else if (next < text.size()) {
      next += 1;
    }
    if (line.empty()) continue;
    const auto offset = static_cast<Impl::Ref>(line.data() - text.data());
    // A damaged line is noted even when it reads as a comment: it is damage all the same.
    if (damage == IniDamage::LineSkipped && LooksBinary(line)) {
      Note({IniLoadNote::Kind::UnreadableLine, lineNumber, sectionName(), "", "", true});
      continue;
    }
    if (line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      section = store.FindOrAdd(Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)),
                                offset + 1);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Note({IniLoadNote::Kind::UnreadableLine, lineNumber, sectionName(), "", std::string(line.substr(0, kNoteValueLength)), false});
      continue;
    }
    if (section == Impl::kNoSection) section = store.FindOrAdd("");
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() > kMaxIniValueLength) {
      Note({IniLoadNote::Kind::LongValue, lineNumber, sectionName(), std::string(key), "", false});
    }
    // A key met again keeps its first value.
    const std::size_t known = store.KeyPosition(section, key);
    if (known == FoldedNameIndex::kNone) {
      store.AddEntry(section, offset);
    } else if (store.ValueOf(store.entries[store.sections[section].first + known]) != value) {
      Note({IniLoadNote::Kind::RepeatedKey, lineNumber, sectionName(), std::string(key), std::string(value), false});
    }
  }
  return "";
}

// Sections in the order they were first loaded or written, each with its keys in that order,
// one blank line between sections.
std::string IniFile::SaveBytes() const {
  const Impl& store = *impl_;
  std::size_t size = 0;
  for (const auto& section : store.sections) {
    size += store.NameOf(section).size() + 2 + 2 * kLineEnd.size();
    for (std::uint32_t i = 0; i < section.count; ++i) {
      const Impl::Ref ref = store.entries[section.first + i];
      size += store.KeyOf(ref).size() + store.ValueOf(ref).size() + 1 + kLineEnd.size();
    }
  }
  std::string bytes;
  bytes.reserve(size);
  bool first = true;
  for (const auto& section : store.sections) {
    const std::string_view name = store.NameOf(section);
    // Only entries before the first section go without a header; a "[]" section met later
    // keeps its header, or its keys would join the section before it when read back.
    const bool headerless = first && name.empty() && section.count > 0;
    if (!first) bytes += kLineEnd;
    first = false;
    if (!headerless) {
      bytes += '[';
      bytes += name;
      bytes += ']';
      bytes += kLineEnd;
    }
    for (std::uint32_t i = 0; i < section.count; ++i) {
      const Impl::Ref ref = store.entries[section.first + i];
      bytes += store.KeyOf(ref);
      bytes += '=';
      bytes += store.ValueOf(ref);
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

std::string_view IniFile::SectionNameAt(std::size_t section) const {
  return impl_->NameOf(impl_->sections[section]);
}

std::size_t IniFile::KeyCountAt(std::size_t section) const { return impl_->sections[section].count; }

std::string_view IniFile::KeyAt(std::size_t section, std::size_t key) const {
  return impl_->KeyOf(impl_->entries[impl_->sections[section].first + key]);
}

std::string_view IniFile::ValueAt(std::size_t section, std::size_t key) const {
  return impl_->ValueOf(impl_->entries[impl_->sections[section].first + key]);
}

bool IniFile::HasSection(std::string_view section) const {
  return impl_->Find(section) != nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return ReadRaw(section, key).has_value();
}

std::optional<std::string> IniFile::ReadRaw(std::string_view section, std::string_view key) const {
  const Impl& store = *impl_;
  const Impl::Section* found = store.Find(section);
  if (found == nullptr) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(found - store.sections.data());
  const std::size_t position = store.KeyPosition(at, key);
  if (position == FoldedNameIndex::kNone) return std::nullopt;
  std::string_view trimmed = Trim(store.ValueOf(store.entries[found->first + position]));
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
  std::replace_if(line.begin(), line.end(), IniBlankedInValue, ' ');
  if (IniValueTooLong(line) && longValueError_.empty()) longValueError_ = IniLongValueError(section, key);
  const std::size_t at = impl_->FindOrAdd(section);
  if (at != Impl::kNoSection) impl_->Write(at, key, line);
  if (impl_->full && longValueError_.empty()) {
    longValueError_ = Utf8ToCp1251("записанные значения больше ") + std::to_string(Impl::kMaxText - 1) +
                      Utf8ToCp1251(" байт");
  }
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
