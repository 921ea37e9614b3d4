// PNML import. A file with our records (one of our exports, perhaps edited by another tool)
// gives back the recorded objects in their NetList order, with the counters and the scroll
// position. Nodes and arcs without records (a net of another tool, or what another tool added
// to one of ours) are made the way the editor would make them: places become simple positions,
// transitions transitions, each named by the model's rule, and an arc only where the kind rules
// allow it.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "exchange/ForeignText.h"
#include "exchange/Pnml.h"
#include "exchange/PnmlDocument.h"
#include "exchange/PnmlRecords.h"
#include "model/FileErrors.h"
#include "model/IniFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaRules.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

using pnml::Document;
using pnml::Record;

std::string Win(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// "«id»" or, when the node has a name, "«id» (name)", for messages.
std::string Quoted(const std::string& id, const std::string& name = {}) {
  std::string text = Win("«") + ForMessage(id) + Win("»");
  if (!name.empty() && name != id) text += " (" + ForMessage(name) + ")";
  return text;
}

// ---- names of the model ----

struct KindCounter {
  std::string_view word;
  int Net::*counter;
};

constexpr KindCounter kKinds[] = {
    {kKvad, &Net::KolKvad}, {kCircle, &Net::KolCircle},   {kOval, &Net::KolOval},
    {kMark, &Net::KolMark}, {kPerexod, &Net::KolPerexod}, {kArrow, &Net::KolArrow},
};

// The kind of a name made of a kind word (any letter case) and a number without leading zeros,
// and that number; none for any other name.
std::optional<std::pair<const KindCounter*, int>> KindAndNumber(std::string_view name) {
  const std::string folded = FoldCase(name);
  for (const KindCounter& kind : kKinds) {
    const std::string word = FoldCase(kind.word);
    if (folded.size() <= word.size() || !folded.starts_with(word)) continue;
    const std::string_view digits = std::string_view(folded).substr(word.size());
    int number = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.front() == '0' || failure != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return std::make_pair(&kind, number);
  }
  return std::nullopt;
}

// A recorded name must be one the model file finds again: its kind word and a number the
// kind's counter has issued. `arc` says which kind of object carries it.
std::string CheckRecordedName(const Net& net, const Record& record, const std::string& name, bool arc,
                              const KindCounter** kind) {
  const auto found = KindAndNumber(name);
  const bool arcName = found && found->first->word == kArrow;
  if (!found || arcName != arc || found->second < 1 || found->second > net.*(found->first->counter)) {
    return pnml::RecordPlace(record) + Win("имя «") + ForMessage(Cp1251ToUtf8(name)) +
           Win(arc ? "» не является именем дуги ARROW с номером, который выдал счётчик KolArrow"
                   : "» не является именем элемента (вид и номер, который выдал счётчик вида)");
  }
  *kind = found->first;
  return "";
}

// ---- our records ----

struct Recorded {
  std::size_t sequence = 0;  // document order, for objects of equal Order
  const Record* record = nullptr;
  std::variant<pnml::ElementFields, pnml::ArcFields> fields;

  std::size_t Order() const {
    return std::visit([](const auto& f) { return f.order; }, fields);
  }
};

// Lines of each list of the report at the most; the rest are counted in one last line, so
// that a file of a million refused arcs does not make a report of a million lines.
constexpr std::size_t kMaxReportLines = 1000;

// A list of the report that keeps the first kMaxReportLines lines and counts the others.
class ReportList {
 public:
  explicit ReportList(std::vector<std::string>& lines) : lines_(lines) {}
  void Add(std::string line) {
    if (lines_.size() < kMaxReportLines) {
      lines_.push_back(std::move(line));
    } else {
      ++unlisted_;
    }
  }
  // The count of the lines left out, as the list's last line.
  void Close() {
    if (unlisted_ > 0) lines_.push_back(Win("… и ещё ") + std::to_string(unlisted_));
  }

 private:
  std::vector<std::string>& lines_;
  std::size_t unlisted_ = 0;
};

struct ImportState {
  ImportState(const Document& d, Net& n, PnmlReport& r) : document(d), net(n), report(r) {}

  const Document& document;
  Net& net;
  PnmlReport& report;
  ReportList warnings{report.warnings};
  ReportList notes{report.notes};
  ScrollPosition scroll;
  // PNML node id -> the element made of it; "" for a node that gives none (one of our added
  // nodes, or a node that could not be placed).
  std::unordered_map<std::string, std::string> elementOfNode;
  // Reference node id -> the id it stands for (the first reference of an id).
  std::unordered_map<std::string, std::string> referred;
};

bool Has(const std::vector<Record>& records, std::string_view tag) {
  return std::any_of(records.begin(), records.end(), [tag](const Record& r) { return r.tag == tag; });
}


// Reads one record into `objects` when it is an element or an arc record.
std::string TakeRecord(const Record& record, std::vector<Recorded>& objects) {
  Recorded object{objects.size(), &record, {}};
  std::string error;
  if (record.tag == pnml::kElementTag) {
    pnml::ElementFields fields;
    error = pnml::ReadElementRecord(record, fields);
    object.fields = std::move(fields);
  } else if (record.tag == pnml::kArcTag) {
    pnml::ArcFields fields;
    error = pnml::ReadArcRecord(record, fields);
    object.fields = std::move(fields);
  } else {
    return "";
  }
  if (error.empty()) objects.push_back(std::move(object));
  return error;
}

// Every element and arc record of the file, in document order, with its fields read. The
// nodes that carry records get their elements' names, so that arcs of other tools find them.
std::string CollectRecords(ImportState& state, std::vector<Recorded>& objects) {
  for (const pnml::Node& node : state.document.nodes) {
    for (const Record& record : node.records) {
      if (std::string error = TakeRecord(record, objects); !error.empty()) return error;
      if (record.tag == pnml::kElementTag) {
        state.elementOfNode.emplace(node.id, std::get<pnml::ElementFields>(objects.back().fields).name);
      } else if (record.tag == pnml::kViaTag) {
        state.elementOfNode.emplace(node.id, "");
      }
    }
  }
  for (const pnml::Arc& arc : state.document.arcs) {
    for (const Record& record : arc.records) {
      if (std::string error = TakeRecord(record, objects); !error.empty()) return error;
    }
  }
  for (const Record& record : state.document.netRecords) {
    if (std::string error = TakeRecord(record, objects); !error.empty()) return error;
  }
  return "";
}

std::string MakeElement(ImportState& state, const Record& record, const pnml::ElementFields& fields) {
  const KindCounter* kind = nullptr;
  if (std::string error = CheckRecordedName(state.net, record, fields.name, false, &kind); !error.empty()) return error;
  if (!fields.picture.empty() && fields.picture != kind->word) {
    return pnml::RecordPlace(record) + Win("картинка «") + ForMessage(Cp1251ToUtf8(fields.picture)) +
           Win("» не подходит элементу ") + fields.name;
  }
  // The model file could not keep a longer procedure header, nor one with line breaks or control
  // characters other than tab, form feed and vertical tab.
  if (fields.procName.size() > kMaxIniValueLength) {
    return pnml::RecordPlace(record) + Win("заголовок процедуры длиннее ") +
           std::to_string(kMaxIniValueLength) + Win(" символов");
  }
  if (std::any_of(fields.procName.begin(), fields.procName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\f' && c != '\v';
      })) {
    return pnml::RecordPlace(record) + Win("в заголовке процедуры перевод строки или управляющий символ, "
                                           "которых не может хранить файл модели");
  }
  TimageS* element = nullptr;
  try {
    element = state.net.CreateElement(fields.name, fields.posX, fields.posY, fields.visible, fields.markerOne);
  } catch (const NetError& error) {
    return pnml::RecordPlace(record) + error.what();
  }
  // The size follows the kind's picture; an element deleted in the editor has lost the picture
  // but kept its size.
  state.net.LoadPicture(kind->word, fields.name);
  element->PictureKind = fields.picture;
  element->Parametr = fields.parametr;
  element->ProcNameOnChange = fields.procName;
  element->IndexMain = fields.indexMain;
  element->Name2 = fields.name2;
  return "";
}

