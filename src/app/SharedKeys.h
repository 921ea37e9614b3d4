#pragma once
// The keys that mean the same in every window of the program (F9: the Run command; F1: the
// help, which asks which window the key was pressed in). A watched
// window keeps its own meaning of such a key first (the working area deselects its elements on
// every key but the arrows); the shared meaning follows, whatever modifiers are held. A key that
// a control of the window takes for itself (typing into a field) is that control's.
#include <QObject>
#include <functional>
#include <map>

class QWidget;

namespace kaldo {

class SharedKeys : public QObject {
  Q_OBJECT
 public:
  explicit SharedKeys(QObject* parent = nullptr);

  // What the key does in every watched window.
  void Add(int key, std::function<void()> command);
  // The same, told the window the key was pressed in.
  void Add(int key, std::function<void(QWidget* window)> command);
  // The window takes the shared keys: those pressed in it and those its controls leave.
  void Watch(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<int, std::function<void(QWidget*)>> commands_;
};

}  // namespace kaldo
