#pragma once
// The working area window: a scrollable white surface of 32000 x 32000 pixels on which the net
// is drawn and edited. It owns the net while the model is open and turns mouse and key events
// into the editing rules of model/WorkAreaRules.h. What the rules ask of the windows around it
// goes out as signals (what the inspector is to show, the palette's return to the selection
// tool, a double click) and, for the two answers the rules wait for, as the questions it is
// given.
#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <string>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/WorkAreaRules.h"
#include "platform/MaximisedBand.h"

class QPainter;

namespace kaldo {

// What the working area asks of the windows around it. A question left empty is answered ""
// (no palette button pressed, no object shown in the inspector) or, for the main window's
// place, none.
struct WorkAreaQuestions {
  std::function<std::string()> currentTool;    // the caption of the pressed palette button
  std::function<std::string()> inspectedName;  // the inspector's name cell
  MainFrameSource mainFrame;                   // where the main window is, for the maximised band
};

class TRabForm : public QAbstractScrollArea, private WorkAreaHost {
  Q_OBJECT
 public:
  explicit TRabForm(WorkAreaQuestions questions = {}, QWidget* parent = nullptr);
  ~TRabForm() override;

  // The net of the open model.
  Net& Model() { return *net_; }
  Net& net() { return *net_; }
  // Takes over a net just read from a model file, with the file's scroll position (the
  // elements' positions are already measured from that position).
  void AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll);
  // Scroll position as the model file holds it.
  ScrollPosition ScrollPos() const;
  // Scrolls the view; the elements move against the scroll as they do for the keys.
  void SetScrollPos(ScrollPosition scroll);

  // Runs an edit of the named object from outside the working area (the inspector's values, a
  // procedure given by a double click); netEdited() follows when it changed what a save keeps.
  void EditObject(const std::string& name, const std::function<void()>& edit);

  // The topmost visible element under a point of the client area, or null.
  TimageS* ElementAt(QPoint point) const;
  // Where a deleted or placed element's bounds are, in client coordinates.
  static QRect BoundsRect(const TimageS& element);

  // Handlers of the working area, in the names the editing rules use.
  void FormMouseDown(QPoint point);
  void FormClick();
  void imageS1MouseDown(TimageS& element, Qt::MouseButton button, QPoint inElement);
  void imageS1MouseMove(TimageS& element, QPoint inElement);
  void imageS1MouseUp(TimageS& element, Qt::MouseButton button, QPoint inElement);
  void imageS1DblClick(TimageS& element);
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void RepaintArcs(QPainter& painter);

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
  // The net was changed: an element placed, moved or deleted, an arc drawn or deleted, a value
  // edited. Selecting and scrolling are no edits.
  void netEdited();

 protected:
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

  void UpdateScrollRanges();
  void ReportError(const std::string& cp1251Message);
  void PaintElements(QPainter& painter);
  void ForgetDeletedPress();

  WorkAreaQuestions questions_;
  std::unique_ptr<Net> net_ = std::make_unique<Net>();
  DragState drag_;
  TimageS* pressed_ = nullptr;     // element under the last press, until its release
  bool backgroundPressed_ = false; // a press on the background that a release makes a click
  bool movingElements_ = true;     // false while a model's scroll position is restored
  TMinMax* minMax_ = nullptr;
};

}  // namespace kaldo