std::string MakeArc(ImportState& state, const Record& record, const pnml::ArcFields& fields, TLinia*& arc) {
  const KindCounter* kind = nullptr;
  if (std::string error = CheckRecordedName(state.net, record, fields.name, true, &kind); !error.empty()) return error;
  try {
    arc = state.net.CreateArc(fields.name, {}, fields.selectColor, fields.color, fields.visible, fields.size);
  } catch (const NetError& error) {
    return pnml::RecordPlace(record) + error.what();
  }
  return "";
}

// The element a recorded arc end names, hidden ones included as the model file's reader finds
// them; null for none.
TimageS* RecordedEnd(Net& net, const std::string& name) {
  if (name.empty()) return nullptr;
  NetObject* object = net.FindAnyCase(name);
  TimageS* const* element = object != nullptr ? std::get_if<TimageS*>(object) : nullptr;
  return element != nullptr ? *element : nullptr;
}

std::string MakeRecordedObjects(ImportState& state, const Record& model) {
  if (std::string error = pnml::ReadModelRecord(model, state.net, state.scroll); !error.empty()) return error;
  std::vector<Recorded> objects;
  if (std::string error = CollectRecords(state, objects); !error.empty()) return error;
  std::stable_sort(objects.begin(), objects.end(),
                   [](const Recorded& a, const Recorded& b) { return a.Order() < b.Order(); });
  state.net.Reserve(objects.size());
  // Ends are set once every object exists: an arc may name an element later in the NetList.
  std::vector<std::pair<TLinia*, const pnml::ArcFields*>> arcs;
  for (const Recorded& object : objects) {
    if (const auto* element = std::get_if<pnml::ElementFields>(&object.fields)) {
      if (std::string error = MakeElement(state, *object.record, *element); !error.empty()) return error;
    } else {
      const auto& fields = std::get<pnml::ArcFields>(object.fields);
      TLinia* arc = nullptr;
      if (std::string error = MakeArc(state, *object.record, fields, arc); !error.empty()) return error;
      arcs.emplace_back(arc, &fields);
    }
  }
  // A hidden arc has no ends, as when the model file's reader makes one.
  for (const auto& [arc, fields] : arcs) {
    if (arc->Visible) state.net.SetArcEnds(*arc, RecordedEnd(state.net, fields->tail), RecordedEnd(state.net, fields->head));
  }
  return "";
}

