/*
 * Compares a model file just loaded with the net built from it and words each finding as a pair of
 * object and reason. CheckWhatWasRead runs four passes over one shared Warnings sink: the INI
 * reader's own notes, the totals, the sections with their keys, and the ends of arcs. The section
 * pass looks a name up in the net to choose the table of key rules, and a name that matches no
 * object goes to WhyUnread. The net must still be as the reader left it, because its counters,
 * pictures and Visible flags serve as evidence of what was read.
 */
#include "model/ModelReadCheck.h"

#include <algorithm>
#include <span>

#include "model/ColourTable.h"
#include "model/FoldedNameIndex.h"
#include "model/ModelFileKeys.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

// Only literals of this source go through here. Names, keys and values from the file are joined to
// the result as they are, so the file's text is taken to be Windows-1251 already.
std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }
std::string InBrackets(std::string_view section) { return "[" + std::string(section) + "]"; }
std::string Quoted(std::string_view value) { return Cp("«") + std::string(value) + Cp("»"); }

// Writes straight into the caller's LoadResult, which must outlive this object.
class Warnings {
 public:
  explicit Warnings(LoadResult& result) : result_(result) {}
  // The limit is tested on the shared list, so warnings already in the result use up the same
  // room. Past it the text is dropped and only the count goes on.
  void Add(std::string object, std::string reason) {
    if (result_.warnings.size() < kMaxReadWarnings) {
      result_.warnings.push_back({std::move(object), std::move(reason)});
    } else {
      ++result_.warningsLeftOut;
    }
  }
  void LeftOut(std::size_t count) { result_.warningsLeftOut += count; }

 private:
  LoadResult& result_;
};

// How the reader takes a key, and what it writes back.
enum class Form {
  Integer,     // a number (a Boolean too)
  Colour,      // a colour identifier
  Text,        // any text
  Recomputed,  // written from other values, never read (the arc ends' positions)
};

// One row for a key that the model file may hold. A key without a row is reported as not read, so
// a new key of the file format needs its row here as well.
struct KeyRule {
  const char* key;
  Form form;
  const char* readDefault;  // what the reader takes for a value it cannot read
  bool keptWhenHidden;      // written for a deleted object too
};

// The section pass checks [SYSTEM] with hidden = false, so the last column has no effect in this
// table.
constexpr KeyRule kSystemKeys[] = {
    {kKeyKolArrow, Form::Integer, "0", true},      {kKeyArrowCount, Form::Integer, "0", true},
    {kKeyScrollVertical, Form::Integer, "0", true}, {kKeyScrollHorizontal, Form::Integer, "0", true},
    {"KolKvad", Form::Integer, "0", true},          {"KolCircle", Form::Integer, "0", true},
    {"KolOval", Form::Integer, "0", true},          {"KolMark", Form::Integer, "0", true},
    {"KolPerexod", Form::Integer, "0", true},       {kKeyElementCount, Form::Integer, "0", true},
};

// For a deleted element the rows marked false are lost on a save: Parametr=5 is reported then,
// Parametr=0 is not, since 0 is the default anyway.
constexpr KeyRule kElementKeys[] = {
    {kKeyName, Form::Text, "", true},          {kKeyPosX, Form::Integer, "0", true},
    {kKeyPosY, Form::Integer, "0", true},      {kKeyParametr, Form::Integer, "0", false},
    {kKeyProcName, Form::Text, "", false},     {kKeyIndexMain, Form::Integer, "0", false},
    {kKeyVisible, Form::Integer, "1", true},   {kKeyMarkerOne, Form::Integer, "0", true},
};

// A deleted arc keeps nothing but its Visible key. The four end positions never cause a warning,
// for a visible arc or a deleted one, because their values are not taken from the file.
constexpr KeyRule kArcKeys[] = {
    {kKeyTail, Form::Text, "", false},          {kKeyHead, Form::Text, "", false},
    {kKeyTailX, Form::Recomputed, "0", false},  {kKeyTailY, Form::Recomputed, "0", false},
    {kKeyHeadX, Form::Recomputed, "0", false},  {kKeyHeadY, Form::Recomputed, "0", false},
    {kKeySize, Form::Integer, "2", false},      {kKeyColor, Form::Colour, kArcColourIdent, false},
    {kKeySelectColor, Form::Colour, kArcSelectColourIdent, false},
    {kKeyVisible, Form::Integer, "1", true},
};

