#include "editor/WorkArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

#include "editor/Pointers.h"
#include "editor/QtSurface.h"
#include "model/ArcGeometry.h"
#include "model/InspectorRules.h"
#include "model/ModelQueries.h"
#include "model/NetEdits.h"
#include "model/NetTexts.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "model/ViewRules.h"
#include "platform/MessageTitles.h"

namespace kaldo {
namespace {

const QString kCaption = QStringLiteral("Рабочая область");

// The built-in size limits of the window (the width follows the screen's once it is known).
constexpr int kMaxWidth = 1032;
constexpr int kMaxHeight = 776;

// What the undo and redo items say the step is.
const QString kPlaceText = QStringLiteral("размещение %1");
const QString kArcText = QStringLiteral("дуга %1");
const QString kMoveText = QStringLiteral("перемещение");
const QString kDeleteText = QStringLiteral("удаление");

QString ToQ(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

WorkAreaKey KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Down: return WorkAreaKey::Down;
    case Qt::Key_Up: return WorkAreaKey::Up;
    case Qt::Key_Right: return WorkAreaKey::Right;
    case Qt::Key_Left: return WorkAreaKey::Left;
    case Qt::Key_Delete: return WorkAreaKey::Delete;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return WorkAreaKey::Modifier;
    default: return WorkAreaKey::Other;
  }
}

std::string Ask(const std::function<std::string()>& question) { return question ? question() : std::string(); }

}  // namespace

TRabForm::TRabForm(WorkAreaQuestions questions, QWidget* parent)
    : QAbstractScrollArea(parent), questions_(std::move(questions)) {
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette white = viewport()->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(white);
  viewport()->setAutoFillBackground(true);
  viewport()->setMouseTracking(true);  // the status line follows the pointer
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setFocusProxy(this);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CreateStatusBar();
  resize(kMaxWidth * 3 / 4, kMaxHeight * 3 / 4);
  setMaximumSize(kMaxWidth, kMaxHeight);
  minMax_ = new TMinMax(this, questions_.mainFrame);  // widens the limit to the screen's width
  undo_ = new QUndoStack(this);
  CreateCommandActions();
  zoom_ = ClampZoom(Settings.Extensions.Zoom);
  UpdateScrollRanges();
  net_->ResetModel();  // FormCreate
  UpdateStatus();
}

TRabForm::~TRabForm() = default;

void TRabForm::AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll) {
  if (!net) return;
  pressed_ = nullptr;
  drag_ = {};
  banding_ = false;
  undo_->clear();  // the steps belonged to the old net
  lastPasted_.clear();
  pasteCount_ = 0;
  net_ = std::move(net);
  // The elements are already placed for this scroll position: move the bars without them. The
  // bars' signals stay connected so that the scroll area keeps its own offsets in step; a later
  // scroll would otherwise move the elements by the whole restored position.
  movingElements_ = false;
  horizontalScrollBar()->setValue(scroll.horizontal);
  verticalScrollBar()->setValue(scroll.vertical);
  movingElements_ = true;
  viewport()->update();
  ShowWorkArea();  // the object the inspector showed belonged to the old net
  UpdateStatus();
}