// ---- nodes and arcs of other tools ----

// Coordinates further out than this are taken for damage: such a node is laid out instead.
constexpr double kLargestCoordinate = 1000000;
// Layout of nodes without a position: a grid of this many columns, this far apart, from here.
constexpr int kGridColumns = 10;
constexpr int kGridStep = 80;
constexpr int kMargin = 40;

struct ForeignNode {
  const pnml::Node* node = nullptr;
  TimageS* element = nullptr;
  bool placed = false;
};

// Left and top of an element centred on the node's position; none when there is no usable
// position.
std::optional<TPoint> CornerFor(const ForeignNode& foreign, ScrollPosition scroll) {
  const std::optional<pnml::Point>& position = foreign.node->position;
  if (!position || std::fabs(position->x) > kLargestCoordinate || std::fabs(position->y) > kLargestCoordinate) {
    return std::nullopt;
  }
  const long long left = std::llround(position->x) - foreign.element->Width / 2 - scroll.horizontal;
  const long long top = std::llround(position->y) - foreign.element->Height / 2 - scroll.vertical;
  if (left < INT_MIN || left > INT_MAX || top < INT_MIN || top > INT_MAX) return std::nullopt;
  return TPoint{static_cast<int>(left), static_cast<int>(top)};
}

// Places the elements: at their nodes' positions (moved right and down as a whole when some
// would lie left of or above the working area, for a net of another tool), the rest in a grid
// below them.
void PlaceForeignElements(ImportState& state, std::vector<ForeignNode>& nodes, bool wholeNet) {
  int minLeft = INT_MAX;
  int minTop = INT_MAX;
  long long bottom = 0;
  for (ForeignNode& foreign : nodes) {
    if (const std::optional<TPoint> corner = CornerFor(foreign, state.scroll)) {
      foreign.element->Left = corner->x;
      foreign.element->Top = corner->y;
      foreign.placed = true;
      minLeft = std::min(minLeft, corner->x);
      minTop = std::min(minTop, corner->y);
    }
  }
  if (wholeNet && minLeft != INT_MAX && (minLeft < 0 || minTop < 0)) {
    const int dx = minLeft < 0 ? kMargin - minLeft : 0;
    const int dy = minTop < 0 ? kMargin - minTop : 0;
    for (ForeignNode& foreign : nodes) {
      if (!foreign.placed) continue;
      foreign.element->Left += dx;
      foreign.element->Top += dy;
    }
    state.notes.Add(Win("Сеть сдвинута на (") + std::to_string(dx) + ", " + std::to_string(dy) +
                                 Win("), чтобы все узлы оказались в рабочей области"));
  }
  for (const ForeignNode& foreign : nodes) {
    if (foreign.placed) bottom = std::max(bottom, static_cast<long long>(foreign.element->Top) + foreign.element->Height);
  }
  const long long gridTop = bottom > 0 ? bottom + kGridStep : kMargin;
  int laidOut = 0;
  for (ForeignNode& foreign : nodes) {
    if (foreign.placed) continue;
    foreign.element->Left = kMargin + (laidOut % kGridColumns) * kGridStep;
    foreign.element->Top = static_cast<int>(std::min<long long>(gridTop + (laidOut / kGridColumns) * kGridStep, INT_MAX));
    ++laidOut;
  }
  if (laidOut > 0) {
    state.notes.Add(Win("У ") + std::to_string(laidOut) +
                                 Win(" узлов нет положения (или оно дальше миллиона точек от начала): они расставлены сеткой"));
  }
}