// The result points into one of the constant tables, so it stays valid; null means that no row has
// this key.
const KeyRule* RuleFor(std::span<const KeyRule> rules, std::string_view key) {
  for (const KeyRule& rule : rules)
    if (SameNameAnyCase(rule.key, key)) return &rule;
  return nullptr;
}

// A value the reader takes as its default anyway, so a deleted object loses nothing with it.
bool MeansTheDefault(const KeyRule& rule, std::string_view value) {
  // Numbers and colours are compared after parsing, not as text, so two spellings of the same
  // value count as equal.
  switch (rule.form) {
    case Form::Integer: return ParseIniInteger(value) == ParseIniInteger(rule.readDefault);
    case Form::Colour: return ColourOfIdent(value) == ColourOfIdent(rule.readDefault);
    case Form::Text: return value.empty();
    case Form::Recomputed: return true;
  }
  return true;
}

// The checks must judge the text at the length limit, not the longer one in the file. A shorter
// value comes back whole.
std::string_view Cut(std::string_view value) { return value.substr(0, kMaxIniValueLength); }

// Gives at most one warning for a key. An unknown key is told first, then a value that a deleted
// object loses, then a value that cannot be read; a deleted object's kept keys still reach that
// last test.
void CheckKeys(const IniFile& file, std::size_t section, std::span<const KeyRule> rules, bool hidden,
               Warnings& warnings) {
  const std::string object = InBrackets(file.SectionNameAt(section));
  for (std::size_t k = 0; k < file.KeyCountAt(section); ++k) {
    const std::string_view key = file.KeyAt(section, k);
    const std::string_view value = Cut(file.ValueAt(section, k));
    const KeyRule* rule = RuleFor(rules, key);
    if (rule == nullptr) {
      warnings.Add(object, Cp("ключ ") + std::string(key) + Cp(" не читается и не сохранится"));
    } else if (hidden && !rule->keptWhenHidden) {
      if (!MeansTheDefault(*rule, value)) {
        warnings.Add(object, Cp("ключ ") + std::string(key) + "=" + Quoted(value) +
                                 Cp(" удалённого объекта не сохранится"));
      }
    } else if (rule->form == Form::Integer && !ParseIniInteger(value)) {
      // Names the value now in force: an arc with Size=abc is reported as taken with 2.
      warnings.Add(object, Cp("значение ") + Quoted(value) + Cp(" ключа ") + rule->key +
                               Cp(" не число: взято ") + rule->readDefault);
    } else if (rule->form == Form::Colour && !ColourOfIdent(value)) {
      warnings.Add(object, Cp("значение ") + Quoted(value) + Cp(" ключа ") + rule->key +
                               Cp(" не имя цвета: взят ") + rule->readDefault);
    }
  }
}

// An unreadable line is reported under its line number; the other two kinds go under their section
// and carry the line number in the reason.
void NoteWarnings(const IniFile& file, Warnings& warnings) {
  for (const IniLoadNote& note : file.LoadNotes()) {
    const std::string line = Cp("строка ") + std::to_string(note.line);
    switch (note.kind) {
      case IniLoadNote::Kind::UnreadableLine:
        warnings.Add(line, Cp("не заголовок раздела и не ключ=значение, не прочитана: ") + Quoted(note.value));
        break;
      case IniLoadNote::Kind::RepeatedKey:
        warnings.Add(InBrackets(note.section), Cp("ключ ") + note.key + Cp(" повторяется (") + line +
                                                   Cp("): значение ") + Quoted(note.value) + Cp(" не прочитано"));
        break;
      case IniLoadNote::Kind::LongValue:
        warnings.Add(InBrackets(note.section), Cp("значение ключа ") + note.key + " (" + line +
                                                   Cp(") длиннее 2047 символов: прочитано обрезанным"));
        break;
    }
  }
  // Notes the INI reader had no room for have no text left, so they only raise the count.
  warnings.LeftOut(file.LoadNotesLeftOut());
}

