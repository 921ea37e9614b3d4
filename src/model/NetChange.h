#pragma once
// What one edit of the net changed, object by object, so that the edit can be taken back and
// done again exactly. Objects are never freed while the model is open, so an object created by
// an edit is hidden again when the edit is undone (its name, once issued, stays used) and shown
// again when it is redone.
//
// A visible element's place is kept on the whole surface: its position plus the scroll position
// the positions are measured from (the origin). An edit undone after the view was scrolled thus
// puts the element back where it was on the surface, not where it was in the window.
#include <string>
#include <vector>

#include "model/Net.h"

namespace kaldo {

// The fields of an element that edits change. Run counters and the selection are not edits.
struct ElementState {
  bool visible = false;
  int left = 0;  // on the surface while visible, as the element holds it while hidden
  int top = 0;
  std::string pictureKind;
  bool receivesMouse = false;
  std::string name2;
  int parametr = 0;
  int indexMain = 0;
  std::string procName;
  bool operator==(const ElementState&) const = default;
};

// The fields of an arc that edits change.
struct ArcState {
  bool visible = false;
  TimageS* tail = nullptr;
  TimageS* head = nullptr;
  int size = 0;
  Colour color = kColourBlack;
  Colour selectColor = kColourBlack;
  bool operator==(const ArcState&) const = default;
};

struct NetChange {
  struct ElementStep {
    TimageS* element;
    ElementState before;
    ElementState after;
  };
  struct ArcStep {
    TLinia* arc;
    ArcState before;
    ArcState after;
  };
  std::vector<ElementStep> elements;
  std::vector<ArcStep> arcs;

  bool Empty() const { return elements.empty() && arcs.empty(); }
};

ElementState StateOf(const TimageS& element, TPoint origin);
ArcState StateOf(const TLinia& arc);

// Records one edit: touch every object the edit is about to change, run the edit, finish.
// Objects created meanwhile (appended to the NetList) are recorded without being touched; their
// state before the edit is the hidden placeholder they become when the edit is undone.
class ChangeRecorder {
 public:
  ChangeRecorder(Net& net, TPoint origin);

  void Touch(TimageS& element);
  void Touch(TLinia& arc);
  // The objects whose state the edit changed, with their states before and after; objects the
  // edit left as they were are dropped.
  NetChange Finish();

 private:
  Net& net_;
  TPoint origin_;
  std::size_t firstNew_;
  std::vector<NetChange::ElementStep> elements_;
  std::vector<NetChange::ArcStep> arcs_;
};

// Puts every object of the change into its state before / after the edit: the fields the edit
// changed, leaving the others as they are now. `origin` is the scroll position the element
// positions are measured from now. A hidden object loses its selection.
void UndoChange(Net& net, const NetChange& change, TPoint origin);
void RedoChange(Net& net, const NetChange& change, TPoint origin);

}  // namespace kaldo
