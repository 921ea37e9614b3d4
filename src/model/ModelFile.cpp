#include "model/ModelFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <vector>

#include "model/ColourTable.h"
#include "model/FileErrors.h"
#include "model/ModelFileKeys.h"
#include "model/ModelQueries.h"
#include "model/ModelReadCheck.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

// Written for an unset end of a visible arc: no name, position 0.
struct EndRecord {
  std::string name;
  int left = 0;
  int top = 0;
};

EndRecord RecordOf(const TimageS* element) {
  if (element == nullptr) return {};
  return {element->Name, element->Left, element->Top};
}

// The keys of one object, written through the store (IniFile) or straight into the text
// (SectionStream): the same calls in the same order give the same bytes.
template <class Keys>
void WriteArc(Keys& file, const TLinia& arc) {
  if (arc.Visible) {
    const EndRecord tail = RecordOf(arc.Posicii1);
    const EndRecord head = RecordOf(arc.Posicii2);
    file.WriteString(arc.Name, kKeyTail, tail.name);
    file.WriteString(arc.Name, kKeyHead, head.name);
    file.WriteInteger(arc.Name, kKeyTailX, tail.left);
    file.WriteInteger(arc.Name, kKeyTailY, tail.top);
    file.WriteInteger(arc.Name, kKeyHeadX, head.left);
    file.WriteInteger(arc.Name, kKeyHeadY, head.top);
    file.WriteInteger(arc.Name, kKeySize, arc.Size);
    file.WriteColour(arc.Name, kKeyColor, arc.Color, kArcColourIdent);
    file.WriteColour(arc.Name, kKeySelectColor, arc.SellectColor, kArcSelectColourIdent);
  }
  file.WriteBool(arc.Name, kKeyVisible, arc.Visible);
}

template <class Keys>
void WriteElement(Keys& file, const TimageS& element, Progress& progress) {
  file.WriteString(element.Name, kKeyName, element.Name);
  file.WriteInteger(element.Name, kKeyPosX, element.Left);
  file.WriteInteger(element.Name, kKeyPosY, element.Top);
  progress.Step();
  if (element.Visible) {
    file.WriteInteger(element.Name, kKeyParametr, element.Parametr);
    file.WriteString(element.Name, kKeyProcName, element.ProcNameOnChange);
    file.WriteInteger(element.Name, kKeyIndexMain, element.IndexMain);
  }
  file.WriteBool(element.Name, kKeyVisible, element.Visible);
  file.WriteBool(element.Name, kKeyMarkerOne, element.MarkerOne);
}

// The reader stops a kind at the first number without a section. A net read from a file with
// such a gap may hold elements of higher numbers placed since; so that saving does not lose
// them, each missing number below the highest one in use is written as a deleted element.
// These are the names of those numbers, in the order they are written.
std::vector<std::string> MissingNumbers(const Net& net) {
  std::vector<std::string> missing;
  for (const auto& kind : kElementKinds) {
    std::vector<bool> used;
    for (const NetObject& object : net.NetList()) {
      const auto* element = std::get_if<TimageS*>(&object);
      if (element == nullptr) continue;
      const int number = NumberInKind((*element)->Name, kind.word);
      if (number < 1 || number > net.*kind.counter) continue;
      if (used.size() <= static_cast<std::size_t>(number)) used.resize(number + 1, false);
      used[number] = true;
    }
    for (std::size_t number = 1; number < used.size(); ++number) {
      if (!used[number]) missing.push_back(SectionName(kind.word, static_cast<int>(number)));
    }
  }
  return missing;
}

TimageS DeletedElement(const std::string& name) {
  TimageS deleted;
  deleted.Name = name;
  deleted.Left = kDeletedElementPosition;
  deleted.Top = kDeletedElementPosition;
  deleted.Visible = false;
  return deleted;
}

template <class Keys>
void WriteDeletedElements(Keys& file, const std::vector<std::string>& missing) {
  NoProgress none;
  for (const std::string& name : missing) WriteElement(file, DeletedElement(name), none);
}

// The text of a model file written as its keys come, section after section. It gives the bytes
// of the store only while every section written is new to it: SectionsAreDistinct says when.
// `Out` is std::string, or SizeCount to learn the size first.
struct SizeCount {
  std::size_t size = 0;
  void append(std::string_view text) { size += text.size(); }
  void push_back(char) { ++size; }
};