void NoteInitialMarking(ImportState& state, const pnml::Node& node, const std::string& element) {
  if (!node.initialMarking || node.initialMarking->empty() || *node.initialMarking == "0") return;
  state.notes.Add(Win("Узел ") + Quoted(node.id, node.name) + " -> " + element +
                               Win(": начальная разметка ") + ForMessage(*node.initialMarking) +
                               Win(" не перенесена (фишки в модели создаёт процедура Main)"));
}

// Places become simple positions and transitions transitions, each kind in document order.
// The places come first, as the model file's reader orders elements by kind: a model imported
// is the model that its first save opens again.
void AddForeignNodes(ImportState& state, bool wholeNet) {
  // The first node of an id is the one arcs reach.
  std::vector<const pnml::Node*> taken;
  std::unordered_set<std::string> ids;
  ids.reserve(state.document.nodes.size());
  state.elementOfNode.reserve(state.document.nodes.size());
  state.net.Reserve(state.document.nodes.size() + state.document.arcs.size());
  for (const pnml::Node& node : state.document.nodes) {
    if (!wholeNet && (Has(node.records, pnml::kElementTag) || Has(node.records, pnml::kViaTag))) continue;
    if (!node.id.empty() && (state.elementOfNode.contains(node.id) || !ids.insert(node.id).second)) {
      state.warnings.Add(Win("Узел ") + Quoted(node.id, node.name) + Win(" в строке ") +
                                      std::to_string(node.line) + Win(" не перенесён: этот id уже занят"));
      continue;
    }
    taken.push_back(&node);
  }
  std::vector<ForeignNode> nodes;
  for (const pnml::NodeType type : {pnml::NodeType::Place, pnml::NodeType::Transition}) {
    const std::string_view word = type == pnml::NodeType::Place ? kCircle : kPerexod;
    std::size_t overflow = 0;  // nodes of this kind left once its counter is full
    for (const pnml::Node* node : taken) {
      if (node->type != type) continue;
      const std::string name = state.net.NextName(word);
      state.elementOfNode.emplace(node->id, name);
      if (name.empty()) {
        ++overflow;
        continue;
      }
      TimageS* element = state.net.CreateElement(name, 0, 0, true, false);
      state.net.LoadPicture(word, name);
      nodes.push_back({node, element, false});
      state.report.mapping.push_back({node->id, node->name, name});
      NoteInitialMarking(state, *node, name);
    }
    if (overflow > 0) {
      state.warnings.Add(std::to_string(overflow) + Win(" узлов не перенесены: ") + CounterFullMessage(word));
    }
  }
  PlaceForeignElements(state, nodes, wholeNet);
}

