#include "model/ModelQueries.h"

#include "model/TextHelpers.h"

namespace kaldo {

namespace {

// The element whose name equals `name` exactly, hidden or not. Names are unique without regard
// to case, so an arc end "has that name" exactly when it is this element.
const TimageS* ElementNamed(const Net& net, std::string_view name) {
  if (name.empty()) return nullptr;
  const NetObject* object = net.FindExact(name);
  if (object == nullptr) return nullptr;
  auto* element = std::get_if<TimageS*>(object);
  return element != nullptr ? *element : nullptr;
}

bool IsElementLetter(char letter) {
  return letter == kKindCircle || letter == kKindKvad || letter == kKindMark ||
         letter == kKindOval || letter == kKindPerexod;
}

const std::string& NameOrEmpty(const TimageS* element) {
  static const std::string kEmpty;
  return element != nullptr ? element->Name : kEmpty;
}

}  // namespace

std::string KindOf(std::string_view name) {
  const char letter = KindLetter(name);
  return letter == '\0' ? std::string() : std::string(1, letter);
}

bool SameKind(std::string_view a, std::string_view b) { return KindLetter(a) == KindLetter(b); }

TimageS* FindElement(const Net& net, std::string_view name) {
  if (!IsElementLetter(KindLetter(name))) return nullptr;
  const NetObject* object = net.FindExact(name);
  if (object == nullptr) return nullptr;
  auto* element = std::get_if<TimageS*>(object);
  return element != nullptr && (*element)->Visible ? *element : nullptr;
}

TLinia* FindArc(const Net& net, std::string_view name) {
  if (KindLetter(name) != kKindArc) return nullptr;
  const NetObject* object = net.FindExact(name);
  if (object == nullptr) return nullptr;
  auto* arc = std::get_if<TLinia*>(object);
  return arc != nullptr && (*arc)->Visible ? *arc : nullptr;
}

// Scanning the visible arcs from the end, later findings overwrite earlier ones: each field
// ends with the earliest created match.
TNameArrowPos ArcsOf(const Net& net, std::string_view name) {
  TNameArrowPos result;
  const TimageS* element = ElementNamed(net, name);
  if (element == nullptr) return result;
  for (const TLinia* arc : net.ArcsLeaving(*element)) {
    if (arc->Visible && arc->Posicii1 == element) {
      result.out = arc->Name;
      break;
    }
  }
  for (const TLinia* arc : net.ArcsEntering(*element)) {
    if (arc->Visible && arc->Posicii2 == element) {
      result.in = arc->Name;
      break;
    }
  }
  return result;
}

std::string NextElement(const Net& net, std::string_view name) {
  if (FindElement(net, name) == nullptr) return std::string(kNoElement);
  const TLinia* arc = FindArc(net, ArcsOf(net, name).out);
  if (arc == nullptr) return std::string(kNoElement);
  // An unset head is named "" here as in OutputsOf: the element is no sink, its arc merely
  // leads nowhere, and a transition's other outputs still count.
  return NameOrEmpty(arc->Posicii2);
}

// Scan from the start: earliest created first.
TArrayStr OutputsOf(const Net& net, std::string_view name, bool wantHeads) {
  TArrayStr result;
  const TimageS* element = ElementNamed(net, name);
  if (element == nullptr) return result;
  for (const TLinia* arc : net.ArcsLeaving(*element)) {
    if (!arc->Visible || arc->Posicii1 != element) continue;
    result.Add(wantHeads ? NameOrEmpty(arc->Posicii2) : arc->Name);
  }
  return result;
}

// Scan from the end: latest created first; arcs from marking elements and resolution positions
// do not count as inputs.
TArrayStr InputsOf(const Net& net, std::string_view name, bool wantTails) {
  TArrayStr result;
  const TimageS* element = ElementNamed(net, name);
  if (element == nullptr) return result;
  const auto& entering = net.ArcsEntering(*element);
  for (auto at = entering.rbegin(); at != entering.rend(); ++at) {
    const TLinia* arc = *at;
    if (!arc->Visible || arc->Posicii2 != element) continue;
    const std::string& tailName = NameOrEmpty(arc->Posicii1);
    const char tailKind = KindLetter(tailName);
    if (tailKind == kKindMark || tailKind == kKindKvad) continue;
    result.Add(wantTails ? tailName : arc->Name);
  }
  return result;
}

TimageS* ElementAt(const Net& net, const TArrayStr& list, int i) {
  if (i < 1 || i > list.High()) return nullptr;
  return FindElement(net, list[i]);
}

// Scan from the end; for each arc the tail test comes before the head test, so an arc from the
// element to itself is listed twice in a row.
TArrayStr TouchingArcs(const Net& net, std::string_view name) {
  TArrayStr result;
  const TimageS* element = ElementNamed(net, name);
  if (element == nullptr) return result;
  const auto& leaving = net.ArcsLeaving(*element);
  const auto& entering = net.ArcsEntering(*element);
  auto out = leaving.rbegin();
  auto in = entering.rbegin();
  while (out != leaving.rend() || in != entering.rend()) {
    const bool takeOut =
        in == entering.rend() ||
        (out != leaving.rend() && net.OrderOf(**out) >= net.OrderOf(**in));
    const TLinia* arc = takeOut ? *out++ : *in++;
    const bool matches = takeOut ? arc->Posicii1 == element : arc->Posicii2 == element;
    if (arc->Visible && matches) result.Add(arc->Name);
  }
  return result;
}

}  // namespace kaldo
