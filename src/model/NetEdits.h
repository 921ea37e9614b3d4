#pragma once
// The edits of the net as steps that can be undone. Each runs the editing rule of
// model/WorkAreaRules.h (or pastes a fragment) and returns the change it made, recorded for the
// scroll position `origin` the element positions are measured from; an edit that changed
// nothing returns an empty change. UndoChange / RedoChange (model/NetChange.h) take a change
// back and do it again.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/NetChange.h"
#include "model/NetFragment.h"
#include "model/WorkAreaRules.h"

namespace kaldo {

struct EditResult {
  NetChange change;
  std::string error;                         // a creation that failed (Windows-1251)
  ArcRefusal refusal = ArcRefusal::None;     // why the arc being drawn was not created
  std::string refusalText;                   // ArcRefusalText of it
};

// A click on the background with a placing tool. With a grid step above 0 the new element's
// centre snaps to the grid.
EditResult PlaceElementEdit(Net& net, WorkAreaHost& host, TPoint origin, int snapStep = 0);

// A press on an element: one step of drawing an arc.
EditResult ArcToolClickEdit(Net& net, WorkAreaHost& host, TimageS& element, TPoint origin);

// The Delete key: the selected elements (two or more) or the object the inspector shows.
NetChange DeleteEdit(Net& net, WorkAreaHost& host, TPoint origin);
// Deletes these elements with their arcs (Cut).
NetChange DeleteElementsEdit(Net& net, WorkAreaHost& host, const std::vector<TimageS*>& elements, TPoint origin);

// Moves the elements by (dx, dy): a drag of one element or of a selection.
NetChange MoveElementsEdit(Net& net, const std::vector<TimageS*>& elements, int dx, int dy, TPoint origin);

// Any other edit of the visible element or arc of that name (the inspector's values, colours
// and event binding, a procedure given by a double click).
NetChange ObjectEdit(Net& net, TPoint origin, std::string_view name, const std::function<void()>& edit);

struct PasteResult {
  NetChange change;
  std::vector<TimageS*> pasted;  // the new elements, in the fragment's order
  std::string error;             // a name that could not be issued (Windows-1251)
};

// Creates the fragment's elements with new names from the counters, their top-left corner at
// `place` (net coordinates), with their parameters and indexes, then the fragment's arcs among
// them that the kind rules allow. A pasted element stays bound to its procedure when `unitHolds`
// says the unit text holds that procedure, and is left without one otherwise.
PasteResult PasteFragmentEdit(Net& net, const NetFragment& fragment, TPoint place, TPoint origin,
                              const std::function<bool(const std::string&)>& unitHolds);

}  // namespace kaldo
