/*
 * Converts between the objects of a net and the flat attribute records that travel inside a PNML
 * file. On export, the writer calls the Record-making functions, and AddText chooses between plain
 * UTF-8 and base64 for each text. On import, each Read function wraps its record in a FieldReader,
 * which supplies defaults for absent attributes and remembers the first fault. That fault, in
 * Windows-1251 and starting with RecordPlace, is the return value, and "" means success. The two
 * directions share the attribute names and the counter table, so a change to either affects both.
 */
#include "exchange/PnmlRecords.h"

#include <charconv>
#include <limits>
#include <optional>

#include "exchange/Base64.h"
#include "exchange/ForeignText.h"
#include "model/ColourTable.h"
#include "model/TextEncoding.h"

namespace kaldo::pnml {

namespace {

// Attribute names: the model file's keys where it has the value.
constexpr std::string_view kName = "Name";
constexpr std::string_view kOrder = "Order";
constexpr std::string_view kPosX = "PosX";
constexpr std::string_view kPosY = "PosY";
constexpr std::string_view kVisible = "Visible";
constexpr std::string_view kPicture = "Picture";
constexpr std::string_view kParametr = "Parametr";
constexpr std::string_view kProcName = "ProcNameOnChange";
constexpr std::string_view kIndexMain = "IndexMain";
constexpr std::string_view kMarkerOne = "Marker_One";
constexpr std::string_view kName2 = "Name2";
constexpr std::string_view kTail = "Posicii1";
constexpr std::string_view kHead = "Posicii2";
constexpr std::string_view kSize = "Size";
constexpr std::string_view kColor = "Color";
// The spelling is part of the file format. Under another name, files already written would
// silently read as the default colour, because an absent attribute is no fault.
constexpr std::string_view kSelectColor = "SellectColor";
constexpr std::string_view kScrollVertical = "PosScrolVer";
constexpr std::string_view kScrollHorizontal = "PosScrolHorz";
constexpr std::string_view kViaArc = "Arc";
constexpr std::string_view kEncoding = "Encoding";
constexpr std::string_view kUnitEncoding = "windows-1251";
constexpr std::string_view kBytes = "Bytes";
constexpr std::string_view kBase64Suffix = "Base64";

// Ties an attribute name to the Net member that holds its value, so that one table drives both
// ModelRecord and ReadModelRecord.
struct Counter {
  std::string_view key;
  int Net::*field;
};

constexpr Counter kCounters[] = {
    {"KolKvad", &Net::KolKvad}, {"KolCircle", &Net::KolCircle},   {"KolOval", &Net::KolOval},
    {"KolMark", &Net::KolMark}, {"KolPerexod", &Net::KolPerexod}, {"KolArrow", &Net::KolArrow},
};

// Message literals here are UTF-8, while the messages returned are Windows-1251, so each literal
// has to pass through this before it is joined to the rest.
std::string Win(std::string_view utf8) { return Utf8ToCp1251(utf8); }

void Add(Record& record, std::string_view name, std::string value) {
  record.attributes.push_back({std::string(name), std::move(value)});
}

void AddInteger(Record& record, std::string_view name, long long value) {
  Add(record, name, std::to_string(value));
}

void AddBool(Record& record, std::string_view name, bool value) { Add(record, name, value ? "1" : "0"); }

// The colour's identifier, or its value in decimal when it has none.
void AddColour(Record& record, std::string_view name, Colour value) {
  const std::optional<std::string_view> ident = IdentOfColour(value);
  Add(record, name, ident ? std::string(*ident) : std::to_string(value));
}

// Bytes that XML text can carry as they are once in UTF-8: no control characters but tab and
// line breaks (written as character references), and every byte one Windows-1251 defines.
bool CarriedAsText(std::string_view cp1251, const std::string& utf8) {
  for (char c : cp1251) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast to unsigned matters: where char is signed, Cyrillic bytes such as 0xC0 would be
    // negative and count as control characters.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  // The round trip must give back the same bytes. A failed conversion yields an empty optional,
  // which compares unequal to any string and so also selects base64.
  return TryUtf8ToCp1251(utf8) == std::string(cp1251);
}

// Writes exactly one of the two forms. A Name2 holding byte 0x01, for example, becomes the
// attribute "Name2Base64" and no "Name2" is written.
void AddText(Record& record, std::string_view name, std::string_view cp1251) {
  std::string utf8 = Cp1251ToUtf8(cp1251);
  if (CarriedAsText(cp1251, utf8)) {
    Add(record, name, std::move(utf8));
  } else {
    Add(record, std::string(name) + std::string(kBase64Suffix), Base64Encode(cp1251));
  }
}

// ---- reading ----

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Text made only of blanks ends up empty here, which Integer and Bool both report as a fault.
  return std::string(text);
}

// The reading of one record: each field read is checked, the first fault is kept.
class FieldReader {
 public:
  // Only a reference is kept, so the record must outlive the reader.
  explicit FieldReader(const Record& record) : record_(record) {}

