/*
 * Turns presses, drags and keys into changes of the net and calls to the host. The selection is
 * not kept as a list: it is the Down flag of the visible objects, which the selecting functions
 * set and SelectedElements reads back. An arc takes two calls of ArcToolClick, with net.PendingArc
 * holding the state between them, and a drag runs through DragStart, DragMove and DragRelease on
 * one DragState. Deleting hides objects and then uses SelectArcAt to refresh the arc selection and
 * the inspector.
 */
#include "model/WorkAreaRules.h"

#include <algorithm>
#include <ranges>

#include "model/ElementEvent.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

inline constexpr std::string_view kProcedureWord = "Procedure ";

// The NetList's visible arcs / elements, scanned from the end.
template <typename T, typename Visit>
void ScanFromEnd(const Net& net, Visit visit) {
  const auto& list = net.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (auto* const* object = std::get_if<T*>(&*it); object && (*object)->Visible) visit(**object);
  }
}

// An arc end may be null; it then reads as an empty name. The static string keeps the returned
// reference valid after the call.
const std::string& EndName(const TimageS* end) {
  static const std::string none;
  return end != nullptr ? end->Name : none;
}

}  // namespace

// The order of the checks decides which reason the user sees, because the first match returns.
// Nothing in the net is changed, so it can be asked before an arc is attempted.
ArcRefusal ArcRefusalOf(const Net& net, std::string_view tail, std::string_view head) {
  // 1. Never between two objects of one kind.
  if (SameKind(tail, head)) return ArcRefusal::SameKind;
  const std::string tailKind = KindOf(tail);
  const std::string headKind = KindOf(head);

  // 2. A position, marking element or resolution position has at most one outgoing and at
  //    most one incoming arc; a transition has any number.
  bool tailTaken = false;
  bool headTaken = false;
  // Arcs that are not Visible are passed over, so they do not occupy an end.
  ScanFromEnd<TLinia>(net, [&](const TLinia& arc) {
    if (EndName(arc.Posicii1) == tail && tailKind != "p") tailTaken = true;
    if (EndName(arc.Posicii2) == head && headKind != "p") headTaken = true;
  });
  // When both ends are taken, the tail's refusal is the one reported.
  if (tailTaken) return ArcRefusal::TailHasOutgoing;
  if (headTaken) return ArcRefusal::HeadHasIncoming;

  // 3. At most one resolution position feeds a transition.
  if (tailKind == "k" && headKind == "p") {
    // A tail that already feeds something was refused by rule 2, so an arc found here comes from a
    // different resolution position.
    for (const std::string& arcName : TouchingArcs(net, head)) {
      const TLinia* arc = FindArc(net, arcName);
      if (arc != nullptr && KindOf(EndName(arc->Posicii1)) == "k") return ArcRefusal::SecondResolution;
    }
  }

  // 4. Into or out of a transition: anything but into a resolution position.
  if ((tailKind == "p") != (headKind == "p"))
    return headKind == "k" ? ArcRefusal::TransitionIntoResolution : ArcRefusal::None;

  // 5. Between positions only into a marking element.
  if (headKind == "m" && tailKind != "m") return ArcRefusal::None;
  // For example, "m" to "k" gives MarkOnlyToTransition, while a "k" tail with a head that is
  // neither "p" nor "m" gives PositionsNeedTransition.
  return tailKind == "m" ? ArcRefusal::MarkOnlyToTransition : ArcRefusal::PositionsNeedTransition;
}

// Element names are already Windows-1251 and are joined as they stand; only the UTF-8 literals are
// converted. Converting the names as well would treat their Cyrillic bytes as UTF-8.
std::string ArcRefusalText(ArcRefusal refusal, std::string_view tail, std::string_view head) {
  const std::string tailName(tail);
  const std::string headName(head);
  switch (refusal) {
    case ArcRefusal::None: return "";
    case ArcRefusal::SameKind:
      return Utf8ToCp1251("Элементы одного вида не соединяются дугой");
    case ArcRefusal::TailHasOutgoing:
      return Utf8ToCp1251("У ") + tailName +
             Utf8ToCp1251(" уже есть выходящая дуга: больше одной бывает только у перехода");
    case ArcRefusal::HeadHasIncoming:
      return Utf8ToCp1251("В ") + headName +
             Utf8ToCp1251(" уже входит дуга: больше одной бывает только у перехода");
    case ArcRefusal::SecondResolution:
      return Utf8ToCp1251("В ") + headName +
             Utf8ToCp1251(" уже входит дуга из разрешающей позиции");
    case ArcRefusal::TransitionIntoResolution:
      return Utf8ToCp1251("Из перехода нельзя провести дугу в разрешающую позицию");
    case ArcRefusal::MarkOnlyToTransition:
      return Utf8ToCp1251("Маркер может быть соединён только с переходом");
    case ArcRefusal::PositionsNeedTransition:
      return Utf8ToCp1251("Между позициями дуга ведёт только в маркер");
  }
  return "";
}

