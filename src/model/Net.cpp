/*
 * Creates, finds and hides the objects of a net and keeps its indexes in step with them. Creating
 * checks the name first, then appends the object to its deque, its position to the name index and
 * a pointer to the NetList. Entries are never removed, so the positions held by the name index and
 * by NetIndex stay valid. Changes of arc ends go through SetArcEnds, which updates the arc lists
 * of the elements concerned.
 */
#include "model/Net.h"

#include <algorithm>
#include <climits>

#include "model/TextEncoding.h"
#include "model/TextHelpers.h"

namespace kaldo {

namespace {

// NextName and ResetModel both walk this table, so a kind without a row would get no names and
// keep its counter over a reset.
struct KindCounter {
  std::string_view word;
  int Net::*counter;
};

constexpr KindCounter kKindCounters[] = {
    {kKvad, &Net::KolKvad},     {kMark, &Net::KolMark},       {kCircle, &Net::KolCircle},
    {kOval, &Net::KolOval},     {kPerexod, &Net::KolPerexod}, {kArrow, &Net::KolArrow},
};

}  // namespace

std::string FoldCase(std::string_view text) { return LowerLatin(text); }

bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto isLetter = [](char c) { return IsLatinLetter(c) || c == '_'; };
  if (!isLetter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return isLetter(c) || IsDecimalDigit(c); });
}

// The lambda states its reference return type on purpose: without it the name would be copied and
// the returned reference would dangle.
const std::string& NameOf(const NetObject& object) {
  return std::visit([](auto* o) -> const std::string& { return o->Name; }, object);
}

std::string CounterFullMessage(std::string_view kindWord) {
  return Utf8ToCp1251("Новый объект не создан: в модели уже выдано наибольшее число имён вида ") +
         std::string(kindWord) + " (" + std::to_string(kMaxObjectsPerKind) + ")";
}

// Numbers of deleted objects are not issued again, as their names stay in use. With KolKvad at 4
// the answer is "KVAD5" and the counter becomes 5.
std::string Net::NextName(std::string_view kindWord) {
  for (const auto& kind : kKindCounters) {
    if (kind.word != kindWord) continue;
    int& counter = this->*kind.counter;
    // A counter at the largest value a model file may hold issues no more names: a file saved
    // with a larger one could not be opened again.
    if (counter >= kMaxObjectsPerKind) return "";
    ++counter;
    return std::string(kind.word) + std::to_string(counter);
  }
  return "";
}

// Runs before anything is appended, so a throw leaves the net unchanged.
void Net::CheckNewName(const std::string& name) const {
  if (!IsIdentifier(name)) {
    throw NetError(Utf8ToCp1251("Имя «") + name + Utf8ToCp1251("» не является допустимым идентификатором"));
  }
  if (PositionOf(name) != FoldedNameIndex::kNone) {
    throw NetError(Utf8ToCp1251("Объект с именем «") + name + Utf8ToCp1251("» уже существует"));
  }
}

TimageS* Net::CreateElement(const std::string& name, int x, int y, bool visible,
                            bool markerOne) {
  if (name.empty()) return nullptr;
  CheckNewName(name);
  TimageS& element = elements_.emplace_back();
  element.ElementIndex = elements_.size() - 1;
  element.Name = name;
  element.Left = x;
  element.Top = y;
  element.Tag = 0;
  element.Visible = visible;
  element.MarkerOne = markerOne;
  element.DropMia = true;
  element.Hint = name;
  element.ProcNameOnChange.clear();
  element.ReceivesMouse = visible;
  // The present size is the position the next line gives the entry, so the index must be filled
  // before the NetList grows.
  byName_.Insert(name, netList_.size());
  netList_.emplace_back(&element);
  return &element;
}

// An unknown name or the name of an arc changes nothing.
void Net::LoadPicture(std::string_view kindWord, std::string_view elementName) {
  NetObject* object = FindAnyCase(elementName);
  if (object == nullptr) return;
  auto* element = std::get_if<TimageS*>(object);
  if (element == nullptr) return;
  (*element)->PictureKind = std::string(kindWord);
  // The size follows the picture: arc geometry, placing and the net picture rely on these sizes.
  struct PictureSize {
    std::string_view word;
    int width;
    int height;
  };
  static constexpr PictureSize kPictureSizes[] = {
      {kKvad, 28, 29}, {kCircle, 28, 28}, {kOval, 30, 20}, {kMark, 20, 21}, {kPerexod, 4, 45}};
  for (const PictureSize& size : kPictureSizes) {
    // A kind word without a row here leaves the size as it was.
    if (size.word != kindWord) continue;
    (*element)->Width = size.width;
    (*element)->Height = size.height;
  }
}