template <class Out>
class SectionStream {
 public:
  explicit SectionStream(Out& out) : out_(out) {}

  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Key(section, key);
    // Line breaks and other control bytes inside a value are written as blanks, as the store
    // writes them.
    if (std::none_of(value.begin(), value.end(), IniBlankedInValue)) {
      out_.append(value);
      if (IniValueTooLong(value) && longValueError_.empty()) longValueError_ = IniLongValueError(section, key);
    } else {
      std::string line(value);
      std::replace_if(line.begin(), line.end(), IniBlankedInValue, ' ');
      out_.append(line);
      if (IniValueTooLong(line) && longValueError_.empty()) longValueError_ = IniLongValueError(section, key);
    }
    out_.append(kLineEnd);
  }
  void WriteInteger(std::string_view section, std::string_view key, int value) {
    Key(section, key);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    out_.append(kLineEnd);
  }
  void WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
  }
  void WriteColour(std::string_view section, std::string_view key, Colour value,
                   std::string_view fallbackIdent) {
    WriteString(section, key, IdentOrFallback(value, fallbackIdent));
  }
  const std::string& LongValueError() const { return longValueError_; }

 private:
  static constexpr std::string_view kLineEnd = "\r\n";
  // A key of `section`: its header first when the section changes, a blank line between
  // sections.
  void Key(std::string_view section, std::string_view key) {
    if (!open_ || section != section_) {
      if (open_) out_.append(kLineEnd);
      open_ = true;
      section_.assign(section);
      out_.push_back('[');
      out_.append(section);
      out_.push_back(']');
      out_.append(kLineEnd);
    }
    out_.append(key);
    out_.push_back('=');
  }

  Out& out_;
  bool open_ = false;
  std::string section_;
  std::string longValueError_;
};

// Each object's section comes out where the store would place it, so the text can be written
// straight: no two names meet without regard to case (the net keeps its names so), none is the
// counters' section, none is empty (a headerless section), and no deleted element written for
// a missing number takes the name of an object.
bool SectionsAreDistinct(const Net& net, const std::vector<std::string>& missing) {
  if (net.FindAnyCase(kSectionSystem) != nullptr) return false;
  for (const NetObject& object : net.NetList()) {
    if (NameOf(object).empty()) return false;
  }
  for (const std::string& name : missing) {
    if (net.FindAnyCase(name) != nullptr) return false;
  }
  return true;
}

// Both passes straight into `out`, with the counters' section where the store puts it: after
// the first arc's section (it is made by the first counter written), or first of all when
// there are no arcs; its keys in the order the passes first write them, with their last values.
template <class Out>
std::string StreamModel(Out& out, const Net& net, ScrollPosition scroll, const std::vector<std::string>& missing,
                        Progress& progress) {
  SectionStream<Out> file(out);
  int arcs = 0;
  int elements = 0;
  for (const NetObject& object : net.NetList()) (std::holds_alternative<TLinia*>(object) ? arcs : elements) += 1;
  auto counters = [&] {
    if (arcs > 0) file.WriteInteger(kSectionSystem, kKeyKolArrow, net.KolArrow);
    file.WriteInteger(kSectionSystem, kKeyArrowCount, arcs);
    file.WriteInteger(kSectionSystem, kKeyScrollVertical, scroll.vertical);
    file.WriteInteger(kSectionSystem, kKeyScrollHorizontal, scroll.horizontal);
    if (elements > 0) {
      for (const auto& kind : kElementKinds) file.WriteInteger(kSectionSystem, kind.counterKey, net.*kind.counter);
    }
    file.WriteInteger(kSectionSystem, kKeyElementCount, elements + static_cast<int>(missing.size()));
  };
  progress.SetMaximum(net.KolKvad + net.KolCircle + net.KolOval + net.KolMark + net.KolPerexod +
                      net.KolArrow);
  bool first = true;
  for (const NetObject& object : net.NetList()) {
    const auto* arc = std::get_if<TLinia*>(&object);
    if (arc == nullptr) continue;
    progress.Step();
    WriteArc(file, **arc);
    if (first) counters();
    first = false;
  }
  if (first) counters();
  for (const NetObject& object : net.NetList()) {
    if (const auto* element = std::get_if<TimageS*>(&object)) WriteElement(file, **element, progress);
  }
  WriteDeletedElements(file, missing);
  return file.LongValueError();
}