ScrollPosition TRabForm::ScrollPos() const {
  return {verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

void TRabForm::SetScrollPos(ScrollPosition scroll) {
  verticalScrollBar()->setValue(scroll.vertical);
  horizontalScrollBar()->setValue(scroll.horizontal);
}

TPoint TRabForm::Origin() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void TRabForm::UpdateScrollRanges() {
  // Positions run from 0 to range - visible size, without any automatic adjustment; the bars
  // count net pixels, so the visible size is the viewport's at the zoom.
  const int visibleWidth = NetExtent(ViewSize().width(), zoom_);
  const int visibleHeight = NetExtent(ViewSize().height(), zoom_);
  horizontalScrollBar()->setRange(0, std::max(0, kWorkAreaRange - visibleWidth));
  verticalScrollBar()->setRange(0, std::max(0, kWorkAreaRange - visibleHeight));
  horizontalScrollBar()->setPageStep(visibleWidth);
  verticalScrollBar()->setPageStep(visibleHeight);
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  PlaceStatusBar();
}

void TRabForm::scrollContentsBy(int dx, int dy) {
  // Qt gives the movement of the contents, which is the movement of every element.
  if (movingElements_) ScrollElements(*net_, -dx, -dy);
  viewport()->update();
}

TPoint TRabForm::NetPointAt(QPointF clientPoint) const {
  return {ToNet(clientPoint.x(), zoom_), ToNet(clientPoint.y(), zoom_)};
}

QPoint TRabForm::ClientPointOf(TPoint netPoint) const {
  auto client = [this](int net) { return static_cast<int>(std::floor(double(net) * zoom_ / kZoomNormal)); };
  return {client(netPoint.x), client(netPoint.y)};
}

TimageS* TRabForm::ElementAt(TPoint point) const {
  // Later elements lie over earlier ones.
  const auto& list = net_->NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TimageS* const* element = std::get_if<TimageS*>(&*it);
    if (element == nullptr) continue;
    const TimageS& e = **element;
    if (!e.Visible || !e.ReceivesMouse) continue;  // hidden elements receive no mouse action
    const TRect bounds = BoundsOf(e);
    if (point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom)
      return *element;
  }
  return nullptr;
}

// ---- view ----

void TRabForm::SetZoom(int percent) {
  const int zoom = ClampZoom(percent);
  Settings.Extensions.Zoom = zoom;
  if (zoom == zoom_) return;
  // The net point at the centre of the view stays there. Near the surface's edge the scroll
  // range may not allow it; the centre aimed at is kept for the next zoom as long as the view is
  // not scrolled meanwhile, so that zooming out and back in again shows what it showed.
  const QSize size = ViewSize();
  const TPoint origin = Origin();
  TPoint centre{origin.x + NetExtent(size.width(), zoom_) / 2, origin.y + NetExtent(size.height(), zoom_) / 2};
  if (zoomAnchor_ && zoomAnchor_->origin == origin) centre = zoomAnchor_->centre;
  zoom_ = zoom;
  UpdateScrollRanges();
  horizontalScrollBar()->setValue(centre.x - NetExtent(size.width(), zoom_) / 2);
  verticalScrollBar()->setValue(centre.y - NetExtent(size.height(), zoom_) / 2);
  zoomAnchor_ = ZoomAnchor{centre, Origin()};
  viewport()->update();
  UpdateStatus();
}

void TRabForm::ApplyViewSettings() {
  SetZoom(Settings.Extensions.Zoom);
  viewport()->update();  // grid and names
}

int TRabForm::SnapStep() const { return Settings.Extensions.GridSnap ? Settings.Extensions.GridStep : 0; }

// ---- mouse ----

void TRabForm::mousePressEvent(QMouseEvent* event) {
  statusBar_->clearMessage();
  const TPoint point = NetPointAt(event->position());
  if (TimageS* element = ElementAt(point)) {
    pressed_ = element;
    backgroundPressed_ = false;
    imageS1MouseDown(*element, event->button(), {point.x - element->Left, point.y - element->Top},
                     event->modifiers() & Qt::ShiftModifier);
    UpdateStatus();
    return;
  }
  pressed_ = nullptr;
  backgroundPressed_ = event->button() == Qt::LeftButton;
  banding_ = false;
  bandStart_ = bandEnd_ = event->position().toPoint();
  FormMouseDown(point);
  UpdateStatus();
}

void TRabForm::mouseMoveEvent(QMouseEvent* event) {
  const TPoint point = NetPointAt(event->position());
  ShowPointerPlace(point);
  ForgetDeletedPress();
  if (pressed_ != nullptr) {
    imageS1MouseMove(*pressed_, {point.x - pressed_->Left, point.y - pressed_->Top});
    return;
  }
  // The rubber band: a drag on the background with the selection tool.
  if (!backgroundPressed_ || !(event->buttons() & Qt::LeftButton) || CurrentTool() != kToolSelect) return;
  bandEnd_ = event->position().toPoint();
  if (!banding_ && (bandEnd_ - bandStart_).manhattanLength() >= QApplication::startDragDistance()) banding_ = true;
  if (banding_) viewport()->update();
}

void TRabForm::ForgetDeletedPress() {
  // An element deleted while it is held gets no more mouse actions, as any hidden element.
  if (pressed_ == nullptr || pressed_->ReceivesMouse) return;
  pressed_ = nullptr;
  drag_ = {};
  viewport()->update();
}

void TRabForm::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint client = event->position().toPoint();
  const TPoint point = NetPointAt(event->position());
  if (pressed_ != nullptr && !pressed_->ReceivesMouse) {
    ForgetDeletedPress();
    return;  // nor is the release a click on the background
  }
  if (TimageS* element = pressed_) {
    pressed_ = nullptr;
    imageS1MouseUp(*element, event->button(), {point.x - element->Left, point.y - element->Top});
    UpdateStatus();
    return;
  }
  if (banding_) {
    banding_ = false;
    backgroundPressed_ = false;
    const TPoint a = NetPointAt(bandStart_);
    const TRect band{std::min(a.x, point.x), std::min(a.y, point.y), std::max(a.x, point.x) + 1,
                     std::max(a.y, point.y) + 1};
    SelectElementsIn(*net_, *this, band, event->modifiers() & Qt::ShiftModifier);
    UpdateStatus();
    return;
  }
  const bool click = backgroundPressed_ && event->button() == Qt::LeftButton && viewport()->rect().contains(client);
  backgroundPressed_ = false;
  if (click) FormClick();
  UpdateStatus();
}