  const std::string& Error() const { return error_; }

  // An absent attribute gives the default without a fault; one that is present but unreadable
  // gives the default and records a fault.
  template <class Number>
  Number Integer(std::string_view name, Number defaultValue) {
    const std::string* raw = record_.Find(name);
    if (raw == nullptr) return defaultValue;
    const std::string text = Trimmed(*raw);
    Number value{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: "12abc" parses as 12 but stops at the "a". Values
    // too large for Number are refused through the error code, and so is "-1" when Number is
    // unsigned.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
      Fail(name, *raw, "не целое число в допустимых пределах");
      return defaultValue;
    }
    return value;
  }

  bool Bool(std::string_view name, bool defaultValue) {
    const std::string* raw = record_.Find(name);
    if (raw == nullptr) return defaultValue;
    const std::string text = Trimmed(*raw);
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    Fail(name, *raw, "ожидается 1 или 0");
    return defaultValue;
  }

  Colour ColourValue(std::string_view name, Colour defaultValue) {
    const std::string* raw = record_.Find(name);
    if (raw == nullptr) return defaultValue;
    // Identifiers are tried first, then decimal, mirroring AddColour. An unknown identifier is
    // therefore reported by Integer as a bad number.
    if (const std::optional<Colour> colour = ColourOfIdent(Trimmed(*raw))) return *colour;
    return Integer<Colour>(name, defaultValue);
  }

  // A text in Windows-1251; "" when the record has neither form.
  std::string Text(std::string_view name) {
    const std::string encodedName = std::string(name) + std::string(kBase64Suffix);
    // The base64 form wins when both are present, and if it is damaged the plain form is not
    // tried.
    if (const std::string* encoded = record_.Find(encodedName)) {
      if (std::optional<std::string> bytes = Base64Decode(*encoded)) return *bytes;
      Fail(encodedName, *encoded, "это не base64");
      return "";
    }
    const std::string* raw = record_.Find(name);
    if (raw == nullptr) return "";
    if (std::optional<std::string> cp1251 = TryUtf8ToCp1251(*raw)) return *cp1251;
    Fail(name, *raw, "символы, которых нет в кодировке Windows-1251");
    return "";
  }

  // A text the record must have.
  std::string Required(std::string_view name) {
    if (record_.Find(name) == nullptr) {
      if (error_.empty()) error_ = RecordPlace(record_) + Win("нет атрибута ") + std::string(name);
      return "";
    }
    return Text(name);
  }

 private:
  // Later faults are dropped, so the message names the first one in reading order. Reading itself
  // goes on, with the callers returning defaults.
  void Fail(std::string_view name, const std::string& value, const char* reasonUtf8) {
    if (!error_.empty()) return;
    error_ = RecordPlace(record_) + std::string(name) + "=\"" + ForMessage(value) + "\": " + Win(reasonUtf8);
  }

  const Record& record_;
  std::string error_;
};

}  // namespace

std::string RecordPlace(const Record& record) {
  return Win("запись KALDO «") + ForMessage(record.tag) + Win("» в строке ") +
         std::to_string(record.line) + ": ";
}

Record ModelRecord(const Net& net, ScrollPosition scroll) {
  Record record{std::string(kModelTag), {}, {}, 0};
  for (const Counter& counter : kCounters) AddInteger(record, counter.key, net.*counter.field);
  AddInteger(record, kScrollVertical, scroll.vertical);
  AddInteger(record, kScrollHorizontal, scroll.horizontal);
  return record;
}

// The position is stored as Left and Top, without scroll or size, unlike the node's graphics. With
// Left 100, Width 40 and horizontal scroll 10, PosX is 100 while the graphics give x as 130.
Record ElementRecord(const TimageS& element, std::size_t order) {
  Record record{std::string(kElementTag), {}, {}, 0};
  AddText(record, kName, element.Name);
  AddInteger(record, kOrder, static_cast<long long>(order));
  AddInteger(record, kPosX, element.Left);
  AddInteger(record, kPosY, element.Top);
  AddBool(record, kVisible, element.Visible);
  AddText(record, kPicture, element.PictureKind);
  AddInteger(record, kParametr, element.Parametr);
  AddText(record, kProcName, element.ProcNameOnChange);
  AddInteger(record, kIndexMain, element.IndexMain);
  AddBool(record, kMarkerOne, element.MarkerOne);
  AddText(record, kName2, element.Name2);
  return record;
}

Record ArcRecord(const TLinia& arc, std::size_t order) {
  Record record{std::string(kArcTag), {}, {}, 0};
  AddText(record, kName, arc.Name);
  AddInteger(record, kOrder, static_cast<long long>(order));
  AddBool(record, kVisible, arc.Visible);
  // Ends are stored by element name. An unset end leaves its attribute out, and ReadArcRecord then
  // gives "" for it.
  if (arc.Posicii1 != nullptr) AddText(record, kTail, arc.Posicii1->Name);
  if (arc.Posicii2 != nullptr) AddText(record, kHead, arc.Posicii2->Name);
  AddInteger(record, kSize, arc.Size);
  AddColour(record, kColor, arc.Color);
  AddColour(record, kSelectColor, arc.SellectColor);
  return record;
}

