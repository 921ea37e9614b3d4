#pragma once
// The working area window: a scrollable white surface of 32000 x 32000 pixels on which the net
// is drawn and edited, with a status line under it. It owns the net while the model is open and
// turns mouse and key events into the editing rules of model/WorkAreaRules.h, recorded as
// undoable edits (model/NetEdits.h) on its undo stack. What the rules ask of the windows around
// it goes out as signals (what the inspector is to show, the palette's return to the selection
// tool, a double click) and, for the answers the rules wait for, as the questions it is given.
//
// The view may be zoomed (25 % to 400 %): the net keeps its own coordinates, the scroll bars
// count net pixels, and every window point is turned into net coordinates before any rule sees
// it.
#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/NetChange.h"
#include "model/NetFragment.h"
#include "model/WorkAreaRules.h"
#include "platform/MaximisedBand.h"

class QLabel;
class QPainter;
class QStatusBar;
class QUndoStack;

namespace kaldo {

// What the working area asks of the windows around it. A question left empty is answered ""
// (no palette button pressed, no object shown in the inspector), false (no unit text holds the
// procedure) or, for the main window's place, none.
struct WorkAreaQuestions {
  std::function<std::string()> currentTool;    // the caption of the pressed palette button
  std::function<std::string()> inspectedName;  // the inspector's name cell
  MainFrameSource mainFrame;                   // where the main window is, for the maximised band
  // Whether the model's unit text holds the procedure of that header (a pasted element keeps its
  // binding only then).
  std::function<bool(const std::string&)> unitHoldsProcedure;
};

// The net's edit commands of the working area (its keys, the main window's menu items).
enum class NetCommand { Undo, Redo, Cut, Copy, Paste, Duplicate, ZoomIn, ZoomOut, ZoomNormal };
inline constexpr NetCommand kNetCommands[] = {NetCommand::Undo,      NetCommand::Redo,   NetCommand::Cut,
                                              NetCommand::Copy,      NetCommand::Paste,  NetCommand::Duplicate,
                                              NetCommand::ZoomIn,    NetCommand::ZoomOut, NetCommand::ZoomNormal};
// The keys of a command: Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z; Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+D;
// Ctrl+Plus (and Ctrl+=, the same key unshifted), Ctrl+Minus, Ctrl+0.
QList<QKeySequence> NetCommandKeys(NetCommand command);

class TRabForm : public QAbstractScrollArea, private WorkAreaHost {
  Q_OBJECT
 public:
  explicit TRabForm(WorkAreaQuestions questions = {}, QWidget* parent = nullptr);
  ~TRabForm() override;

  // The net of the open model.
  Net& Model() { return *net_; }
  Net& net() { return *net_; }
  // Takes over a net just read from a model file, with the file's scroll position (the
  // elements' positions are already measured from that position). The undo stack is cleared.
  void AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll);
  // Scroll position as the model file holds it.
  ScrollPosition ScrollPos() const;
  // Scrolls the view; the elements move against the scroll as they do for the keys.
  void SetScrollPos(ScrollPosition scroll);

  // ---- edits, undo and redo ----
  // Every undoable edit of the net, in order. Its indexChanged and cleanChanged signals follow
  // every edit, undo and redo (and taking over an opened model, which clears it);
  // netEdited() below is emitted for every edit, undo and redo only.
  QUndoStack* UndoStack() const { return undo_; }
  void Execute(NetCommand command);
  // Runs an edit of the named visible element or arc (the inspector's values, a procedure given
  // by a double click) as one undoable step; nothing is recorded when it changed nothing.
  void EditObject(const std::string& name, const QString& text, const std::function<void()>& edit);

  // ---- view ----
  int Zoom() const { return zoom_; }
  // Zooms to `percent` (kept within 25 .. 400), keeping the net point at the view's centre where
  // the scroll range allows; the zoom is remembered in the settings.
  void SetZoom(int percent);
  // The zoom, grid and names of the settings, after they were read or changed.
  void ApplyViewSettings();
  // A point of the client area (the viewport) in net coordinates, and back (the client pixel
  // that shows that net point).
  TPoint NetPointAt(QPointF clientPoint) const;
  QPoint ClientPointOf(TPoint netPoint) const;
  QStatusBar* StatusBar() const { return statusBar_; }