void TRabForm::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: the double click first, then the press itself. On the
  // background it makes no click.
  const TPoint point = NetPointAt(event->position());
  if (TimageS* element = ElementAt(point)) {
    pressed_ = element;
    backgroundPressed_ = false;
    if (event->button() == Qt::LeftButton) imageS1DblClick(*element);
    imageS1MouseDown(*element, event->button(), {point.x - element->Left, point.y - element->Top},
                     event->modifiers() & Qt::ShiftModifier);
    UpdateStatus();
    return;
  }
  pressed_ = nullptr;
  backgroundPressed_ = false;
  FormMouseDown(point);
  UpdateStatus();
}

void TRabForm::FormMouseDown(TPoint point) {
  net_->LastClick = point;
  SelectArcAt(*net_, *this, point.x, point.y);
}

void TRabForm::FormClick() {
  SetNormalPointer();
  EditResult placed = PlaceElementEdit(*net_, *this, Origin(), SnapStep());
  if (!placed.change.Empty())
    Push(std::move(placed.change), kPlaceText.arg(ToQ(NameOf(net_->NetList().back()))));
  ReportError(placed.error);
  viewport()->update();
  SelectElement(*net_, *this, nullptr);
}

void TRabForm::imageS1MouseDown(TimageS& element, Qt::MouseButton button, TPoint inElement, bool shiftHeld) {
  FocusRectangle(element);
  EditResult arc = ArcToolClickEdit(*net_, *this, element, Origin());
  if (!arc.change.Empty()) Push(std::move(arc.change), kArcText.arg(ToQ(NameOf(net_->NetList().back()))));
  ReportError(arc.error);
  if (!arc.refusalText.empty()) statusBar_->showMessage(ToQ(arc.refusalText));
  SelectArcAt(*net_, *this, 0, 0);
  pressSelection_ = SelectionOfPress(*net_, element, shiftHeld);
  switch (pressSelection_) {
    case PressSelection::Only: SelectElement(*net_, *this, &element); break;
    case PressSelection::Keep:
      ShowElement(element);
      RepaintAll();
      break;
    case PressSelection::Toggle: ToggleElement(*net_, *this, element); break;
  }
  drag_ = {};
  if (element.Down) DragStart(drag_, element, button == Qt::LeftButton, inElement);  // not one Shift let go
}

void TRabForm::imageS1MouseMove(TimageS&, TPoint inElement) {
  if (!drag_.dragging) return;
  DragMove(drag_, inElement);
  viewport()->update();
}

void TRabForm::imageS1MouseUp(TimageS& element, Qt::MouseButton button, TPoint inElement) {
  std::optional<TPoint> target = DragRelease(drag_, element, button == Qt::LeftButton, inElement);
  drag_.dragging = false;
  if (target && SnapStep() > 0) target = SnapPlace(*target, element.Width, element.Height, Origin(), SnapStep());
  const int dx = target ? target->x - element.Left : 0;
  const int dy = target ? target->y - element.Top : 0;
  const bool moves = dx != 0 || dy != 0;
  // The inspector is refreshed before the move, so it still shows the old position.
  switch (pressSelection_) {
    case PressSelection::Only: SelectElement(*net_, *this, &element); break;
    case PressSelection::Keep:
      // A click on one of several selected elements selects it alone; a drag moves them all.
      if (moves)
        ShowElement(element);
      else
        SelectElement(*net_, *this, &element);
      break;
    case PressSelection::Toggle: break;
  }
  viewport()->update();
  if (!moves) return;
  Push(MoveElementsEdit(*net_, SelectedElements(*net_), dx, dy, Origin()), kMoveText);
  ShowElement(element);  // the inspector shows where the element is now
}

