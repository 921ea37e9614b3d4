/*
 * Takes the state of elements and arcs before and after an edit and later writes either one back.
 * ChangeRecorder stores the before state in Touch, so a touch must come ahead of the modification.
 * Finish adds the objects appended to the NetList since, reads the after states and keeps the
 * steps whose two states differ. Undo and redo are the same Restore with the two states exchanged.
 * The steps hold plain pointers, so the objects must outlive the change.
 */
#include "model/NetChange.h"

#include <algorithm>

namespace kaldo {
namespace {

// An object created by the edit, as undoing the edit leaves it: hidden the way deleting hides.
ElementState Placeholder(ElementState state) {
  state.visible = false;
  // The deleted position goes in without the origin, because a hidden state holds the element's
  // own coordinates.
  state.left = kDeletedElementPosition;
  state.top = kDeletedElementPosition;
  state.pictureKind.clear();
  state.receivesMouse = false;
  return state;
}

// Size and colours keep the values the arc was created with, so they are equal before and after,
// and undoing the creation leaves them alone.
ArcState Placeholder(ArcState state) {
  state.visible = false;
  state.tail = nullptr;
  state.head = nullptr;
  return state;
}

// Puts back the fields the edit changed (those in which `state` and `other`, the state at the
// other end of the edit, differ) and leaves the rest as they are now: a run between an edit and
// its undo may have changed an element's parameter or index, and undoing a move keeps that.
template <typename T>
void Take(T& field, const T& state, const T& other) {
  // Example: an edit moved an element and left its parameter at 3 in both states; if a run has
  // since made it 7, undo leaves the 7.
  if (state != other) field = state;
}

void Restore(TimageS& element, const ElementState& state, const ElementState& other, TPoint origin) {
  // When visibility flips, the two states measure in different systems (surface and own
  // coordinates), so their numbers cannot be compared and the position is written in any case.
  if (state.visible != other.visible || state.left != other.left)
    element.Left = state.visible ? state.left - origin.x : state.left;
  if (state.visible != other.visible || state.top != other.top)
    element.Top = state.visible ? state.top - origin.y : state.top;
  Take(element.Visible, state.visible, other.visible);
  Take(element.PictureKind, state.pictureKind, other.pictureKind);
  Take(element.ReceivesMouse, state.receivesMouse, other.receivesMouse);
  Take(element.Name2, state.name2, other.name2);
  Take(element.Parametr, state.parametr, other.parametr);
  Take(element.IndexMain, state.indexMain, other.indexMain);
  Take(element.ProcNameOnChange, state.procName, other.procName);
  if (!element.Visible) element.Down = false;
}

void Restore(Net& net, TLinia& arc, const ArcState& state, const ArcState& other) {
  Take(arc.Visible, state.visible, other.visible);
  // The ends are passed as a pair through the net: when one of them differs, the other is given
  // again from the same state. Both are null when the creation of an arc is undone.
  if (state.tail != other.tail || state.head != other.head) net.SetArcEnds(arc, state.tail, state.head);
  Take(arc.Size, state.size, other.size);
  Take(arc.Color, state.color, other.color);
  Take(arc.SellectColor, state.selectColor, other.selectColor);
  if (!arc.Visible) arc.Down = false;
}

}  // namespace

ElementState StateOf(const TimageS& element, TPoint origin) {
  ElementState state;
  state.visible = element.Visible;
  // Example: Left 150 with the origin at 100 is kept as 250; restored when the origin is 40, it
  // becomes Left 210, the same place on the surface.
  state.left = element.Visible ? element.Left + origin.x : element.Left;
  state.top = element.Visible ? element.Top + origin.y : element.Top;
  state.pictureKind = element.PictureKind;
  state.receivesMouse = element.ReceivesMouse;
  state.name2 = element.Name2;
  state.parametr = element.Parametr;
  state.indexMain = element.IndexMain;
  state.procName = element.ProcNameOnChange;
  return state;
}

ArcState StateOf(const TLinia& arc) {
  // The values must follow the field order of ArcState. The two colours have the same type, so
  // exchanging them would still compile.
  return {arc.Visible, arc.Posicii1, arc.Posicii2, arc.Size, arc.Color, arc.SellectColor};
}

// The length of the list is the mark between old and new: Finish takes whatever stands at or
// beyond this index as created by the edit.
ChangeRecorder::ChangeRecorder(Net& net, TPoint origin)
    : net_(net), origin_(origin), firstNew_(net.NetList().size()) {}

void ChangeRecorder::Touch(TimageS& element) {
  // The first touch wins. A second one may come after the object has already changed, and its
  // state would then replace the true one from before the edit.
  const bool known = std::any_of(elements_.begin(), elements_.end(),
                                 [&](const NetChange::ElementStep& step) { return step.element == &element; });
  if (!known) elements_.push_back({&element, StateOf(element, origin_), {}});
}

void ChangeRecorder::Touch(TLinia& arc) {
  const bool known =
      std::any_of(arcs_.begin(), arcs_.end(), [&](const NetChange::ArcStep& step) { return step.arc == &arc; });
  if (!known) arcs_.push_back({&arc, StateOf(arc), {}});
}

NetChange ChangeRecorder::Finish() {
  const auto& list = net_.NetList();
  for (std::size_t at = firstNew_; at < list.size(); ++at) {
    if (TimageS* const* element = std::get_if<TimageS*>(&list[at])) {
      // The placeholder is built from the finished element, so the before state differs from the
      // after state just in the fields that hiding changes.
      elements_.push_back({*element, Placeholder(StateOf(**element, origin_)), {}});
    } else if (TLinia* const* arc = std::get_if<TLinia*>(&list[at])) {
      arcs_.push_back({*arc, Placeholder(StateOf(**arc)), {}});
    }
  }
  NetChange change;
  for (NetChange::ElementStep& step : elements_) {
    step.after = StateOf(*step.element, origin_);
    if (step.after != step.before) change.elements.push_back(std::move(step));
  }
  for (NetChange::ArcStep& step : arcs_) {
    step.after = StateOf(*step.arc);
    if (step.after != step.before) change.arcs.push_back(step);
  }
  // The steps may have been moved from, so they are discarded, and the mark moves to the end of
  // the list; the recorder can then record a further edit.
  elements_.clear();
  arcs_.clear();
  firstNew_ = list.size();
  return change;
}

void UndoChange(Net& net, const NetChange& change, TPoint origin) {
  // Undo runs the order of redo backwards, so the arcs of a pasted group let go of their elements
  // before those are hidden.
  for (auto it = change.arcs.rbegin(); it != change.arcs.rend(); ++it) Restore(net, *it->arc, it->before, it->after);
  for (auto it = change.elements.rbegin(); it != change.elements.rend(); ++it)
    Restore(*it->element, it->before, it->after, origin);
}

void RedoChange(Net& net, const NetChange& change, TPoint origin) {
  // Elements come first, so they have their visibility and place back before the arcs are joined
  // to them.
  for (const NetChange::ElementStep& step : change.elements) Restore(*step.element, step.after, step.before, origin);
  for (const NetChange::ArcStep& step : change.arcs) Restore(net, *step.arc, step.after, step.before);
}

}  // namespace kaldo
