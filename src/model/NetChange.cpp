#include "model/NetChange.h"

#include <algorithm>

namespace kaldo {
namespace {

// An object created by the edit, as undoing the edit leaves it: hidden the way deleting hides.
ElementState Placeholder(ElementState state) {
  state.visible = false;
  state.left = kDeletedElementPosition;
  state.top = kDeletedElementPosition;
  state.pictureKind.clear();
  state.receivesMouse = false;
  return state;
}

ArcState Placeholder(ArcState state) {
  state.visible = false;
  state.tail = nullptr;
  state.head = nullptr;
  return state;
}

void Restore(TimageS& element, const ElementState& state, TPoint origin) {
  element.Visible = state.visible;
  element.Left = state.visible ? state.left - origin.x : state.left;
  element.Top = state.visible ? state.top - origin.y : state.top;
  element.PictureKind = state.pictureKind;
  element.ReceivesMouse = state.receivesMouse;
  element.Name2 = state.name2;
  element.Parametr = state.parametr;
  element.IndexMain = state.indexMain;
  element.ProcNameOnChange = state.procName;
  if (!state.visible) element.Down = false;
}

void Restore(Net& net, TLinia& arc, const ArcState& state) {
  arc.Visible = state.visible;
  net.SetArcEnds(arc, state.tail, state.head);
  arc.Size = state.size;
  arc.Color = state.color;
  arc.SellectColor = state.selectColor;
  if (!state.visible) arc.Down = false;
}

}  // namespace

ElementState StateOf(const TimageS& element, TPoint origin) {
  ElementState state;
  state.visible = element.Visible;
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
  return {arc.Visible, arc.Posicii1, arc.Posicii2, arc.Size, arc.Color, arc.SellectColor};
}

ChangeRecorder::ChangeRecorder(Net& net, TPoint origin)
    : net_(net), origin_(origin), firstNew_(net.NetList().size()) {}

void ChangeRecorder::Touch(TimageS& element) {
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
  elements_.clear();
  arcs_.clear();
  firstNew_ = list.size();
  return change;
}

void UndoChange(Net& net, const NetChange& change, TPoint origin) {
  for (auto it = change.arcs.rbegin(); it != change.arcs.rend(); ++it) Restore(net, *it->arc, it->before);
  for (auto it = change.elements.rbegin(); it != change.elements.rend(); ++it)
    Restore(*it->element, it->before, origin);
}

void RedoChange(Net& net, const NetChange& change, TPoint origin) {
  for (const NetChange::ElementStep& step : change.elements) Restore(*step.element, step.after, origin);
  for (const NetChange::ArcStep& step : change.arcs) Restore(net, *step.arc, step.after);
}

}  // namespace kaldo
