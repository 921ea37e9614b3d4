#pragma once
// Shared set-up of the working area and inspector window tests: the windows of the program as
// start-up creates them, mouse helpers in the working area's client coordinates, and a watcher
// that answers message boxes and remembers their texts.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>
#include <memory>

#include "app/AppController.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"

namespace kaldo::testing {

// Answers every message box that opens while it lives, recording the texts.
class MessageBoxWatcher : public QObject {
 public:
  MessageBoxWatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        box->accept();
      }
    });
    timer_.start();
  }
  QStringList texts;

 private:
  QTimer timer_;
};

// The program's windows as start-up makes and wires them.
struct ProgramWindows {
  ProgramWindows() {
    Settings = DefaultSettings();
    program = std::make_unique<AppController>();
    main = program->MainWindow();
    inspector = program->Inspector();
    Refresh();
    area->show();
    inspector->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));
  }
  // The windows New and Open put in place.
  void Refresh() {
    area = program->WorkArea();
    editor = program->Editor();
  }

  Net& net() { return area->Model(); }
  QWidget* surface() { return area->viewport(); }

  void Tool(const char* tool) { main->SetCurrentTool(QString::fromLatin1(tool)); }
  QString Tool() const { return main->CurrentTool(); }

  void Click(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(surface(), Qt::LeftButton, modifiers, point);
  }
  // Places an element with its palette tool at the point; returns it.
  TimageS* Place(const char* tool, QPoint point) {
    Tool(tool);
    Click(point);
    return std::get<TimageS*>(net().NetList().back());
  }
  static QPoint Centre(const TimageS* element) {
    return {element->Left + element->Width / 2, element->Top + element->Height / 2};
  }
  // A client point that the working area takes for a point of the element at any zoom: the
  // pixel showing its centre, or a neighbour when zoomed out so far that the centre pixel stands
  // for a net point beside a narrow element.
  QPoint On(const TimageS* element) const {
    const QPoint centre = area->ClientPointOf({element->Left + element->Width / 2, element->Top + element->Height / 2});
    for (const QPoint step : {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(-1, -1)}) {
      const TPoint net = area->NetPointAt(centre + step);
      if (net.x >= element->Left && net.x < element->Left + element->Width && net.y >= element->Top &&
          net.y < element->Top + element->Height)
        return centre + step;
    }
    return centre;
  }
  QPoint On(const char* name) {
    const TimageS* element = FindElement(net(), name);
    if (element == nullptr) qWarning("no element %s", name);
    return element != nullptr ? On(element) : QPoint();
  }
  void ClickOn(const char* name, Qt::KeyboardModifiers modifiers = {}) {
    const TimageS* element = FindElement(net(), name);
    QVERIFY2(element != nullptr, name);
    Click(On(element), modifiers);
  }
  // A drag with the left button, through a point halfway.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(surface(), Qt::LeftButton, modifiers, from);
    Move(from + (to - from) / 2, modifiers);
    Move(to, modifiers);
    QTest::mouseRelease(surface(), Qt::LeftButton, modifiers, to);
  }
  // A key pressed in the working area as the active window with the focus, as a user types it
  // (the edit commands' keys are shortcuts of the window that has the focus).
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) { KeyIn(area, key, modifiers); }
  static void KeyIn(QWidget* window, int key, Qt::KeyboardModifiers modifiers = {}) {
    if (!window->isActiveWindow()) {
      QApplication::setActiveWindow(window);
      QTRY_VERIFY(window->isActiveWindow());
    }
    window->setFocus();
    QTest::keyClick(window, Qt::Key(key), modifiers);
  }
  void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
  // The model file as Save As would write it now.
  std::string Bytes() {
    NoProgress progress;
    return ModelFileBytes(net(), area->ScrollPos(), progress);
  }
  int Steps() const { return area->UndoStack()->index(); }
  // A real double click: press, release, the second press as a double click, release.
  void DoubleClick(QPoint point) {
    QTest::mouseClick(surface(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(surface(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, point);
  }
  // Two clicks with the arc tool; true when an arc was created.
  bool Join(const char* tail, const char* head) {
    const std::size_t before = net().NetList().size();
    Tool("ARROW");
    ClickOn(tail);
    ClickOn(head);
    return net().NetList().size() > before;
  }
  // Paints the working area now, which stores the arcs' centres.
  void Paint() {
    area->viewport()->repaint();
    QCoreApplication::processEvents();
  }
  void Move(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(surface()->mapToGlobal(point)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    QApplication::sendEvent(surface(), &move);
  }
  QString Cell(QTableWidget* grid, int row, int column = 1) const {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
  }
  // Types a value into a cell of the Properties grid as the in-place editor commits it.
  void Type(int row, const QString& text) { inspector->ObjInspec->item(row, 1)->setText(text); }

  std::unique_ptr<AppController> program;
  TGlavNa1* main = nullptr;
  TRabForm* area = nullptr;
  TRedactor* editor = nullptr;
  TInspector* inspector = nullptr;
};

inline void UseTemporaryHome(QTemporaryDir& home) {
  qputenv("KALDO_HOME", home.path().toUtf8());
  qputenv("KALDO_NO_REGISTER", "1");
}

}  // namespace kaldo::testing