bool ArcForbidden(const Net& net, std::string_view tail, std::string_view head) {
  return ArcRefusalOf(net, tail, head) != ArcRefusal::None;
}

// The caller sets net.LastClick first, since the position is taken from there. Without a placing
// tool the call does nothing and returns "".
std::string PlaceElement(Net& net, WorkAreaHost& host) {
  const std::string tool = host.CurrentTool();
  if (tool.empty() || tool == kToolArc) return "";
  const std::string name = net.NextName(tool);
  if (name.empty()) {
    // The selection tool, or a kind whose counter is full.
    for (std::string_view kind : {kKvad, kCircle, kOval, kMark, kPerexod}) {
      if (tool == kind) return CounterFullMessage(kind);
    }
    return "";
  }
  try {
    net.CreateElement(name, net.LastClick.x, net.LastClick.y, true, false);
  } catch (const NetError& error) {
    // Returning here skips the pointer and palette reset, so the tool stays chosen after a failed
    // creation.
    return error.what();
  }
  net.LoadPicture(tool, name);
  // Going back to the selection tool is what limits a tool choice to one element.
  host.SetNormalPointer();
  host.PressArrowStop();
  return "";
}

// Elements are matched by name, not by address. Hidden ones are skipped and keep whatever Down
// they had, which is why SelectedElements tests Visible too.
void SelectElement(Net& net, WorkAreaHost& host, const TimageS* element) {
  const auto& list = net.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TimageS* const* scanned = std::get_if<TimageS*>(&*it);
    if (scanned == nullptr || !(*scanned)->Visible) continue;
    if (element != nullptr && (*scanned)->Name == element->Name) {
      (*scanned)->Down = true;
      // This runs in the middle of the scan, when elements earlier in the list may still carry
      // their old Down flag.
      host.ShowElement(**scanned);
    } else {
      (*scanned)->Down = false;
    }
  }
  host.RepaintAll();
}

std::vector<TimageS*> SelectedElements(const Net& net) {
  std::vector<TimageS*> selected;
  for (const NetObject& object : net.NetList()) {
    if (TimageS* const* element = std::get_if<TimageS*>(&object); element && (*element)->Visible && (*element)->Down)
      selected.push_back(*element);
  }
  return selected;
}

PressSelection SelectionOfPress(const Net& net, const TimageS& element, bool shiftHeld) {
  if (shiftHeld) return PressSelection::Toggle;
  // With three elements selected, a press on one of them keeps all three; if it is the only one
  // selected, the answer is Only and the selection stays the same.
  if (element.Down && SelectedElements(net).size() > 1) return PressSelection::Keep;
  return PressSelection::Only;
}

void ToggleElement(Net& net, WorkAreaHost& host, TimageS& element) {
  element.Down = !element.Down;
  if (element.Down) {
    host.ShowElement(element);
  } else {
    // The inspector never names an element that is no longer selected: Delete would take it.
    const std::vector<TimageS*> left = SelectedElements(net);
    // The element shown is the last in NetList order, not the one clicked most recently.
    if (left.empty())
      host.ShowWorkArea();
    else
      host.ShowElement(*left.back());
  }
  host.RepaintAll();
}

// The band must have left <= right and top <= bottom. With the sides swapped, say left 100 and
// right 10, an element spanning 20 to 50 would be missed.
void SelectElementsIn(Net& net, WorkAreaHost& host, const TRect& band, bool add) {
  TimageS* last = nullptr;
  for (const NetObject& object : net.NetList()) {
    TimageS* const* scanned = std::get_if<TimageS*>(&object);
    if (scanned == nullptr || !(*scanned)->Visible) continue;
    const TRect bounds = BoundsOf(**scanned);
    // Shared edges do not count: an element ending at 50 does not meet a band starting at 50. A
    // band of zero width or height still selects an element it lies strictly inside.
    const bool inBand = bounds.left < band.right && band.left < bounds.right && bounds.top < band.bottom &&
                        band.top < bounds.bottom;
    if (inBand) last = *scanned;
    (*scanned)->Down = inBand || (add && (*scanned)->Down);
  }
  if (last != nullptr) host.ShowElement(*last);
  host.RepaintAll();
}