// Hidden elements are accepted too. An element must exist before the arc that names it, or that
// end stays unset.
TimageS* Net::ElementForEnd(const std::string& name) {
  if (name.empty()) return nullptr;
  NetObject* object = FindAnyCase(name);
  if (object == nullptr) return nullptr;
  // An arc may only join elements; a name of an arc leaves the end unset.
  auto* element = std::get_if<TimageS*>(object);
  return element != nullptr ? *element : nullptr;
}

TLinia* Net::CreateArc(const std::string& name, const TToshki& ends, Colour selectColour,
                       Colour colour, bool visible, int size) {
  if (name.empty()) return nullptr;
  CheckNewName(name);
  TLinia& arc = arcs_.emplace_back();
  arc.Name = name;
  arc.Visible = visible;
  arc.Size = size;
  arc.Color = colour;
  arc.SellectColor = selectColour;
  // Must be set before SetArcEnds, because InsertInOrder sorts by it.
  arc.NetIndex = netList_.size();
  byName_.Insert(name, netList_.size());
  netList_.emplace_back(&arc);
  // A hidden arc gets no ends.
  if (visible) SetArcEnds(arc, ElementForEnd(ends.tail), ElementForEnd(ends.head));
  return &arc;
}

void Net::Reserve(std::size_t objects) {
  netList_.reserve(netList_.size() + objects);
  byName_.Reserve(netList_.size() + objects);
}

// The objects themselves stay, so a name issued afterwards may still be in use, and CheckNewName
// then refuses it.
void Net::ResetModel() {
  for (const auto& kind : kKindCounters) this->*kind.counter = 0;
  LastClick = {};
  PendingArc = {};
}

// The name stays in the index and so remains taken.
void Net::HideElement(TimageS& element) {
  element.Visible = false;
  element.Left = kDeletedElementPosition;
  element.Top = kDeletedElementPosition;
  element.PictureKind.clear();
  element.ReceivesMouse = false;
}

// Clearing the ends also takes the arc out of both elements' lists.
void Net::HideArc(TLinia& arc) {
  arc.Visible = false;
  SetArcEnds(arc, nullptr, nullptr);
}

void Net::InsertInOrder(std::vector<TLinia*>& list, TLinia* arc) {
  // New arcs are the latest: the common case appends.
  auto at = list.end();
  while (at != list.begin() && (*(at - 1))->NetIndex > arc->NetIndex) --at;
  // An older arc given a new end goes back to its place: NetIndex 9 put into 3, 7, 12 lands before
  // 12.
  list.insert(at, arc);
}

// An arc that is not in the list is ignored; the others keep their order.
void Net::Remove(std::vector<TLinia*>& list, const TLinia* arc) {
  auto at = std::find(list.begin(), list.end(), arc);
  if (at != list.end()) list.erase(at);
}

// An end that does not change is skipped, which keeps the arc from being listed twice. The old
// element's list is updated before the pointer is overwritten, since that pointer is the way to
// it.
void Net::SetArcEnds(TLinia& arc, TimageS* tail, TimageS* head) {
  if (arc.Posicii1 != tail) {
    if (arc.Posicii1 != nullptr) Remove(arc.Posicii1->ArcsOut, &arc);
    if (tail != nullptr) InsertInOrder(tail->ArcsOut, &arc);
    arc.Posicii1 = tail;
  }
  if (arc.Posicii2 != head) {
    if (arc.Posicii2 != nullptr) Remove(arc.Posicii2->ArcsIn, &arc);
    if (head != nullptr) InsertInOrder(head->ArcsIn, &arc);
    arc.Posicii2 = head;
  }
}

// The pointer leads into the NetList vector, so do not hold it while objects are created: growth
// may move the entries.
NetObject* Net::FindAnyCase(std::string_view name) {
  const std::size_t at = PositionOf(name);
  return at == FoldedNameIndex::kNone ? nullptr : &netList_[at];
}

const NetObject* Net::FindAnyCase(std::string_view name) const {
  const std::size_t at = PositionOf(name);
  return at == FoldedNameIndex::kNone ? nullptr : &netList_[at];
}

// The index works with positions and asks for the name at one through this callback.
std::size_t Net::PositionOf(std::string_view name) const {
  return byName_.Find(name, [this](std::size_t at) -> const std::string& { return NameOf(netList_[at]); });
}

// Names are unique without regard to case, so one look-up is enough: "kvad1" finds KVAD1 and is
// then turned down by the exact comparison.
const NetObject* Net::FindExact(std::string_view name) const {
  const NetObject* object = FindAnyCase(name);
  if (object == nullptr || NameOf(*object) != name) return nullptr;
  return object;
}

const std::vector<TLinia*>& Net::ArcsLeaving(const TimageS& element) const {
  return element.ArcsOut;
}

const std::vector<TLinia*>& Net::ArcsEntering(const TimageS& element) const {
  return element.ArcsIn;
}

std::size_t Net::OrderOf(const TLinia& arc) const { return arc.NetIndex; }

}  // namespace kaldo
