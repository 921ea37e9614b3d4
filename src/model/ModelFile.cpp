#include "model/ModelFile.h"

#include <algorithm>
#include <cctype>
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

void WriteArc(IniFile& file, const TLinia& arc) {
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

void WriteElement(IniFile& file, const TimageS& element, Progress& progress) {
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
// Returns the number of sections written.
int WriteMissingNumbers(IniFile& file, const Net& net) {
  int written = 0;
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
      if (used[number]) continue;
      TimageS deleted;
      deleted.Name = SectionName(kind.word, static_cast<int>(number));
      deleted.Left = kDeletedElementPosition;
      deleted.Top = kDeletedElementPosition;
      deleted.Visible = false;
      NoProgress none;
      WriteElement(file, deleted, none);
      ++written;
    }
  }
  return written;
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
  count += WriteMissingNumbers(file, net);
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

std::string ModelFileBytes(const Net& net, ScrollPosition scroll, Progress& progress,
                           std::string* error) {
  IniFile file;
  WriteArcs(file, net, scroll, progress);
  WriteElements(file, net, progress);
  if (error != nullptr) *error = file.LongValueError();
  return file.SaveBytes();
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

LoadResult LoadModelBytes(std::string_view bytes, const std::string& fileName, Net& net,
                          Progress& progress) {
  LoadResult result;
  auto fail = [&](const std::string& reason) {
    progress.SetPosition(0);
    result.error = Utf8ToCp1251("Не удалось прочитать модель из файла «") +
                   PathForMessage(fileName) + Utf8ToCp1251("»: ") + reason;
    return result;
  };
  IniFile file;
  if (std::string error = file.LoadBytes(bytes); !error.empty()) return fail(error);
  // All counts are checked before the first object is created.
  if (std::string error = CheckCounts(file); !error.empty()) return fail(error);
  // Every element has a section of its own; every number up to KolArrow makes an arc.
  net.Reserve(file.SectionCount() +
              static_cast<std::size_t>(std::max(0, file.ReadInteger(kSectionSystem, kKeyKolArrow, 0))));
  if (std::string error = ReadElements(file, net, result.scroll, progress); !error.empty()) {
    return fail(error);
  }
  if (std::string error = ReadArcs(file, net, progress); !error.empty()) return fail(error);
  CheckWhatWasRead(file, net, result);
  progress.SetPosition(0);
  return result;
}

LoadResult LoadModelFile(const std::string& path, Net& net, Progress& progress) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes, kMaxModelFileBytes); failure != 0) {
    LoadResult refused;
    refused.error = ReadFailure(path, failure, kMaxModelFileBytes);
    return refused;
  }
  return LoadModelBytes(bytes, path, net, progress);
}

}  // namespace kaldo