// Where the reading of each kind stopped: the number whose section had no Name (0: it read all
// `counter` numbers).
struct KindStop {
  const ElementKind* kind;
  int counter;
  int stoppedAt;
};

// Hiding an element clears its PictureKind and would lower the count, so this must run before
// anything is deleted from the loaded net.
std::vector<KindStop> KindStops(const Net& net) {
  std::vector<KindStop> stops;
  for (const ElementKind& kind : kElementKinds) {
    // Each kind is read from number 1 up to the first number without a Name: the elements
    // created with its picture are exactly the numbers before that one.
    const auto created = std::count_if(net.NetList().begin(), net.NetList().end(), [&](const NetObject& object) {
      const auto* element = std::get_if<TimageS*>(&object);
      return element != nullptr && (*element)->PictureKind == kind.word;
    });
    const int counter = net.*kind.counter;
    // With a counter of 5 and 3 elements created, reading stopped at number 4; with all 5 created
    // the stop is 0.
    stops.push_back({&kind, counter, created < counter ? static_cast<int>(created) + 1 : 0});
  }
  return stops;
}

// Called for a section that is not [SYSTEM] and names no object of the net. Causes that stop a
// whole group are tested before those of a single number, so the reader is told the outermost one.
std::string WhyUnread(const IniFile& file, std::string_view section, const std::vector<KindStop>& stops) {
  if (section.empty()) return Cp("ключи до первого заголовка раздела не читаются");
  for (const KindStop& stop : stops) {
    const int number = NumberInKind(section, stop.kind->word);
    if (number == 0) continue;
    const std::string word(stop.kind->word);
    // This total gates the elements of every kind, so below 1 neither the kind's counter nor its
    // stop matters.
    if (file.ReadInteger(kSectionSystem, kKeyElementCount, 0) < 1) {
      return Cp("элементы не прочитаны: KOL_COMPON в разделе [SYSTEM] меньше 1");
    }
    // For example KVAD7 when the counter is 5.
    if (number > stop.counter) {
      return Cp("номер больше счётчика ") + stop.kind->counterKey + "=" + std::to_string(stop.counter) +
             Cp(": элемент не прочитан");
    }
    // The kind was read to its counter, so no missing Name explains this section; it gets the
    // general reason at the end.
    if (stop.stoppedAt == 0) break;
    // With a counter of 5 and a stop at 4, section KVAD4 gets this message for the range 4 to 5,
    // and KVAD5 gets the one below, which points back to 4.
    if (number == stop.stoppedAt) {
      return Cp("нет ключа Name: элементы ") + word + std::to_string(number) + Cp(" … ") + word +
             std::to_string(stop.counter) + Cp(" не прочитаны");
    }
    return Cp("не прочитан: чтение элементов ") + word + Cp(" остановилось на ") + word +
           std::to_string(stop.stoppedAt) + Cp(" (нет ключа Name)");
  }
  if (NumberInKind(section, kArrow) > 0) {
    if (file.ReadInteger(kSectionSystem, kKeyArrowCount, 0) <= 0) {
      return Cp("дуги не прочитаны: KOL_ARROW в разделе [SYSTEM] не больше 0");
    }
    // Arcs have no stop number: an arc can be in the net without any section, as CheckArcEnds
    // reports. Past the total, only the counter is left as the cause.
    return Cp("номер больше счётчика KolArrow: дуга не прочитана");
  }
  return Cp("раздел не относится ни к одному объекту модели и не сохранится");
}

