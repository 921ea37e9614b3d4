#include "editor/WorkArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "editor/ElementPictures.h"
#include "editor/Pointers.h"
#include "editor/QtSurface.h"
#include "model/ArcGeometry.h"
#include "model/InspectorRules.h"
#include "model/ModelQueries.h"
#include "model/NetEditCheck.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "platform/MessageTitles.h"

namespace kaldo {
namespace {

const QString kCaption = QStringLiteral("Рабочая область");

// The built-in size limits of the window (the width follows the screen's once it is known).
constexpr int kMaxWidth = 1032;
constexpr int kMaxHeight = 776;

QPen FocusPen() {
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  pen.setWidth(1);
  return pen;
}

void DrawFocusRect(QPainter& painter, const QRect& rect) {
  painter.setPen(FocusPen());
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

WorkAreaKey KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Down: return WorkAreaKey::Down;
    case Qt::Key_Up: return WorkAreaKey::Up;
    case Qt::Key_Right: return WorkAreaKey::Right;
    case Qt::Key_Left: return WorkAreaKey::Left;
    case Qt::Key_Delete: return WorkAreaKey::Delete;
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
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setFocusProxy(this);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  resize(kMaxWidth * 3 / 4, kMaxHeight * 3 / 4);
  setMaximumSize(kMaxWidth, kMaxHeight);
  minMax_ = new TMinMax(this, questions_.mainFrame);  // widens the limit to the screen's width
  UpdateScrollRanges();
  net_->ResetModel();  // FormCreate
}

TRabForm::~TRabForm() = default;

void TRabForm::AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll) {
  if (!net) return;
  pressed_ = nullptr;
  drag_ = {};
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
}

ScrollPosition TRabForm::ScrollPos() const {
  return {verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

void TRabForm::SetScrollPos(ScrollPosition scroll) {
  verticalScrollBar()->setValue(scroll.vertical);
  horizontalScrollBar()->setValue(scroll.horizontal);
}

void TRabForm::EditObject(const std::string& name, const std::function<void()>& edit) {
  const std::string before = SavedStateOf(*net_, name);
  edit();
  if (SavedStateOf(*net_, name) != before) emit netEdited();
}

void TRabForm::UpdateScrollRanges() {
  // Positions run from 0 to range - visible size, without any automatic adjustment.
  const QSize visible = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, kWorkAreaRange - visible.width()));
  verticalScrollBar()->setRange(0, std::max(0, kWorkAreaRange - visible.height()));
  horizontalScrollBar()->setPageStep(visible.width());
  verticalScrollBar()->setPageStep(visible.height());
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
}

void TRabForm::scrollContentsBy(int dx, int dy) {
  // Qt gives the movement of the contents, which is the movement of every element.
  if (movingElements_) ScrollElements(*net_, -dx, -dy);
  viewport()->update();
}

QRect TRabForm::BoundsRect(const TimageS& element) {
  return QRect(element.Left, element.Top, element.Width, element.Height);
}

TimageS* TRabForm::ElementAt(QPoint point) const {
  // Later elements lie over earlier ones.
  const auto& list = net_->NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TimageS* const* element = std::get_if<TimageS*>(&*it);
    if (element == nullptr) continue;
    const TimageS& e = **element;
    if (!e.Visible || !e.ReceivesMouse) continue;  // hidden elements receive no mouse action
    if (BoundsRect(e).contains(point)) return *element;
  }
  return nullptr;
}

// ---- painting ----

void TRabForm::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  RepaintArcs(painter);
  PaintElements(painter);
  if (pressed_ != nullptr && drag_.dragging) {
    DrawFocusRect(painter, QRect(QPoint(drag_.rect.left, drag_.rect.top),
                                 QPoint(drag_.rect.right - 1, drag_.rect.bottom - 1)));
  }
}

void TRabForm::RepaintArcs(QPainter& painter) {
  QtSurface surface(painter);
  const auto& list = net_->NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (TLinia* const* arc = std::get_if<TLinia*>(&*it); arc && (*arc)->Visible) UpdateAndDraw(**arc, surface);
  }
}

void TRabForm::PaintElements(QPainter& painter) {
  for (const NetObject& object : net_->NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible) continue;
    const TimageS& e = **element;
    const QPixmap& picture = ElementPicture(e.PictureKind);
    if (!picture.isNull()) painter.drawPixmap(e.Left, e.Top, picture);
    if (e.Down) DrawFocusRect(painter, BoundsRect(e));  // DownKnopka
  }
}

// ---- mouse ----

void TRabForm::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (TimageS* element = ElementAt(point)) {
    pressed_ = element;
    backgroundPressed_ = false;
    imageS1MouseDown(*element, event->button(), point - QPoint(element->Left, element->Top));
    return;
  }
  pressed_ = nullptr;
  backgroundPressed_ = event->button() == Qt::LeftButton;
  FormMouseDown(point);
}