std::string CountError(const char* key, const std::string& value) {
  return Utf8ToCp1251("Недопустимое значение ") + key + "=" + value +
         Utf8ToCp1251(" в разделе [SYSTEM]: допускается от 0 до ") +
         std::to_string(kMaxObjectsPerKind) + Utf8ToCp1251(" объектов");
}

// A text of the integer forms, whatever its size: an optional sign, then decimal digits, or
// hexadecimal ones after "$" or "0x".
bool LooksLikeANumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  auto all = [](std::string_view digits, int (*test)(int)) {
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
  };
  if (text.starts_with('$')) return all(text.substr(1), std::isxdigit);
  if (text.starts_with("0x") || text.starts_with("0X")) return all(text.substr(2), std::isxdigit);
  return all(text, std::isdigit);
}

// `negativeMeansNone`: the two object counts read "none" from any value below 1; a counter
// below 0 would issue names that are no identifiers.
std::string CheckCount(const IniFile& file, const char* key, bool negativeMeansNone) {
  auto raw = file.ReadRaw(kSectionSystem, key);
  if (!raw) return "";
  auto value = ParseIniInteger(*raw);
  // A text that is no number reads as 0 (the default); a number outside 32 bits counts as
  // damage like any other count that is too large.
  if (!value) {
    return LooksLikeANumber(*raw) ? CountError(key, *raw) : "";
  }
  if ((*value < 0 && !negativeMeansNone) || *value > kMaxObjectsPerKind) {
    return CountError(key, *raw);
  }
  return "";
}

std::string CreationError(const std::string& section, const NetError& error) {
  return Utf8ToCp1251("Раздел [") + section + "]: " + error.what();
}

std::string ForeignNameError(const std::string& section, const std::string& name) {
  return Utf8ToCp1251("Раздел [") + section + Utf8ToCp1251("]: имя «") + name +
         Utf8ToCp1251("» не совпадает с именем раздела");
}

}  // namespace

void WriteArcs(IniFile& file, const Net& net, ScrollPosition scroll, Progress& progress) {
  progress.SetMaximum(net.KolKvad + net.KolCircle + net.KolOval + net.KolMark + net.KolPerexod +
                      net.KolArrow);
  int count = 0;
  for (const NetObject& object : net.NetList()) {
    const auto* arc = std::get_if<TLinia*>(&object);
    if (arc == nullptr) continue;
    ++count;
    progress.Step();
    WriteArc(file, **arc);
    file.WriteInteger(kSectionSystem, kKeyKolArrow, net.KolArrow);
  }
  file.WriteInteger(kSectionSystem, kKeyArrowCount, count);
  file.WriteInteger(kSectionSystem, kKeyScrollVertical, scroll.vertical);
  file.WriteInteger(kSectionSystem, kKeyScrollHorizontal, scroll.horizontal);
}

void WriteElements(IniFile& file, const Net& net, Progress& progress) {
  int count = 0;
  for (const NetObject& object : net.NetList()) {
    const auto* element = std::get_if<TimageS*>(&object);
    if (element == nullptr) continue;
    ++count;
    WriteElement(file, **element, progress);
    for (const auto& kind : kElementKinds) {
      file.WriteInteger(kSectionSystem, kind.counterKey, net.*kind.counter);
    }
  }
  const std::vector<std::string> missing = MissingNumbers(net);
  WriteDeletedElements(file, missing);
  count += static_cast<int>(missing.size());
  file.WriteInteger(kSectionSystem, kKeyElementCount, count);
}

std::string CheckCounts(const IniFile& file) {
  for (const char* key : {kKeyElementCount, kKeyArrowCount}) {
    if (std::string error = CheckCount(file, key, true); !error.empty()) return error;
  }
  if (std::string error = CheckCount(file, kKeyKolArrow, false); !error.empty()) return error;
  for (const auto& kind : kElementKinds) {
    if (std::string error = CheckCount(file, kind.counterKey, false); !error.empty()) return error;
  }
  return "";
}