Record ViaRecord(const TLinia& arc) {
  Record record{std::string(kViaTag), {}, {}, 0};
  AddText(record, kViaArc, arc.Name);
  return record;
}

Record UnitRecord(std::string_view unitBytes) {
  Record record{std::string(kUnitTag), {}, Base64Encode(unitBytes), 0};
  Add(record, kEncoding, std::string(kUnitEncoding));
  // Counts the bytes before encoding, so that ReadUnitRecord can compare it with the decoded size:
  // 3 bytes become 4 base64 characters, and Bytes is 3.
  AddInteger(record, kBytes, static_cast<long long>(unitBytes.size()));
  return record;
}

// Fills the net as it goes, so a non-empty result can leave it partly changed. If KolMark is -1,
// the three counters before it are already stored and the scroll position is untouched.
std::string ReadModelRecord(const Record& record, Net& net, ScrollPosition& scroll) {
  FieldReader read(record);
  for (const Counter& counter : kCounters) {
    const int value = read.Integer<int>(counter.key, 0);
    // Skipped once a fault is recorded, so that an out-of-range counter further on cannot replace
    // the first message.
    if (read.Error().empty() && (value < 0 || value > kMaxObjectsPerKind)) {
      return RecordPlace(record) + std::string(counter.key) + "=" + std::to_string(value) +
             Win(": допускается от 0 до ") + std::to_string(kMaxObjectsPerKind);
    }
    net.*counter.field = value;
  }
  scroll.vertical = read.Integer<int>(kScrollVertical, 0);
  scroll.horizontal = read.Integer<int>(kScrollHorizontal, 0);
  return read.Error();
}

// The fields are assigned even after a fault, with defaults standing in for bad values, so they
// are meaningful only when the result is "".
std::string ReadElementRecord(const Record& record, ElementFields& fields) {
  FieldReader read(record);
  fields.name = read.Required(kName);
  // An absent Order becomes the largest size_t, which keeps it distinct from 0, the first place in
  // the list.
  fields.order = read.Integer<std::size_t>(kOrder, std::numeric_limits<std::size_t>::max());
  fields.posX = read.Integer<int>(kPosX, 0);
  fields.posY = read.Integer<int>(kPosY, 0);
  fields.visible = read.Bool(kVisible, true);
  fields.picture = read.Text(kPicture);
  fields.parametr = read.Integer<int>(kParametr, 0);
  fields.procName = read.Text(kProcName);
  fields.indexMain = read.Integer<int>(kIndexMain, 0);
  fields.markerOne = read.Bool(kMarkerOne, false);
  fields.name2 = read.Text(kName2);
  return read.Error();
}

// The ends come back as names only; nothing here checks that such elements exist.
std::string ReadArcRecord(const Record& record, ArcFields& fields) {
  FieldReader read(record);
  fields.name = read.Required(kName);
  fields.order = read.Integer<std::size_t>(kOrder, std::numeric_limits<std::size_t>::max());
  fields.visible = read.Bool(kVisible, true);
  fields.tail = read.Text(kTail);
  fields.head = read.Text(kHead);
  fields.size = read.Integer<int>(kSize, 2);
  fields.color = read.ColourValue(kColor, kColourBlack);
  fields.selectColor = read.ColourValue(kSelectColor, kColourBlack);
  return read.Error();
}

// Changes unitBytes only on success. An absent Bytes counts as 0, so any text that decodes to
// something is then refused.
std::string ReadUnitRecord(const Record& record, std::string& unitBytes) {
  FieldReader read(record);
  const std::size_t expected = read.Integer<std::size_t>(kBytes, 0);
  if (!read.Error().empty()) return read.Error();
  // An absent Encoding is accepted, but a present one must match exactly, including case.
  if (const std::string* encoding = record.Find(kEncoding); encoding != nullptr && *encoding != kUnitEncoding) {
    return RecordPlace(record) + Win("кодировка «") + ForMessage(*encoding) +
           Win("» не поддерживается (ожидается windows-1251)");
  }
  std::optional<std::string> bytes = Base64Decode(record.text);
  // The size comparison catches text that is still valid base64 but has lost a part, such as a
  // whole piece.
  if (!bytes || bytes->size() != expected) {
    return RecordPlace(record) + Win("текст процедур повреждён: ожидалось ") +
           std::to_string(expected) + Win(" байт в base64");
  }
  unitBytes = std::move(*bytes);
  return "";
}

// Returns "" for an absent name and for an unreadable one alike, since the reader's message is not
// passed on.
std::string ViaArcName(const Record& record) {
  FieldReader read(record);
  return read.Text(kViaArc);
}

}  // namespace kaldo::pnml