void TRabForm::mouseMoveEvent(QMouseEvent* event) {
  ForgetDeletedPress();
  if (pressed_ == nullptr) return;
  const QPoint point = event->position().toPoint();
  imageS1MouseMove(*pressed_, point - QPoint(pressed_->Left, pressed_->Top));
}

void TRabForm::ForgetDeletedPress() {
  // An element deleted while it is held gets no more mouse actions, as any hidden element.
  if (pressed_ == nullptr || pressed_->ReceivesMouse) return;
  pressed_ = nullptr;
  drag_ = {};
  viewport()->update();
}

void TRabForm::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (pressed_ != nullptr && !pressed_->ReceivesMouse) {
    ForgetDeletedPress();
    return;  // nor is the release a click on the background
  }
  if (TimageS* element = pressed_) {
    pressed_ = nullptr;
    imageS1MouseUp(*element, event->button(), point - QPoint(element->Left, element->Top));
    return;
  }
  const bool click = backgroundPressed_ && event->button() == Qt::LeftButton && viewport()->rect().contains(point);
  backgroundPressed_ = false;
  if (click) FormClick();
}

void TRabForm::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: the double click first, then the press itself. On the
  // background it makes no click.
  const QPoint point = event->position().toPoint();
  if (TimageS* element = ElementAt(point)) {
    pressed_ = element;
    backgroundPressed_ = false;
    if (event->button() == Qt::LeftButton) imageS1DblClick(*element);
    imageS1MouseDown(*element, event->button(), point - QPoint(element->Left, element->Top));
    return;
  }
  pressed_ = nullptr;
  backgroundPressed_ = false;
  FormMouseDown(point);
}

void TRabForm::FormMouseDown(QPoint point) {
  net_->LastClick = {point.x(), point.y()};
  SelectArcAt(*net_, *this, point.x(), point.y());
}

void TRabForm::FormClick() {
  SetNormalPointer();
  const std::size_t objects = net_->NetList().size();
  ReportError(PlaceElement(*net_, *this));
  if (net_->NetList().size() != objects) emit netEdited();
  viewport()->update();
  SelectElement(*net_, *this, nullptr);
}

void TRabForm::imageS1MouseDown(TimageS& element, Qt::MouseButton button, QPoint inElement) {
  FocusRectangle(element);
  const std::size_t objects = net_->NetList().size();
  ReportError(ArcToolClick(*net_, *this, element));
  if (net_->NetList().size() != objects) emit netEdited();
  SelectArcAt(*net_, *this, 0, 0);
  SelectElement(*net_, *this, &element);
  DragStart(drag_, element, button == Qt::LeftButton, {inElement.x(), inElement.y()});
}

void TRabForm::imageS1MouseMove(TimageS&, QPoint inElement) {
  if (!drag_.dragging) return;
  DragMove(drag_, {inElement.x(), inElement.y()});
  viewport()->update();
}

void TRabForm::imageS1MouseUp(TimageS& element, Qt::MouseButton button, QPoint inElement) {
  SelectElement(*net_, *this, &element);  // the inspector still shows the old position
  viewport()->update();
  if (const auto moved = DragRelease(drag_, element, button == Qt::LeftButton, {inElement.x(), inElement.y()})) {
    if (moved->x == element.Left && moved->y == element.Top) return;
    element.Left = moved->x;
    element.Top = moved->y;
    emit netEdited();
    ShowElement(element);  // the inspector shows where the element is now
  }
}

void TRabForm::imageS1DblClick(TimageS& element) { emit elementDoubleClicked(&element); }

// ---- keys and wheel ----

void TRabForm::keyPressEvent(QKeyEvent* event) { FormKeyDown(event->key(), event->modifiers()); }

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
    const bool hides = DeleteHidesSomething(*net_, InspectedName());
    DeleteInspected(*net_, *this);
    ForgetDeletedPress();
    if (hides) emit netEdited();
  }
  if (steps.deselect) SelectElement(*net_, *this, nullptr);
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
    if (const TimageS* element = ElementAt(help->pos()))
      QToolTip::showText(help->globalPos(), QString::fromStdString(Cp1251ToUtf8(element->Hint)), viewport(),
                         BoundsRect(*element));
    else
      QToolTip::hideText();
    return true;
  }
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

void TRabForm::RepaintAll() { viewport()->update(); }

void TRabForm::FocusRectangle(const TimageS& element) { viewport()->update(BoundsRect(element)); }

void TRabForm::ReportError(const std::string& cp1251Message) {
  if (cp1251Message.empty()) return;
  QMessageBox::critical(this, kErrorTitle, QString::fromStdString(Cp1251ToUtf8(cp1251Message)));
}

}  // namespace kaldo