std::string ReadElements(const IniFile& file, Net& net, ScrollPosition& scroll,
                         Progress& progress) {
  const int count = file.ReadInteger(kSectionSystem, kKeyElementCount, 0);
  progress.SetMaximum(count);
  progress.SetPosition(0);
  if (count < 1) return "";
  if (std::string error = CheckCounts(file); !error.empty()) return error;
  for (const auto& kind : kElementKinds) {
    net.*kind.counter = file.ReadInteger(kSectionSystem, kind.counterKey, 0);
  }
  scroll.vertical = file.ReadInteger(kSectionSystem, kKeyScrollVertical, 0);
  scroll.horizontal = file.ReadInteger(kSectionSystem, kKeyScrollHorizontal, 0);
  for (const auto& kind : kElementKinds) {
    if (std::string error = ReadKind(file, net, kind.word, net.*kind.counter, progress);
        !error.empty()) {
      return error;
    }
  }
  return "";
}

std::string ReadKind(const IniFile& file, Net& net, std::string_view kindWord, int count,
                     Progress& progress) {
  for (int i = 1; i <= count; ++i) {
    const std::string section = SectionName(kindWord, i);
    const std::string name = file.ReadString(section, kKeyName, "");
    progress.Step();
    if (name.empty()) break;  // the rest of this kind is not read
    // A Name other than its section's own is refused: the element would be saved under that
    // name, which the next reading never looks for, so saving would lose it.
    if (FoldCase(name) != FoldCase(section)) return ForeignNameError(section, name);
    // The other keys come from the section the Name value names.
    const int x = file.ReadInteger(name, kKeyPosX, 0);
    const int y = file.ReadInteger(name, kKeyPosY, 0);
    const bool visible = file.ReadBool(name, kKeyVisible, true);
    const bool markerOne = file.ReadBool(name, kKeyMarkerOne, false);
    const std::string procName = file.ReadString(name, kKeyProcName, "");
    TimageS* element = nullptr;
    try {
      element = net.CreateElement(name, x, y, visible, markerOne);
    } catch (const NetError& error) {
      return CreationError(section, error);
    }
    net.LoadPicture(kindWord, name);
    element->Parametr = file.ReadInteger(name, kKeyParametr, 0);
    element->IndexMain = file.ReadInteger(name, kKeyIndexMain, 0);
    if (element->Visible) element->ProcNameOnChange = procName;
  }
  return "";
}

std::string ReadArcs(const IniFile& file, Net& net, Progress& progress) {
  if (file.ReadInteger(kSectionSystem, kKeyArrowCount, 0) <= 0) return "";
  if (std::string error = CheckCounts(file); !error.empty()) return error;
  net.KolArrow = file.ReadInteger(kSectionSystem, kKeyKolArrow, 0);
  if (net.KolArrow <= 0) return "";
  const Colour black = ColourOfIdent(kArcColourIdent).value_or(kColourBlack);
  const Colour red = ColourOfIdent(kArcSelectColourIdent).value_or(kColourRed);
  // Every number up to KolArrow gets an arc, whether or not its section exists.
  for (int i = 1; i <= net.KolArrow; ++i) {
    const std::string section = SectionName(kArrow, i);
    const TToshki ends{file.ReadString(section, kKeyTail, ""), file.ReadString(section, kKeyHead, "")};
    const Colour colour = file.ReadColour(section, kKeyColor, kArcColourIdent, black);
    const Colour selectColour = file.ReadColour(section, kKeySelectColor, kArcSelectColourIdent, red);
    const int size = file.ReadInteger(section, kKeySize, kDefaultArcSize);
    const bool visible = file.ReadBool(section, kKeyVisible, true);
    progress.Step();
    try {
      net.CreateArc(section, ends, selectColour, colour, visible, Settings.SizeArrow_Default);
    } catch (const NetError& error) {
      return CreationError(section, error);
    }
    if (TLinia* arc = FindArc(net, section)) {
      arc->Size = size;
      if (KindLetter(ends.tail) == kKindKvad) {
        if (TimageS* head = FindElement(net, ends.head)) head->Name2 = ends.tail;
      }
    }
  }
  return "";
}