void TRabForm::imageS1DblClick(TimageS& element) { emit elementDoubleClicked(&element); }

// ---- keys and wheel ----

void TRabForm::keyPressEvent(QKeyEvent* event) {
  if (EditKey(event)) return;
  FormKeyDown(event->key(), event->modifiers());
}

// The keys every window shares (F9) are the program's; their shared meaning follows this.
void TRabForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  using Scroll = WorkAreaKeySteps::Scroll;
  const WorkAreaKeySteps steps = StepsOfKey(KeyOf(key), modifiers & Qt::ControlModifier);
  const int step = Settings.MouseWheel_CountStep;
  if (steps.scroll != Scroll::None) {
    const bool vertical = steps.scroll == Scroll::VerticalForward || steps.scroll == Scroll::VerticalBack;
    const bool forward = steps.scroll == Scroll::VerticalForward || steps.scroll == Scroll::HorizontalForward;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    bar->setValue(ScrollStep(bar->value(), forward, step));
  }
  if (steps.deleteInspected) {
    Push(DeleteEdit(*net_, *this, Origin()), kDeleteText);
    ForgetDeletedPress();
  }
  if (steps.deselect) SelectElement(*net_, *this, nullptr);
  UpdateStatus();
}

void TRabForm::wheelEvent(QWheelEvent* event) {
  const QPoint turn = event->angleDelta();
  const int amount = turn.y() != 0 ? turn.y() : turn.x();
  if (amount == 0) return;
  // Only the direction counts: away from the user moves forward.
  const bool forward = amount > 0;
  QScrollBar* bar = (event->modifiers() & Qt::ControlModifier) ? horizontalScrollBar() : verticalScrollBar();
  bar->setValue(ScrollStep(bar->value(), forward, Settings.MouseWheel_CountStep));
  event->accept();
}

// ---- window ----

void TRabForm::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
  // The viewport's resizes come here too; only the window's own size change is FormResize.
  if (size() == shownSize_) return;
  shownSize_ = size();
  ShowWorkArea();
}

void TRabForm::moveEvent(QMoveEvent* event) {
  QAbstractScrollArea::moveEvent(event);
  // The inspector's X and Y of the working area follow the window.
  if (InspectedName() == kWorkAreaName) ShowWorkArea();
}

void TRabForm::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // FormActivate / FormDeactivate: "View Form" makes no sense while the working area is active.
  emit activeChanged(isActiveWindow());
}

bool TRabForm::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const TimageS* element = ElementAt(NetPointAt(help->pos())))
      QToolTip::showText(help->globalPos(), ToQ(ElementTooltip(*element)), viewport(),
                         ClientRectOf(BoundsOf(*element)));
    else
      QToolTip::hideText();
    return true;
  }
  if (event->type() == QEvent::Leave) placeLabel_->clear();
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- WorkAreaHost ----

std::string TRabForm::CurrentTool() const { return Ask(questions_.currentTool); }

void TRabForm::PressArrowStop() { emit toolUsed(); }

void TRabForm::SetNormalPointer() { kaldo::SetNormalPointer(); }

void TRabForm::SetArcStartPointer(std::string_view kindLetter) { SetProgramPointer(ArcStartPointer(kindLetter)); }

void TRabForm::ShowElement(TimageS& element) { emit inspectElement(&element); }

void TRabForm::ShowArc(TLinia& arc) { emit inspectArc(&arc); }

void TRabForm::ShowWorkArea() { emit inspectWorkArea(); }

std::string TRabForm::InspectedName() const { return Ask(questions_.inspectedName); }

void TRabForm::RepaintAll() {
  viewport()->update();
  UpdateStatus();
}

void TRabForm::FocusRectangle(const TimageS& element) { viewport()->update(ClientRectOf(BoundsOf(element))); }

void TRabForm::ReportError(const std::string& cp1251Message) {
  if (cp1251Message.empty()) return;
  QMessageBox::critical(this, kErrorTitle, ToQ(cp1251Message));
}

}  // namespace kaldo
