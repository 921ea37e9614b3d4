/*
 * Runs each editing rule between the creation of a ChangeRecorder and its Finish, which yields the
 * change to undo. Existing objects the rule may alter are touched first; created ones are found by
 * the recorder itself. When a creation fails, the error is returned beside the change, which still
 * holds whatever was made up to then, so callers need to look at both.
 */
#include "model/NetEdits.h"

#include <map>

#include "model/ModelQueries.h"
#include "model/NetTexts.h"
#include "model/ViewRules.h"

namespace kaldo {
namespace {

// Everything deleting an element changes: the element, its arcs, and the transition whose link
// to it a resolution position holds.
void TouchDeletion(ChangeRecorder& recorder, const Net& net, TimageS& element) {
  recorder.Touch(element);
  for (const std::string& arcName : TouchingArcs(net, element.Name))
    if (TLinia* arc = FindArc(net, arcName)) recorder.Touch(*arc);
  if (KindOf(element.Name) == "k")
    if (TimageS* target = FindElement(net, NextElement(net, element.Name))) recorder.Touch(*target);
}

// A name that matches nothing touches nothing, and the edit then runs without a recorded object.
void TouchNamed(ChangeRecorder& recorder, const Net& net, std::string_view name) {
  if (TimageS* element = FindElement(net, name)) recorder.Touch(*element);
  if (TLinia* arc = FindArc(net, name)) recorder.Touch(*arc);
}

}  // namespace

EditResult PlaceElementEdit(Net& net, WorkAreaHost& host, TPoint origin, int snapStep) {
  ChangeRecorder recorder(net, origin);
  const std::size_t before = net.NetList().size();
  EditResult result;
  result.error = PlaceElement(net, host);
  // A longer list is the sign that an element was really placed; without this test, back() could
  // be an older object. The snap comes before Finish, so placing and snapping are undone as one
  // step.
  if (snapStep > 0 && net.NetList().size() > before) {
    TimageS& placed = *std::get<TimageS*>(net.NetList().back());
    const TPoint snapped = SnapPlace({placed.Left, placed.Top}, placed.Width, placed.Height, origin, snapStep);
    placed.Left = snapped.x;
    placed.Top = snapped.y;
  }
  result.change = recorder.Finish();
  return result;
}

EditResult ArcToolClickEdit(Net& net, WorkAreaHost& host, TimageS& element, TPoint origin) {
  ChangeRecorder recorder(net, origin);
  recorder.Touch(element);  // the head of a new arc from a resolution position gets its link
  EditResult result;
  const TToshki& pending = net.PendingArc;
  // The click completes an arc when the tail is chosen, the head is still open and the pressed
  // element is not the tail itself.
  const bool completes = host.CurrentTool() == kToolArc && !pending.tail.empty() && pending.head.empty() &&
                         element.Name != pending.tail;
  if (completes) {
    // The reason is worked out before the click runs: `pending` refers into the net, and the click
    // may change it.
    result.refusal = ArcRefusalOf(net, pending.tail, element.Name);
    result.refusalText = ArcRefusalText(result.refusal, pending.tail, element.Name);
  }
  result.error = ArcToolClick(net, host, element);
  result.change = recorder.Finish();
  return result;
}

NetChange DeleteEdit(Net& net, WorkAreaHost& host, TPoint origin) {
  // Touching more than the rule then deletes costs nothing: unchanged objects are dropped.
  ChangeRecorder recorder(net, origin);
  // An arc between two selected elements is touched from both sides; the recorder keeps it once.
  for (TimageS* element : SelectedElements(net)) TouchDeletion(recorder, net, *element);
  const std::string inspected = host.InspectedName();
  if (TimageS* element = FindElement(net, inspected)) TouchDeletion(recorder, net, *element);
  if (TLinia* arc = FindArc(net, inspected)) recorder.Touch(*arc);
  DeleteSelectedOrInspected(net, host);
  return recorder.Finish();
}

NetChange DeleteElementsEdit(Net& net, WorkAreaHost& host, const std::vector<TimageS*>& elements, TPoint origin) {
  ChangeRecorder recorder(net, origin);
  std::vector<std::string> names;
  for (TimageS* element : elements) {
    if (element == nullptr || !element->Visible) continue;
    TouchDeletion(recorder, net, *element);
    names.push_back(element->Name);
  }
  // Deletion waits until all elements are touched. Deleting the first one at once could hide an
  // arc it shares with the second, whose touch would then come too late.
  for (const std::string& name : names) DeleteElement(net, host, name);
  return recorder.Finish();
}

NetChange MoveElementsEdit(Net& net, const std::vector<TimageS*>& elements, int dx, int dy, TPoint origin) {
  ChangeRecorder recorder(net, origin);
  for (TimageS* element : elements) {
    if (element == nullptr || !element->Visible) continue;
    recorder.Touch(*element);
    // The touch above must precede the shift. With dx and dy both 0 the states are equal and the
    // change is empty.
    element->Left += dx;
    element->Top += dy;
  }
  return recorder.Finish();
}

NetChange ObjectEdit(Net& net, TPoint origin, std::string_view name, const std::function<void()>& edit) {
  ChangeRecorder recorder(net, origin);
  TouchNamed(recorder, net, name);
  // The callback should confine itself to the named object: what it alters in another existing
  // object is not recorded and cannot be undone.
  edit();
  return recorder.Finish();
}

PasteResult PasteFragmentEdit(Net& net, const NetFragment& fragment, TPoint place, TPoint origin,
                              const std::function<bool(const std::string&)>& unitHolds) {
  ChangeRecorder recorder(net, origin);
  PasteResult result;
  const TPoint corner = FragmentCorner(fragment);
  std::map<std::string, std::string> newNames;  // folded copied name -> new name
  for (const FragmentElement& copied : fragment.elements) {
    const std::string_view word = KindWordOf(KindLetter(copied.name));
    const std::string name = net.NextName(word);
    // An empty name means that the counter has no more names. The elements pasted so far stay and
    // are recorded, and the error keeps the arc loop from creating anything.
    if (name.empty()) {
      result.error = CounterFullMessage(word);
      break;
    }
    TimageS* element = nullptr;
    try {
      // Example: with the corner at (100, 50) and the place at (10, 20), an element copied from
      // (130, 90) lands at (40, 60).
      element = net.CreateElement(name, place.x + (copied.left - corner.x), place.y + (copied.top - corner.y), true,
                                  copied.markerOne);
    } catch (const NetError& error) {
      result.error = error.what();
      break;
    }
    net.LoadPicture(word, name);
    element->Parametr = copied.parametr;
    element->IndexMain = copied.indexMain;
    // A missing `unitHolds` counts as a no, so the element stays without a procedure.
    if (!copied.procName.empty() && unitHolds && unitHolds(copied.procName))
      element->ProcNameOnChange = copied.procName;
    newNames[FoldCase(copied.name)] = name;
    result.pasted.push_back(element);
  }
  for (const FragmentArc& copied : fragment.arcs) {
    if (!result.error.empty()) break;
    const auto tail = newNames.find(FoldCase(copied.tail));
    const auto head = newNames.find(FoldCase(copied.head));
    // The arc names its ends by their copied names; it is left out when either of them has no
    // pasted counterpart.
    if (tail == newNames.end() || head == newNames.end()) continue;
    // The rules are asked about the net as it is now, including the arcs already pasted in this
    // loop.
    if (ArcForbidden(net, tail->second, head->second)) continue;
    const std::string name = net.NextName(kArrow);
    if (name.empty()) {
      result.error = CounterFullMessage(kArrow);
      break;
    }
    try {
      net.CreateArc(name, {tail->second, head->second}, copied.selectColor, copied.color, true, copied.size);
    } catch (const NetError& error) {
      result.error = error.what();
      break;
    }
    // The fragment does not carry Name2, so the link to a resolution position is rebuilt from the
    // arc, with the new name.
    if (KindOf(tail->second) == "k")
      if (TimageS* target = FindElement(net, head->second)) target->Name2 = tail->second;
  }
  result.change = recorder.Finish();
  return result;
}

}  // namespace kaldo