// Written straight as text, sized first, so that saving a large net needs little more memory
// than the file's bytes; through the store when two sections would meet.
std::string ModelFileBytes(const Net& net, ScrollPosition scroll, Progress& progress,
                           std::string* error) {
  const std::vector<std::string> missing = MissingNumbers(net);
  if (!SectionsAreDistinct(net, missing)) {
    IniFile file;
    WriteArcs(file, net, scroll, progress);
    WriteElements(file, net, progress);
    if (error != nullptr) *error = file.LongValueError();
    return file.SaveBytes();
  }
  SizeCount size;
  NoProgress none;
  StreamModel(size, net, scroll, missing, none);
  std::string bytes;
  bytes.reserve(size.size);
  std::string valueError = StreamModel(bytes, net, scroll, missing, progress);
  if (error != nullptr) *error = std::move(valueError);
  return bytes;
}

std::string SaveModelFile(const Net& net, const std::string& path, ScrollPosition scroll,
                          Progress& progress, Devices devices) {
  std::string valueError;
  const std::string bytes = ModelFileBytes(net, scroll, progress, &valueError);
  progress.SetPosition(0);
  if (const std::string error = ModelBytesError(bytes, valueError); !error.empty()) {
    return Utf8ToCp1251("Модель не сохранена в файл «") + PathForMessage(path) + Utf8ToCp1251("»: ") + error;
  }
  // A failed save leaves the old model as it was.
  if (const int failure = WriteFileWhole(path, bytes, devices); failure != 0) {
    return FileFailure("записать", path, failure);
  }
  return "";
}

std::string ModelBytesError(std::string_view bytes, const std::string& valueError) {
  if (!valueError.empty()) return valueError;
  if (bytes.size() > kMaxModelFileBytes) {
    return Utf8ToCp1251("файл модели вышел бы больше ") + std::to_string(kMaxModelFileBytes) +
           Utf8ToCp1251(" байт и не открылся бы снова");
  }
  return "";
}

namespace {

// Reads the net from a file the store has loaded, `loadError` being what the loading said.
LoadResult ReadModel(const IniFile& file, const std::string& loadError, const std::string& fileName,
                     Net& net, Progress& progress) {
  LoadResult result;
  auto fail = [&](const std::string& reason) {
    progress.SetPosition(0);
    result.error = Utf8ToCp1251("Не удалось прочитать модель из файла «") +
                   PathForMessage(fileName) + Utf8ToCp1251("»: ") + reason;
    return result;
  };
  if (!loadError.empty()) return fail(loadError);
  // All counts are checked before the first object is created.
  if (std::string error = CheckCounts(file); !error.empty()) return fail(error);
  // Every element has a section of its own and a number up to its kind's counter; every number
  // up to KolArrow makes an arc.
  std::size_t numbered = 0;
  for (const auto& kind : kElementKinds) {
    numbered += static_cast<std::size_t>(std::max(0, file.ReadInteger(kSectionSystem, kind.counterKey, 0)));
  }
  net.Reserve(std::min(file.SectionCount(), numbered) +
              static_cast<std::size_t>(std::max(0, file.ReadInteger(kSectionSystem, kKeyKolArrow, 0))));
  if (std::string error = ReadElements(file, net, result.scroll, progress); !error.empty()) {
    return fail(error);
  }
  if (std::string error = ReadArcs(file, net, progress); !error.empty()) return fail(error);
  CheckWhatWasRead(file, net, result);
  progress.SetPosition(0);
  return result;
}

}  // namespace

LoadResult LoadModelBytes(std::string_view bytes, const std::string& fileName, Net& net,
                          Progress& progress) {
  IniFile file;
  const std::string error = file.LoadBytes(bytes);
  return ReadModel(file, error, fileName, net, progress);
}

LoadResult LoadModelFile(const std::string& path, Net& net, Progress& progress) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes, kMaxModelFileBytes); failure != 0) {
    LoadResult refused;
    refused.error = ReadFailure(path, failure, kMaxModelFileBytes);
    return refused;
  }
  // The store keeps the bytes read rather than a copy of them.
  IniFile file;
  const std::string error = file.LoadOwnedBytes(std::move(bytes));
  return ReadModel(file, error, path, net, progress);
}

}  // namespace kaldo