// Several arcs can be hit and all of them get Down, but only one is shown and returned; null means
// that none was hit. RepaintAll is not called here.
TLinia* SelectArcAt(Net& net, WorkAreaHost& host, int x, int y) {
  TLinia* found = nullptr;
  const auto& list = net.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TLinia* const* arc = std::get_if<TLinia*>(&*it);
    if (arc == nullptr || !(*arc)->Visible) continue;
    TLinia& a = **arc;
    a.Down = ArcHit(x, y, a.Size, ArcCentres{a.PosiciiX1, a.PosiciiY1, a.PosiciiX2, a.PosiciiY2});
    if (a.Down) found = &a;  // the scan runs backwards: the earliest hit arc wins
  }
  if (found != nullptr)
    host.ShowArc(*found);
  else
    host.ShowWorkArea();
  return found;
}

// The first press stores the tail, and a press on a different element supplies the head and
// attempts the arc. With any other tool chosen, the press drops a half-drawn arc and returns to
// the selection tool.
std::string ArcToolClick(Net& net, WorkAreaHost& host, TimageS& element) {
  TToshki& pending = net.PendingArc;
  if (host.CurrentTool() != kToolArc) {
    // A press on an element cancels a placing tool.
    host.SetNormalPointer();
    pending = {};
    host.PressArrowStop();
    return "";
  }
  if (pending.tail.empty()) {
    pending.tail = element.Name;
    host.SetArcStartPointer(KindOf(element.Name));
    return "";
  }
  // A second press on the tail itself changes nothing, so the user can still choose a head.
  if (!pending.head.empty() || element.Name == pending.tail) return "";  // waits for another

  pending.head = element.Name;
  std::string error;
  // A refused arc returns "" like a successful one. A caller that wants the reason must ask
  // ArcRefusalOf beforehand, while PendingArc still holds the tail.
  if (!ArcForbidden(net, pending.tail, pending.head)) {
    host.SetNormalPointer();
    const std::string name = net.NextName(kArrow);
    if (name.empty()) error = CounterFullMessage(kArrow);
    if (!name.empty()) {
      // Starting from the present link means that a tail of any kind but "k" writes the same value
      // back.
      std::string name2 = element.Name2;
      if (KindOf(pending.tail) == "k") {
        if (const TimageS* resolution = FindElement(net, pending.tail)) name2 = resolution->Name;
      }
      host.FocusRectangle(element);
      try {
        net.CreateArc(name, pending, Settings.ColorLiniaSellect, Settings.ColorLinia, true,
                      Settings.SizeArrow_Default);
        element.Name2 = name2;  // only an arc that exists links its resolution position
      } catch (const NetError& e) {
        error = e.what();
      }
    }
  }
  // Success, refusal, a full counter and a failed creation all end here, so the next press starts
  // with an empty pending arc.
  host.SetNormalPointer();
  pending = {};
  host.PressArrowStop();
  return error;
}

// Any name not of kind "a", an empty one included, goes to DeleteElement, which does nothing when
// no element is found.
void DeleteInspected(Net& net, WorkAreaHost& host) {
  const std::string name = host.InspectedName();
  if (KindOf(name) == "a")
    DeleteArc(net, host, name);
  else
    DeleteElement(net, host, name);
}

void DeleteSelectedOrInspected(Net& net, WorkAreaHost& host) {
  const std::vector<TimageS*> selected = SelectedElements(net);
  // With exactly one element selected the inspector still decides, so an arc shown there is
  // deleted instead of that element.
  if (selected.size() < 2) {
    DeleteInspected(net, host);
    return;
  }
  // The list was collected before the first deletion, and its pointers are used across all of
  // them. This relies on deletion hiding elements rather than freeing them.
  for (TimageS* element : selected) DeleteElement(net, host, element->Name);
}

void DeleteArc(Net& net, WorkAreaHost& host, std::string_view name) {
  if (TLinia* arc = FindArc(net, name)) net.HideArc(*arc);
  // Selecting at (0, 0) clears Down on the visible arcs that do not pass through that point and
  // gives the inspector something else to show. It runs even when no arc has that name.
  SelectArcAt(net, host, 0, 0);
}