  // The topmost visible element under a point in net coordinates, or null.
  TimageS* ElementAt(TPoint point) const;

  // Handlers of the working area, in the names the editing rules use; points in net coordinates.
  void FormMouseDown(TPoint point);
  void FormClick();
  void imageS1MouseDown(TimageS& element, Qt::MouseButton button, TPoint inElement, bool shiftHeld);
  void imageS1MouseMove(TimageS& element, TPoint inElement);
  void imageS1MouseUp(TimageS& element, Qt::MouseButton button, TPoint inElement);
  void imageS1DblClick(TimageS& element);
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

 signals:
  // The object the inspector is to show now (ShowElement, ShowArc, ShowWorkArea).
  void inspectElement(kaldo::TimageS* element);
  void inspectArc(kaldo::TLinia* arc);
  void inspectWorkArea();
  // An element was placed or an arc completed or given up: the palette goes back to the
  // selection tool, without that button's own click handling (the pending arc is kept).
  void toolUsed();
  // The element is to get its event procedure from the script editor.
  void elementDoubleClicked(kaldo::TimageS* element);
  // The working area became the active window (true) or stopped being it (false).
  void activeChanged(bool active);
  // The net was changed by an undoable edit, or an edit was undone or redone.
  void netEdited();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // WorkAreaHost: the palette, the pointer and the inspector, through the questions and the
  // signals.
  std::string CurrentTool() const override;
  void PressArrowStop() override;
  void SetNormalPointer() override;
  void SetArcStartPointer(std::string_view kindLetter) override;
  void ShowElement(TimageS& element) override;
  void ShowArc(TLinia& arc) override;
  void ShowWorkArea() override;
  std::string InspectedName() const override;
  void RepaintAll() override;
  void FocusRectangle(const TimageS& element) override;

  TPoint Origin() const;
  void UpdateScrollRanges();
  void ReportError(const std::string& cp1251Message);
  void ForgetDeletedPress();
  // Puts a recorded change on the undo stack (an empty one is dropped).
  void Push(NetChange change, const QString& text);
  // Undo (redo false) or redo of a change from the stack.
  void ApplyChange(const NetChange& change, bool redo);
  // The inspector shows its object again with its values now, or the working area.
  void RefreshInspector();
  void Copy();
  void Cut();
  void Paste();
  void Duplicate();
  void PasteAt(const NetFragment& fragment, TPoint place, const QString& text);
  void CreateCommandActions();
  bool EditKey(QKeyEvent* event);
  int SnapStep() const;

  // Painting (WorkAreaPainting.cpp).
  void PaintGrid(QPainter& painter);
  void PaintMarks(QPainter& painter);
  QRect ClientRectOf(const TRect& netRect) const;

  // The status line.
  void CreateStatusBar();
  void PlaceStatusBar();
  // The viewport's size once the status line has its strip.
  QSize ViewSize() const;
  void UpdateStatus();
  void ShowPointerPlace(TPoint place);

  WorkAreaQuestions questions_;
  std::unique_ptr<Net> net_ = std::make_unique<Net>();
  QUndoStack* undo_ = nullptr;
  bool applyingChange_ = false;    // an undo or redo is putting objects back
  DragState drag_;
  TimageS* pressed_ = nullptr;     // element under the last press, until its release
  PressSelection pressSelection_ = PressSelection::Only;
  bool backgroundPressed_ = false; // a press on the background that a release makes a click
  bool banding_ = false;           // the rubber band is being drawn
  QPoint bandStart_;               // client coordinates
  QPoint bandEnd_;
  bool movingElements_ = true;     // false while a model's scroll position is restored
  int zoom_ = 100;
  struct ZoomAnchor {
    TPoint centre;  // the surface point the last zoom kept at the view's centre
    TPoint origin;  // the scroll position it left
  };
  std::optional<ZoomAnchor> zoomAnchor_;
  std::string lastPasted_;         // the fragment text pasted last, and how often in a row
  int pasteCount_ = 0;
  TMinMax* minMax_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  bool placingStatusBar_ = false;
  QSize shownSize_;                // the window's size at the last FormResize
  QLabel* placeLabel_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* selectionLabel_ = nullptr;
};

}  // namespace kaldo