// The element an arc end names: the node of that id, or the node a reference stands for.
// `why` gets the reason when there is none.
std::optional<std::string> ArcEnd(const ImportState& state, const std::string& id, std::string& why) {
  std::string current = id;
  // Each reference is followed once at most: a cycle of references ends the walk.
  for (std::size_t hops = 0; hops <= state.referred.size(); ++hops) {
    if (const auto node = state.elementOfNode.find(current); node != state.elementOfNode.end()) {
      if (node->second.empty()) {
        why = Win("её конец ") + Quoted(id) + Win(" не стал элементом модели");
        return std::nullopt;
      }
      return node->second;
    }
    const auto reference = state.referred.find(current);
    if (reference == state.referred.end()) break;
    current = reference->second;
  }
  why = Win("нет узла ") + Quoted(id) + Win(", в который она входит или из которого выходит");
  return std::nullopt;
}

// Arcs are drawn in document order, each under the kind rules as the editor draws one.
void AddForeignArcs(ImportState& state, bool wholeNet) {
  for (const pnml::Reference& reference : state.document.references) state.referred.emplace(reference.id, reference.ref);
  std::size_t overflow = 0;  // arcs left once the arc counter is full
  for (const pnml::Arc& arc : state.document.arcs) {
    if (!wholeNet && (Has(arc.records, pnml::kArcTag) || Has(arc.records, pnml::kViaTag))) continue;
    const std::string what = Win("Дуга ") + Quoted(arc.id) + Win(" в строке ") + std::to_string(arc.line);
    std::string why;
    const std::optional<std::string> tail = ArcEnd(state, arc.source, why);
    const std::optional<std::string> head = tail ? ArcEnd(state, arc.target, why) : std::nullopt;
    if (!tail || !head) {
      state.warnings.Add(what + Win(" не перенесена: ") + why);
      continue;
    }
    if (ArcForbidden(state.net, *tail, *head)) {
      state.warnings.Add(what + " (" + *tail + " -> " + *head +
                                      Win(") не перенесена: её не допускают правила видов (у позиции не "
                                          "больше одной входящей и одной выходящей дуги, дуга соединяет "
                                          "позицию с переходом)"));
      continue;
    }
    const std::string name = state.net.NextName(kArrow);
    if (name.empty()) {
      ++overflow;
      continue;
    }
    state.net.CreateArc(name, {*tail, *head}, Settings.ColorLiniaSellect, Settings.ColorLinia, true,
                        Settings.SizeArrow_Default);
    // As when the arc is drawn: a transition fed by a resolution position names it.
    if (KindLetter(*tail) == kKindKvad) {
      if (TimageS* target = FindElement(state.net, *head)) target->Name2 = *tail;
    }
    if (arc.inscription && !arc.inscription->empty() && *arc.inscription != "1") {
      state.warnings.Add(what + " (" + name + Win("): вес ") + ForMessage(*arc.inscription) +
                         Win(" не перенесён, у дуг модели веса нет"));
    }
  }
  if (overflow > 0) state.warnings.Add(std::to_string(overflow) + Win(" дуг не перенесены: ") + CounterFullMessage(kArrow));
}