void DeleteElement(Net& net, WorkAreaHost& host, std::string_view name) {
  TimageS* element = FindElement(net, name);
  if (element == nullptr) return;
  // The fed transition is found through the net's connections, so its link is cleared before the
  // element and its arcs are hidden.
  if (KindOf(element->Name) == "k") {
    if (TimageS* target = FindElement(net, NextElement(net, element->Name))) target->Name2.clear();
  }
  // The names are gathered before hiding starts, because each DeleteArc below changes the arcs
  // such a query looks at.
  const TArrayStr touching = TouchingArcs(net, element->Name);
  // An arc being drawn from it would end at a deleted element.
  if (net.PendingArc.tail == element->Name || net.PendingArc.head == element->Name) net.PendingArc = {};
  net.HideElement(*element);
  for (const std::string& arcName : touching) DeleteArc(net, host, arcName);
}

TRect BoundsOf(const TimageS& element) {
  return {element.Left, element.Top, element.Left + element.Width, element.Top + element.Height};
}

// A refused press leaves the drag state as it was. The element itself is not moved by the drag
// functions; the caller applies the corner that DragRelease returns.
void DragStart(DragState& drag, const TimageS& element, bool leftButton, TPoint pressInElement) {
  if (!leftButton || !element.DropMia) return;
  drag.last = pressInElement;
  drag.rect = BoundsOf(element);
  drag.dragging = true;
}

void DragMove(DragState& drag, TPoint pointerInElement) {
  if (!drag.dragging) return;
  // A press at (5, 5) followed by a move to (8, 9) shifts the rectangle by (3, 4). Storing the new
  // point as `last` keeps the next move from counting that distance again.
  const int dx = pointerInElement.x - drag.last.x;
  const int dy = pointerInElement.y - drag.last.y;
  drag.rect = {drag.rect.left + dx, drag.rect.top + dy, drag.rect.right + dx, drag.rect.bottom + dy};
  drag.last = pointerInElement;
}

// A DragState that was never started has an all-zero rectangle and so also yields no corner.
std::optional<TPoint> DragRelease(DragState& drag, const TimageS& element, bool leftButton,
                                  TPoint releaseInElement) {
  // A rectangle left or top of exactly 0 reads as "no drag rectangle" and moves nothing.
  if (drag.rect.left == 0 || drag.rect.top == 0 || !leftButton || !element.DropMia) return std::nullopt;
  drag.dragging = false;
  // This includes any movement since the last DragMove: with the rectangle at (120, 60) and `last`
  // at (25, 15), a release at (27, 15) gives (122, 60).
  return TPoint{releaseInElement.x + drag.rect.left - drag.last.x,
                releaseInElement.y + drag.rect.top - drag.last.y};
}

WorkAreaKeySteps StepsOfKey(WorkAreaKey key, bool ctrlHeld) {
  using Scroll = WorkAreaKeySteps::Scroll;
  WorkAreaKeySteps steps;
  switch (key) {
    case WorkAreaKey::Down: steps.scroll = Scroll::VerticalForward; break;
    case WorkAreaKey::Up: steps.scroll = Scroll::VerticalBack; break;
    case WorkAreaKey::Right: steps.scroll = Scroll::HorizontalForward; break;
    case WorkAreaKey::Left: steps.scroll = Scroll::HorizontalBack; break;
    case WorkAreaKey::Delete: steps.deleteInspected = true; break;
    // Returning early keeps `deselect` false even though Ctrl is not held, as with Shift alone.
    case WorkAreaKey::Modifier: return steps;
    case WorkAreaKey::Other: break;
  }
  // Delete without Ctrl sets both flags. The deletion has to be carried out first, because
  // deselecting would empty the selection it reads.
  steps.deselect = steps.scroll == Scroll::None && !ctrlHeld;
  return steps;
}

// One move covers step + 1: with step 9, position 0 goes forward to 10, and 10 goes back to 0.
int ScrollStep(int position, bool forward, int step, int range) {
  if (forward) {
    if (position + step != range) return position + step + 1;
  } else if (position > 0) {
    return position - step - 1;
  }
  return position;
}

// Only elements are shifted; the end centres stored in the arcs, such as PosiciiX1, are not
// touched here.
void ScrollElements(Net& net, int dx, int dy) {
  for (const NetObject& object : net.NetList()) {
    if (TimageS* const* element = std::get_if<TimageS*>(&object); element && (*element)->Visible) {
      (*element)->Left -= dx;
      (*element)->Top -= dy;
    }
  }
}

// The blank after the first word is part of kProcedureWord, and nothing separates the two names:
// "X" and "Click" give "Procedure XClick" followed by kEventParameters.
std::string EventProcedureHeader(std::string_view elementName, std::string_view eventName) {
  std::string header(kProcedureWord);
  header += elementName;
  header += eventName;
  header += kEventParameters;
  return header;
}

}  // namespace kaldo
