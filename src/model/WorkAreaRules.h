#pragma once
// The editing rules of the working area: placing, selecting, drawing arcs under the kind rules,
// deleting, dragging and scrolling. The window translates mouse and key events into these calls;
// everything they need from the windows around them comes through WorkAreaHost.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ArcGeometry.h"
#include "model/Net.h"

namespace kaldo {

// Palette tool captions the editor reacts to.
inline constexpr std::string_view kToolSelect = "ARROWSTOP";
inline constexpr std::string_view kToolArc = "ARROW";

// Scroll range of the working area's surface in both directions.
inline constexpr int kWorkAreaRange = 32000;

// Working-area rectangle, right and bottom exclusive.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const TRect&) const = default;
};

// What the editing rules ask of the windows around the net.
class WorkAreaHost {
 public:
  virtual ~WorkAreaHost() = default;
  // Caption of the pressed palette button; "" when none is pressed.
  virtual std::string CurrentTool() const = 0;
  // Returns the palette to the selection tool without that button's own click handling (the
  // pending arc is kept).
  virtual void PressArrowStop() = 0;
  virtual void SetNormalPointer() = 0;
  // The arc-start pointer of an element of that kind letter.
  virtual void SetArcStartPointer(std::string_view kindLetter) = 0;
  virtual void ShowElement(TimageS& element) = 0;
  virtual void ShowArc(TLinia& arc) = 0;
  virtual void ShowWorkArea() = 0;
  // The inspector's name cell: the name of the object it shows.
  virtual std::string InspectedName() const = 0;
  // Repaints the whole working area, erasing it first.
  virtual void RepaintAll() = 0;
  // A dotted focus rectangle over the element's bounds, drawn at once.
  virtual void FocusRectangle(const TimageS& element) = 0;
};

// Why an arc from tail to head is refused: the first of the five kind rules that applies.
enum class ArcRefusal {
  None,
  SameKind,                  // 1: two elements of one kind
  TailHasOutgoing,           // 2: the tail, not a transition, has its one outgoing arc
  HeadHasIncoming,           // 2: the head, not a transition, has its one incoming arc
  SecondResolution,          // 3: a resolution position already feeds the transition
  TransitionIntoResolution,  // 4: from a transition into a resolution position
  MarkOnlyToTransition,      // 5: from a marking element to a position
  PositionsNeedTransition,   // 5: between two positions, not into a marking element
};
ArcRefusal ArcRefusalOf(const Net& net, std::string_view tail, std::string_view head);
// What the user is told about a refusal (Windows-1251); "" for None.
std::string ArcRefusalText(ArcRefusal refusal, std::string_view tail, std::string_view head);

// True when an arc from tail to head is refused; the first of the five rules that applies decides.
bool ArcForbidden(const Net& net, std::string_view tail, std::string_view head);

// Places an element of the current tool with its top-left corner at LastClick; one element per
// tool choice. Returns "" or the message of a creation that failed.
std::string PlaceElement(Net& net, WorkAreaHost& host);

// Makes `element` the only selected element (none: deselects all), shows it, repaints.
void SelectElement(Net& net, WorkAreaHost& host, const TimageS* element);

// ---- several selected elements ----
// The selected visible elements, in NetList order.
std::vector<TimageS*> SelectedElements(const Net& net);

// What a press on an element does to the selection: a plain press on an element that is not
// selected selects it alone; on one of several selected elements it keeps them all, so that they
// can be dragged together (a release without a move then selects it alone); Shift adds the
// element or takes it away.
enum class PressSelection { Only, Keep, Toggle };
PressSelection SelectionOfPress(const Net& net, const TimageS& element, bool shiftHeld);

// Shift+click: the element joins the selection, or leaves it. The inspector shows it when it
// joins, and the last selected element left (or the working area) when it leaves. Repaints.
void ToggleElement(Net& net, WorkAreaHost& host, TimageS& element);

// The rubber band: selects every visible element whose bounds meet the band (left, top, right,
// bottom, right and bottom exclusive); `add` keeps the elements selected before, otherwise they
// are deselected. The inspector shows the last element in the band, if any. Repaints.
void SelectElementsIn(Net& net, WorkAreaHost& host, const TRect& band, bool add);

// Selects every visible arc through (x, y), deselects the others; shows the hit arc created
// first, or the working area. Returns the arc shown.
TLinia* SelectArcAt(Net& net, WorkAreaHost& host, int x, int y);

// One step of drawing an arc, for a press on `element`. Returns "" or the message of a creation
// that failed.
std::string ArcToolClick(Net& net, WorkAreaHost& host, TimageS& element);

// The Delete key: deletes the arc or element named in the inspector.
void DeleteInspected(Net& net, WorkAreaHost& host);
// The Delete key with several elements: two or more selected elements are all deleted, with
// their arcs; otherwise the object the inspector names, as DeleteInspected.
void DeleteSelectedOrInspected(Net& net, WorkAreaHost& host);
void DeleteArc(Net& net, WorkAreaHost& host, std::string_view name);
// Hides the element and every visible arc touching it; a resolution position also clears the
// Name2 link of the transition it feeds; an arc being drawn from it is forgotten.
void DeleteElement(Net& net, WorkAreaHost& host, std::string_view name);

// An element's drag: positions relative to the element, the rectangle in working-area coordinates.
struct DragState {
  bool dragging = false;
  TPoint last;
  TRect rect;
};

TRect BoundsOf(const TimageS& element);

// Press with the left button (or another): starts a drag of a draggable element.
void DragStart(DragState& drag, const TimageS& element, bool leftButton, TPoint pressInElement);
// Pointer move over the element: the rectangle follows the pointer.
void DragMove(DragState& drag, TPoint pointerInElement);
// Release: the element's new top-left corner, or none when it does not move (a rectangle whose
// left or top is exactly 0, another button, an element that may not be dragged).
std::optional<TPoint> DragRelease(DragState& drag, const TimageS& element, bool leftButton,
                                  TPoint releaseInElement);

// The keys the working area answers itself. A modifier key pressed alone (Shift, Ctrl, Alt,
// Meta) changes nothing, so that Shift+click can add to the selection.
enum class WorkAreaKey { Down, Up, Right, Left, Delete, Modifier, Other };

// What one key press does, in the order of its steps: an arrow scrolls one bar, Delete deletes
// the selected elements or the object the inspector shows, and every key but the four arrows
// and the modifiers deselects all elements unless Ctrl is held.
struct WorkAreaKeySteps {
  enum class Scroll { None, VerticalForward, VerticalBack, HorizontalForward, HorizontalBack };
  Scroll scroll = Scroll::None;
  bool deleteInspected = false;
  bool deselect = false;
  bool operator==(const WorkAreaKeySteps&) const = default;
};
WorkAreaKeySteps StepsOfKey(WorkAreaKey key, bool ctrlHeld);

// The next scroll position for an arrow key or a wheel notch; step is MouseWheel_CountStep.
int ScrollStep(int position, bool forward, int step, int range = kWorkAreaRange);

// Scrolling the view by (dx, dy) moves the visible elements by (-dx, -dy): their positions are
// measured from the visible part's corner. Deleted elements stay where deletion put them.
void ScrollElements(Net& net, int dx, int dy);

// Header of an element's event procedure: "Procedure " + name + event + parameter list.
std::string EventProcedureHeader(std::string_view elementName, std::string_view eventName);

}  // namespace kaldo