const Record* NetRecord(const Document& document, std::string_view tag) {
  for (const Record& record : document.netRecords)
    if (record.tag == tag) return &record;
  return nullptr;
}

}  // namespace

std::vector<std::string> PnmlReport::MappingLines() const {
  std::vector<std::string> lines;
  if (!mapping.empty()) lines.push_back(Win("Имена в модели:"));
  for (const PnmlMapping& entry : mapping) lines.push_back("  " + Quoted(entry.pnmlId, entry.pnmlName) + " -> " + entry.modelName);
  return lines;
}

std::vector<std::string> PnmlReport::Lines() const {
  std::vector<std::string> lines = warnings;
  lines.insert(lines.end(), notes.begin(), notes.end());
  for (std::string& line : MappingLines()) lines.push_back(std::move(line));
  return lines;
}

namespace {

PnmlImportResult Failure(const std::string& fileName, const std::string& reason) {
  PnmlImportResult failed;
  failed.error = Win("Не удалось импортировать PNML из файла «") + PathForMessage(fileName) + Win("»: ") + reason;
  return failed;
}

std::string TooLarge() { return Win("файл больше ") + std::to_string(kMaxPnmlBytes) + Win(" байт"); }

}  // namespace

PnmlImportResult ImportPnmlBytes(std::string_view bytes, const std::string& fileName) {
  PnmlImportResult result;
  auto fail = [&](const std::string& reason) { return Failure(fileName, reason); };
  if (bytes.size() > kMaxPnmlBytes) return fail(TooLarge());
  Document document;
  if (std::string error = pnml::ReadDocument(bytes, document); !error.empty()) return fail(error);
  if (document.netCount == 0) return fail(Win("в файле PNML нет ни одной сети (элемента net)"));
  if (!document.foreignVersion.empty()) {
    return fail(Win("данные KALDO версии «") + ForMessage(document.foreignVersion) +
                Win("» этой версией программы не читаются"));
  }
  result.net = std::make_unique<Net>();
  ImportState state(document, *result.net, result.report);
  const Record* model = NetRecord(document, pnml::kModelTag);
  if (model != nullptr) {
    if (std::string error = MakeRecordedObjects(state, *model); !error.empty()) return fail(error);
    if (const Record* unit = NetRecord(document, pnml::kUnitTag)) {
      if (std::string error = pnml::ReadUnitRecord(*unit, result.unitBytes); !error.empty()) return fail(error);
      result.unitFromFile = true;
    }
  }
  AddForeignNodes(state, model == nullptr);
  AddForeignArcs(state, model == nullptr);
  result.scroll = state.scroll;
  if (!result.unitFromFile) {
    result.unitBytes = JoinUnitLines(UnitTemplate());
    state.notes.Add(Win("В файле нет текста процедур KALDO: у модели стандартный текст нового модуля"));
  }
  if (model == nullptr && document.netType != pnml::kPtNetType) {
    state.notes.Add(Win("Сеть типа «") + ForMessage(document.netType) +
                                  Win("» прочитана как сеть мест и переходов: перенесены только узлы и дуги"));
  }
  if (document.netCount > 1) {
    state.warnings.Add(Win("В файле ") + std::to_string(document.netCount) +
                       Win(" сетей; перенесена только первая, ") + Quoted(document.netId));
  }
  state.warnings.Close();
  state.notes.Close();
  return result;
}

PnmlImportResult ImportPnmlFile(const std::string& path) {
  // A file too large is refused before it is read.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<unsigned long long>(info.st_size) > kMaxPnmlBytes) {
    return Failure(path, TooLarge());
  }
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes); failure != 0) {
    PnmlImportResult failed;
    failed.error = FileFailure("прочитать", path, failure);
    return failed;
  }
  return ImportPnmlBytes(bytes, path);
}

}  // namespace kaldo
