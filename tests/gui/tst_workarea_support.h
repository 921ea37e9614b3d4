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
#include <QtTest>
#include <memory>

#include "app/AppController.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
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
  void ClickOn(const char* name) {
    const TimageS* element = FindElement(net(), name);
    QVERIFY2(element != nullptr, name);
    Click(Centre(element));
  }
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
  void Move(QPoint point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(surface()->mapToGlobal(point)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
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