// Totals below 1 are passed over here because WhyUnread explains them section by section; the test
// also keeps a negative number out of the unsigned comparison. Hidden objects count as read.
void CheckCounts(const IniFile& file, const Net& net, Warnings& warnings) {
  const int elements = file.ReadInteger(kSectionSystem, kKeyElementCount, 0);
  if (elements >= 1 && net.ElementCount() < static_cast<std::size_t>(elements)) {
    warnings.Add(InBrackets(kSectionSystem), Cp("в файле указано элементов: ") + std::to_string(elements) +
                                                 Cp(" (KOL_COMPON), прочитано: ") + std::to_string(net.ElementCount()));
  }
  const int arcs = file.ReadInteger(kSectionSystem, kKeyArrowCount, 0);
  if (arcs >= 1 && net.ArcCount() < static_cast<std::size_t>(arcs)) {
    warnings.Add(InBrackets(kSectionSystem), Cp("в файле указано дуг: ") + std::to_string(arcs) +
                                                 Cp(" (KOL_ARROW), прочитано: ") + std::to_string(net.ArcCount()));
  }
}

void CheckSections(const IniFile& file, const Net& net, Warnings& warnings) {
  // Worked out once before the loop, since it scans the whole NetList for each kind.
  const std::vector<KindStop> stops = KindStops(net);
  for (std::size_t s = 0; s < file.SectionCount(); ++s) {
    const std::string_view name = file.SectionNameAt(s);
    if (SameNameAnyCase(name, kSectionSystem)) {
      CheckKeys(file, s, kSystemKeys, false, warnings);
    } else if (const NetObject* object = net.FindAnyCase(name)) {
      if (const auto* element = std::get_if<TimageS*>(object)) {
        CheckKeys(file, s, kElementKeys, !(*element)->Visible, warnings);
      } else {
        // An entry of the NetList is an element or an arc, so after the failed element test this
        // get cannot throw.
        CheckKeys(file, s, kArcKeys, !std::get<TLinia*>(*object)->Visible, warnings);
      }
    } else {
      warnings.Add(InBrackets(name), WhyUnread(file, name, stops));
    }
  }
}

// Deleted arcs are skipped: they have no ends by design.
void CheckArcEnds(const IniFile& file, const Net& net, Warnings& warnings) {
  // The member pointer lets one loop serve both ends of the arc.
  struct End {
    TimageS* TLinia::*element;
    const char* key;
    const char* word;
  };
  static constexpr End kEnds[] = {{&TLinia::Posicii1, kKeyTail, "начала"}, {&TLinia::Posicii2, kKeyHead, "конца"}};
  for (const NetObject& object : net.NetList()) {
    const auto* arc = std::get_if<TLinia*>(&object);
    if (arc == nullptr || !(*arc)->Visible) continue;
    const TLinia& a = **arc;
    if (a.Posicii1 != nullptr && a.Posicii2 != nullptr) continue;
    // Without a section both ends are missing for one reason, so one warning replaces two.
    if (!file.HasSection(a.Name)) {
      warnings.Add(a.Name, Cp("раздела ") + InBrackets(a.Name) + Cp(" нет: дуга без начала и конца"));
      continue;
    }
    for (const End& end : kEnds) {
      if (a.*end.element != nullptr) continue;
      const std::optional<std::string> named = file.ReadRaw(a.Name, end.key);
      if (!named || named->empty()) {
        warnings.Add(a.Name, Cp("у дуги нет ") + Cp(end.word) + Cp(": ключ ") + end.key + Cp(" пуст или его нет"));
      } else {
        // The key holds a name, but ElementForEnd found no element for it: the name is unknown or
        // belongs to an arc.
        warnings.Add(a.Name, Cp("у дуги нет ") + Cp(end.word) + ": " + end.key + "=" + Quoted(*named) +
                                 Cp(" не называет ни одного элемента"));
      }
    }
  }
}

}  // namespace

// The order of the passes decides what survives the limit on warnings: notes on lines come first,
// arc ends last.
void CheckWhatWasRead(const IniFile& file, const Net& net, LoadResult& result) {
  Warnings warnings(result);
  NoteWarnings(file, warnings);
  CheckCounts(file, net, warnings);
  CheckSections(file, net, warnings);
  CheckArcEnds(file, net, warnings);
}

}  // namespace kaldo
